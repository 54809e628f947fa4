#include "query/QueryPace.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// The first wait after the kernel had no room for a send, and the longest one.
constexpr int FirstBackoffMilliseconds = 1;
constexpr int LongestBackoffMilliseconds = 64;

}  // namespace

QueryCounts& QueryCounts::operator+=(const QueryCounts& other) {
    for (std::int64_t QueryCounts::*figure :
         {&QueryCounts::sent, &QueryCounts::answered, &QueryCounts::noAnswer,
          &QueryCounts::badAnswer, &QueryCounts::noServer, &QueryCounts::notSentNoRoute,
          &QueryCounts::notSentRefused, &QueryCounts::foreign, &QueryCounts::late,
          &QueryCounts::truncated, &QueryCounts::garbage, &QueryCounts::oversized,
          &QueryCounts::strayErrors, &QueryCounts::backoffs}) {
        this->*figure += other.*figure;
    }
    for (std::size_t p = 0; p < heldBy.size(); ++p) heldBy[p] += other.heldBy[p];
    return *this;
}

SendPace::SendPace(const QuerySettings& settings, QueryCounts& counts)
    : userRate_(settings.packetsPerSecond > 0),
      packetsPerSecond_(userRate_ ? settings.packetsPerSecond : DefaultQueryPacketsPerSecond),
      counts_(counts) {}

void SendPace::Refill(std::int64_t now) {
    // A burst of at most 20 ms worth of packets: the host sleeps in steps of a few milliseconds,
    // and a strict one-at-a-time pace would make that step the rate instead.
    const double burst = std::max(1.0, packetsPerSecond_ / 50.0);
    if (refilledAt_ >= 0 && now > refilledAt_) {
        budget_ += static_cast<double>(now - refilledAt_) * packetsPerSecond_ / 1000.0;
    }
    budget_ = std::min(budget_, burst);
    refilledAt_ = now;
}

bool SendPace::MaySend(std::int64_t now) {
    if (now < backoffUntil_) {
        counts_.Note(QueryPace::Backoff);
        return false;
    }
    if (budget_ < 1.0) {
        counts_.Note(userRate_ ? QueryPace::Rate : QueryPace::Ceiling);
        return false;
    }
    return true;
}

void SendPace::QueueFull(std::int64_t now) {
    // The kernel's queue has to drain first: wait, longer each time it is still full.
    ++counts_.backoffs;
    backoffMilliseconds_ = backoffMilliseconds_ == 0
                               ? FirstBackoffMilliseconds
                               : std::min(LongestBackoffMilliseconds, backoffMilliseconds_ * 2);
    backoffUntil_ = now + backoffMilliseconds_;
}

std::int64_t SendPace::MillisecondsUntilTurn() const {
    const double missing = std::max(0.0, 1.0 - budget_);
    return static_cast<std::int64_t>(std::ceil(missing * 1000.0 / packetsPerSecond_));
}

}  // namespace qv
