#include "query/QueryRun.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// Longest sleep between two Pumps, so the host's other work (progress, cancel) keeps moving.
constexpr int LongestWaitMilliseconds = 50;
// Longest a Pump goes on sending before it hands the event loop back, whatever the rate, and how
// many packets it sends between two readings of the clock.
constexpr int LongestPumpMilliseconds = 10;
constexpr int PacketsPerClockReading = 64;
// How often an ask whose place is still resolving looks again, and how often a run waiting for
// room in the neighbour table asks for it again.
constexpr int ResolvingRecheckMilliseconds = 250;
constexpr int RoomRecheckMilliseconds = 10;
// The first wait after the kernel had no room for a send, and the longest one.
constexpr int FirstBackoffMilliseconds = 1;
constexpr int LongestBackoffMilliseconds = 64;
// How long the answers to a run's broadcasts have before any address is asked one by one: on a
// LAN they come within a few milliseconds, and a place that answered is not asked again.
constexpr int BroadcastHeadStartMilliseconds = 100;
// A broadcast is sent again after this part of the time-out: a lost datagram is the only reason
// to, and the repeat's answers still come well within the time-out of the first.
constexpr int BroadcastRepeatDivisor = 4;

}  // namespace

QueryRun::QueryRun(DatagramSocket& socket, TargetSource& targets, QueryClock clock,
                   QuerySettings settings)
    : socket_(socket),
      targets_(targets),
      clock_(std::move(clock)),
      settings_(settings),
      packetsPerSecond_(settings.packetsPerSecond > 0 ? settings.packetsPerSecond
                                                      : DefaultQueryPacketsPerSecond) {
    settings_.retries = std::clamp(settings_.retries, 0, 1);
    socket_.onReadyRead = [this] { ReadReplies(); };
}

QueryRun::~QueryRun() {
    socket_.onReadyRead = nullptr;
    // Whatever is still open gives its room back.
    for (const auto& [key, flight] : flights_) socket_.AskEnded(flight.target.address);
}

void QueryRun::RefillBudget(std::int64_t now) {
    // A burst of at most 20 ms worth of packets: the host sleeps in steps of a few milliseconds,
    // and a strict one-at-a-time pace would make that step the rate instead.
    const double burst = std::max(1.0, packetsPerSecond_ / 50.0);
    if (refilledAt_ >= 0 && now > refilledAt_) {
        budget_ += static_cast<double>(now - refilledAt_) * packetsPerSecond_ / 1000.0;
    }
    budget_ = std::min(budget_, burst);
    refilledAt_ = now;
}

bool QueryRun::MaySend(std::int64_t now) {
    if (now < backoffUntil_) {
        Note(QueryPace::Backoff);
        return false;
    }
    if (budget_ < 1.0) {
        Note(settings_.packetsPerSecond > 0 ? QueryPace::Rate : QueryPace::Ceiling);
        return false;
    }
    return true;
}

void QueryRun::Pump() {
    const std::int64_t now = clock_();
    RefillBudget(now);
    SendBroadcasts(now);
    EndExpired(now);
    int steps = 0;
    auto sliceOver = [&] {
        return ++steps % PacketsPerClockReading == 0 && clock_() - now >= LongestPumpMilliseconds;
    };
    while (!resends_.empty()) {
        if (sliceOver() || !MaySend(now)) return;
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
    for (;;) {
        const bool toStart = waiting_ || !sourceDone_ || HeldTargetReady();
        if (!toStart || now < targetsFrom_) {
            Note(QueryPace::Nothing);
            return;
        }
        if (sliceOver() || !MaySend(now) || !StartNextTarget(now)) return;
    }
}

void QueryRun::SendBroadcasts(std::int64_t now) {
    if (!broadcastsStarted_) {
        broadcastsStarted_ = true;
        for (BroadcastTarget& target : targets_.Broadcasts()) {
            const QByteArray request = ServerQuery(target.protocol).Request();
            broadcasts_.push_back({std::move(target), request, now,
                                   now + settings_.timeoutMilliseconds, 1 + settings_.retries,
                                   now});
        }
        if (!broadcasts_.empty()) {
            targetsFrom_ =
                now + std::min(BroadcastHeadStartMilliseconds, settings_.timeoutMilliseconds);
        }
    }
    for (BroadcastFlight& b : broadcasts_) {
        if (b.sendsLeft == 0 || now < b.nextSendAt) continue;
        const SendStatus status =
            socket_.SendBroadcast(b.target.subnet.broadcast, b.target.port, b.request);
        if (status == SendStatus::WouldBlock) {
            // Tried again on the next step: a broadcast is a handful of datagrams in all.
            b.nextSendAt = now + FirstBackoffMilliseconds;
            continue;
        }
        --b.sendsLeft;
        b.nextSendAt = now + settings_.timeoutMilliseconds / BroadcastRepeatDivisor;
        switch (status) {
            case SendStatus::Sent:
                b.lastSent = now;
                // A broadcast takes its share of the pace like any packet.
                budget_ -= 1.0;
                ++counts_.sent;
                break;
            case SendStatus::NoRoute:
                ++counts_.notSentNoRoute;
                b.sendsLeft = 0;
                break;
            default:
                ++counts_.notSentRefused;
                b.sendsLeft = 0;
                break;
        }
    }
}

bool QueryRun::BroadcastsOpen(std::int64_t now) const {
    return std::any_of(broadcasts_.begin(), broadcasts_.end(),
                       [now](const BroadcastFlight& b) { return now < b.closesAt; });
}

bool QueryRun::TakeBroadcastAnswer(const Datagram& datagram, std::int64_t now) {
    const std::uint64_t key = EndpointKey(datagram.address, datagram.port);
    if (answeredBroadcast_.count(key) != 0) return false;
    for (const BroadcastFlight& b : broadcasts_) {
        // Matched as any answer is: to a port and game that were asked, from an address asked
        // for, within the time-out.
        if (b.target.port != datagram.port || now >= b.closesAt) continue;
        if (!b.target.subnet.Contains(datagram.address) || !targets_.Covers(datagram.address)) {
            continue;
        }
        socket_.AskStarted(datagram.address);
        Flight flight{
            QueryTarget{datagram.address, datagram.port, b.target.protocol, b.target.tags},
            ServerQuery(b.target.protocol),
            now + settings_.timeoutMilliseconds,
            b.firstSent,
            settings_.retries,
            false,
            false,
            b.lastSent,
            std::nullopt};
        flights_.emplace(key, std::move(flight));
        deadlines_.push({now + settings_.timeoutMilliseconds, key});
        answeredBroadcast_.insert(key);
        return true;
    }
    return false;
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
    } else if (waiting_) {
        next = std::move(waiting_);
        waiting_.reset();
    } else if (!sourceDone_) {
        next = targets_.Next();
        if (!next) sourceDone_ = true;
    }
    if (!next) return false;
    const std::uint64_t key = EndpointKey(next->address, next->port);
    // Answered a broadcast already: asked on from there.
    if (answeredBroadcast_.count(key) != 0) return true;
    if (flights_.count(key) != 0) {
        // Replies carry nothing that tells two queries to one place apart: one at a time.
        held_.push_back(std::move(*next));
        return true;
    }
    if (!socket_.RoomFor(next->address)) {
        // Targets go in their order: the next one waits for room rather than being passed by.
        waiting_ = std::move(next);
        Note(QueryPace::NeighbourTable);
        return false;
    }
    socket_.AskStarted(next->address);
    Flight flight{*next, ServerQuery(next->protocol, next->kind), 0, -1, settings_.retries, false,
                  false};
    Flight& started = flights_.emplace(key, std::move(flight)).first->second;
    if (!SendRequest(key, now)) QueueResend(key, started, true);
    return true;
}

bool QueryRun::SendRequest(std::uint64_t key, std::int64_t now) {
    Flight& flight = flights_.at(key);
    const SendStatus status =
        socket_.Send(flight.target.address, flight.target.port, flight.query.Request());
    switch (status) {
        case SendStatus::WouldBlock:
            // The kernel's queue has to drain first: wait, longer each time it is still full.
            ++counts_.backoffs;
            backoffMilliseconds_ = backoffMilliseconds_ == 0 ? FirstBackoffMilliseconds
                                                             : std::min(LongestBackoffMilliseconds,
                                                                        backoffMilliseconds_ * 2);
            backoffUntil_ = now + backoffMilliseconds_;
            return false;
        case SendStatus::NoRoute:
        case SendStatus::Refused:
            // It takes its turn of the pace like a packet that left: a sweep into a network
            // without a route would otherwise run through its whole range in one Pump, with the
            // host's event loop (its progress, its Cancel) waiting meanwhile.
            budget_ -= 1.0;
            ++(status == SendStatus::NoRoute ? counts_.notSentNoRoute : counts_.notSentRefused);
            Finish(key, flight.heard ? QueryOutcome::BadAnswer : QueryOutcome::NoAnswer);
            return true;
        case SendStatus::Sent:
            break;
    }
    backoffMilliseconds_ = 0;
    budget_ -= 1.0;
    ++counts_.sent;
    if (flight.firstSent < 0) flight.firstSent = now;
    flight.lastSent = now;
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
        if (!flight.heard &&
            socket_.StillResolving(flight.target.address, now - flight.firstSent)) {
            // The datagram has not left the machine yet: wait for the link, not for the server.
            flight.deadline = now + ResolvingRecheckMilliseconds;
            deadlines_.push({flight.deadline, due.key});
            continue;
        }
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
    DeliveryError error;
    while (socket_.ReceiveError(&error)) TakeError(error);
}

void QueryRun::Take(const Datagram& datagram) {
    const std::uint64_t key = EndpointKey(datagram.address, datagram.port);
    auto it = flights_.find(key);
    if (it == flights_.end() && TakeBroadcastAnswer(datagram, clock_())) it = flights_.find(key);
    if (it == flights_.end()) {
        const bool asked =
            targets_.Issued(datagram.address, datagram.port) || answeredBroadcast_.count(key) != 0;
        ++(asked ? counts_.late : counts_.foreign);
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
            // From the request this answers (after a challenge, the repeat) to its first
            // readable datagram.
            if (flight.lastSent >= 0) {
                flight.roundTrip =
                    static_cast<int>(std::max<std::int64_t>(0, clock_() - flight.lastSent));
            }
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

void QueryRun::TakeError(const DeliveryError& error) {
    std::vector<std::uint64_t> ended;
    if (error.port != 0) {
        const std::uint64_t key = EndpointKey(error.address, error.port);
        if (flights_.count(key) != 0) ended.push_back(key);
    } else {
        // Nobody answered on the link there: every ask to the address is over.
        for (const auto& [key, flight] : flights_) {
            if (flight.target.address == error.address) ended.push_back(key);
        }
    }
    // An error about a place no ask in flight went to (an ask that ended already, or a datagram
    // that never left from here) changes nothing.
    if (ended.empty()) ++counts_.strayErrors;
    for (const std::uint64_t key : ended) Finish(key, QueryOutcome::NoServer);
}

void QueryRun::Finish(std::uint64_t key, QueryOutcome outcome) {
    const auto it = flights_.find(key);
    if (it == flights_.end()) return;
    const Flight flight = std::move(it->second);
    flights_.erase(it);
    socket_.AskEnded(flight.target.address);
    // By QueryOutcome.
    static constexpr std::int64_t QueryCounts::*Outcomes[] = {
        &QueryCounts::answered, &QueryCounts::noAnswer, &QueryCounts::badAnswer,
        &QueryCounts::noServer};
    ++(counts_.*Outcomes[static_cast<int>(outcome)]);
    if (!onFinished) return;
    ServerInfo info = flight.query.Info();
    info.pingMilliseconds = flight.roundTrip;
    onFinished(flight.target, outcome, info);
}

bool QueryRun::Finished() const {
    return sourceDone_ && flights_.empty() && held_.empty() && !waiting_ &&
           !BroadcastsOpen(clock_());
}

int QueryRun::MillisecondsUntilDue() const {
    const std::int64_t now = clock_();
    std::int64_t wait = LongestWaitMilliseconds;
    // A held target whose place is still busy is no reason to wake: its turn comes with the
    // end of the query before it, a deadline.
    // A target waiting for room in the neighbour table holds back the ones after it.
    const bool toSend = !resends_.empty() || HeldTargetReady() || (!sourceDone_ && !waiting_);
    if (toSend) {
        const double missing = std::max(0.0, 1.0 - budget_);
        wait = std::min<std::int64_t>(
            wait, static_cast<std::int64_t>(std::ceil(missing * 1000.0 / packetsPerSecond_)));
    }
    // Before the broadcasts' head start ends only repeats and retries may leave.
    if (toSend && resends_.empty() && now < targetsFrom_) wait = std::max(wait, targetsFrom_ - now);
    if (waiting_) wait = std::min<std::int64_t>(wait, RoomRecheckMilliseconds);
    for (const BroadcastFlight& b : broadcasts_) {
        if (b.sendsLeft > 0) wait = std::min(wait, b.nextSendAt - now);
        if (now < b.closesAt) wait = std::min(wait, b.closesAt - now);
    }
    if (backoffUntil_ > now) wait = std::max(wait, backoffUntil_ - now);
    if (!deadlines_.empty()) wait = std::min(wait, deadlines_.top().at - now);
    return static_cast<int>(std::clamp<std::int64_t>(wait, 0, LongestWaitMilliseconds));
}

}  // namespace qv
