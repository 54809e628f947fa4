#include "query/QueryRun.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// Longest sleep between two Pumps, so the host's other work (progress, cancel) keeps moving.
constexpr int LongestWaitMilliseconds = 50;

}  // namespace

QueryRun::QueryRun(DatagramSocket& socket, TargetSource& targets, QueryClock clock,
                   QuerySettings settings)
    : socket_(socket), targets_(targets), clock_(std::move(clock)), settings_(settings) {
    settings_.packetsPerSecond = std::max(1, settings_.packetsPerSecond);
    settings_.retries = std::clamp(settings_.retries, 0, 1);
    socket_.onReadyRead = [this] { ReadReplies(); };
}

QueryRun::~QueryRun() {
    socket_.onReadyRead = nullptr;
}

void QueryRun::RefillBudget(std::int64_t now) {
    // A burst of at most 20 ms worth of packets: the host sleeps in steps of a few milliseconds,
    // and a strict one-at-a-time pace would make that step the rate instead.
    const double burst = std::max(1.0, settings_.packetsPerSecond / 50.0);
    if (refilledAt_ >= 0 && now > refilledAt_) {
        budget_ += static_cast<double>(now - refilledAt_) * settings_.packetsPerSecond / 1000.0;
    }
    budget_ = std::min(budget_, burst);
    refilledAt_ = now;
}

void QueryRun::Pump() {
    const std::int64_t now = clock_();
    RefillBudget(now);
    EndExpired(now);
    while (budget_ >= 1.0 && !resends_.empty()) {
        const std::uint64_t key = resends_.front();
        const auto it = flights_.find(key);
        if (it != flights_.end()) {
            it->second.queued = false;
            if (!SendRequest(key, now)) {
                it->second.queued = true;
                return;
            }
        }
        resends_.pop_front();
    }
    while (budget_ >= 1.0 && StartNextTarget(now)) {
    }
}

void QueryRun::QueueResend(std::uint64_t key, Flight& flight, bool first) {
    flight.deadline = 0;
    if (flight.queued) return;
    flight.queued = true;
    if (first) {
        resends_.push_front(key);
    } else {
        resends_.push_back(key);
    }
}

bool QueryRun::HeldTargetReady() const {
    return std::any_of(held_.begin(), held_.end(), [this](const QueryTarget& t) {
        return flights_.count(EndpointKey(t.address, t.port)) == 0;
    });
}

bool QueryRun::StartNextTarget(std::int64_t now) {
    std::optional<QueryTarget> next;
    // A held target goes first once its address and port are free again.
    const auto free = std::find_if(held_.begin(), held_.end(), [this](const QueryTarget& t) {
        return flights_.count(EndpointKey(t.address, t.port)) == 0;
    });
    if (free != held_.end()) {
        next = std::move(*free);
        held_.erase(free);
    } else if (!sourceDone_) {
        next = targets_.Next();
        if (!next) sourceDone_ = true;
    }
    if (!next) return false;
    const std::uint64_t key = EndpointKey(next->address, next->port);
    if (flights_.count(key) != 0) {
        // Replies carry nothing that tells two queries to one place apart: one at a time.
        held_.push_back(std::move(*next));
        return true;
    }
    Flight flight{*next, ServerQuery(next->protocol), 0, settings_.retries, false, false};
    Flight& started = flights_.emplace(key, std::move(flight)).first->second;
    if (!SendRequest(key, now)) QueueResend(key, started, true);
    return true;
}

bool QueryRun::SendRequest(std::uint64_t key, std::int64_t now) {
    Flight& flight = flights_.at(key);
    switch (socket_.Send(flight.target.address, flight.target.port, flight.query.Request())) {
        case SendStatus::WouldBlock:
            budget_ = 0.0;  // nothing more this pass: the kernel's buffer has to drain first
            return false;
        case SendStatus::Failed:
            ++counts_.sendFailures;
            Finish(key, flight.heard ? QueryOutcome::BadAnswer : QueryOutcome::NoAnswer);
            return true;
        case SendStatus::Sent:
            break;
    }
    budget_ -= 1.0;
    ++counts_.sent;
    flight.deadline = now + settings_.timeoutMilliseconds;
    deadlines_.push({flight.deadline, key});
    return true;
}

void QueryRun::EndExpired(std::int64_t now) {
    while (!deadlines_.empty() && deadlines_.top().at <= now) {
        const Due due = deadlines_.top();
        deadlines_.pop();
        const auto it = flights_.find(due.key);
        // Ended meanwhile, or asked again since: this entry is stale.
        if (it == flights_.end() || it->second.deadline != due.at) continue;
        Flight& flight = it->second;
        if (flight.retriesLeft > 0) {
            --flight.retriesLeft;
            QueueResend(due.key, flight, false);
            continue;
        }
        Finish(due.key, flight.heard ? QueryOutcome::BadAnswer : QueryOutcome::NoAnswer);
    }
}

void QueryRun::ReadReplies() {
    Datagram datagram;
    while (socket_.Receive(&datagram)) Take(datagram);
}

void QueryRun::Take(const Datagram& datagram) {
    const std::uint64_t key = EndpointKey(datagram.address, datagram.port);
    const auto it = flights_.find(key);
    if (it == flights_.end()) {
        ++(targets_.Issued(datagram.address, datagram.port) ? counts_.late : counts_.foreign);
        return;
    }
    Flight& flight = it->second;
    flight.heard = true;
    if (datagram.bytes.size() > MaxReplyDatagram) {
        ++counts_.oversized;
        return;
    }
    switch (flight.query.Take(datagram.bytes)) {
        case ReplyVerdict::Answer:
            Finish(key, QueryOutcome::Answered);
            return;
        case ReplyVerdict::Challenge:
            // The repeat is part of the same ask: it waits for the rate like any packet, and its
            // own time-out starts when it leaves.
            QueueResend(key, flight, true);
            return;
        case ReplyVerdict::Fragment:
            return;
        case ReplyVerdict::Truncated:
            ++counts_.truncated;
            return;
        case ReplyVerdict::Oversized:
            ++counts_.oversized;
            return;
        case ReplyVerdict::Garbage:
            ++counts_.garbage;
            return;
    }
}

void QueryRun::Finish(std::uint64_t key, QueryOutcome outcome) {
    const auto it = flights_.find(key);
    if (it == flights_.end()) return;
    const Flight flight = std::move(it->second);
    flights_.erase(it);
    switch (outcome) {
        case QueryOutcome::Answered:
            ++counts_.answered;
            break;
        case QueryOutcome::NoAnswer:
            ++counts_.noAnswer;
            break;
        case QueryOutcome::BadAnswer:
            ++counts_.badAnswer;
            break;
    }
    if (onFinished) onFinished(flight.target, outcome, flight.query.Info());
}

bool QueryRun::Finished() const {
    return sourceDone_ && flights_.empty() && held_.empty();
}

int QueryRun::MillisecondsUntilDue() const {
    const std::int64_t now = clock_();
    std::int64_t wait = LongestWaitMilliseconds;
    // A held target whose place is still busy is no reason to wake: its turn comes with the
    // end of the query before it, a deadline.
    const bool toSend = !resends_.empty() || !sourceDone_ || HeldTargetReady();
    if (toSend) {
        const double missing = std::max(0.0, 1.0 - budget_);
        wait = std::min<std::int64_t>(
            wait,
            static_cast<std::int64_t>(std::ceil(missing * 1000.0 / settings_.packetsPerSecond)));
    }
    if (!deadlines_.empty()) wait = std::min(wait, deadlines_.top().at - now);
    return static_cast<int>(std::clamp<std::int64_t>(wait, 0, LongestWaitMilliseconds));
}

}  // namespace qv
