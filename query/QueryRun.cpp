#include "query/QueryRun.h"

#include <algorithm>

#include "query/LanBeacon.h"

namespace qv {

QueryRun::QueryRun(DatagramSocket& socket, TargetSource& targets, QueryClock clock,
                   QuerySettings settings)
    : socket_(socket),
      targets_(targets),
      clock_(std::move(clock)),
      settings_(settings),
      pace_(settings, counts_) {
    settings_.retries = std::clamp(settings_.retries, 0, 1);
}

QueryRun::~QueryRun() {
    // Whatever is still open gives its room back, and its connection.
    for (auto& [key, flight] : flights_) {
        socket_.AskEnded(flight.target.address);
        CloseStream(flight);
    }
}

void QueryRun::Pump() {
    const std::int64_t now = clock_();
    pace_.Refill(now);
    if (!broadcasts_) {
        broadcasts_.emplace(targets_.Broadcasts(), settings_, now);
        if (!broadcasts_->Empty()) {
            targetsFrom_ =
                now + std::min(BroadcastHeadStartMilliseconds, settings_.timeoutMilliseconds);
        }
        // The announcements are listened for from the start, for a period of each family's.
        listens_ = targets_.Listens();
        for (const ListenTarget& listen : listens_) {
            listenUntil_ =
                std::max(listenUntil_, now + listen.family->Announcements()->listenMilliseconds);
        }
    }
    broadcasts_->SendDue(socket_, pace_, counts_, now);
    EndExpired(now);
    int steps = 0;
    auto sliceOver = [&] {
        return ++steps % PacketsPerClockReading == 0 && clock_() - now >= LongestPumpMilliseconds;
    };
    while (!resends_.empty()) {
        if (sliceOver() || !pace_.MaySend(now)) return;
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
        const bool toStart = waiting_ || !sourceDone_ || HeldTargetReady() || !discovered_.empty();
        // A place an answer named is asked at once: it is no address asked on the chance of one.
        if (!toStart || (now < targetsFrom_ && discovered_.empty())) {
            counts_.Note(QueryPace::Nothing);
            return;
        }
        if (sliceOver() || !pace_.MaySend(now) || !StartNextTarget(now)) return;
    }
}

bool QueryRun::TakeBroadcastAnswer(const Datagram& datagram, std::int64_t now) {
    const std::uint64_t key = EndpointKey(datagram.address, datagram.port);
    if (!broadcasts_ || answeredBroadcast_.count(key) != 0) return false;
    if (!targets_.Covers(datagram.address)) return false;
    const auto answered = broadcasts_->AnswersTo(datagram.address, datagram.port, now);
    for (const BroadcastRound::Answered& a : answered) {
        const QueryFamily& family = *a.target->family;
        const LanBeacon* beacon = a.target->beacon;
        // Families that share a port: the datagram tells whose answer it is.
        if (answered.size() > 1 &&
            ExchangeOf(family, QueryKind::Info, beacon)->Take(datagram.bytes) ==
                ReplyVerdict::Garbage) {
            continue;
        }
        socket_.AskStarted(datagram.address);
        Flight flight{.target = {.address = datagram.address,
                                 .port = datagram.port,
                                 .family = &family,
                                 .sought = a.target->sought,
                                 .beacon = beacon},
                      .exchange = ExchangeOf(family, QueryKind::Info, beacon),
                      .deadline = now + settings_.timeoutMilliseconds,
                      .firstSent = a.firstSent,
                      .retriesLeft = settings_.retries,
                      .lastSent = a.lastSent};
        AddFlight(key, std::move(flight));
        deadlines_.push({now + settings_.timeoutMilliseconds, key});
        answeredBroadcast_.insert(key);
        return true;
    }
    return false;
}

void QueryRun::QueueResend(std::uint64_t key, Flight& flight, Turn turn) {
    flight.deadline = 0;
    if (flight.queued) return;
    flight.queued = true;
    if (turn == Turn::Next) {
        resends_.push_front(key);
    } else {
        resends_.push_back(key);
    }
}

bool QueryRun::HeldTargetReady() const {
    // Only the end of a flight where a target is held can free one: until then, no need to look.
    if (!heldMayBeReady_) return false;
    heldMayBeReady_ = std::any_of(held_.begin(), held_.end(),
                                  [this](const QueryTarget& t) { return !PlaceBusy(t); });
    return heldMayBeReady_;
}

QueryRun::Flight& QueryRun::AddFlight(std::uint64_t key, Flight flight) {
    portsAt_[flight.target.address].push_back(flight.target.port);
    return flights_.emplace(key, std::move(flight)).first->second;
}

void QueryRun::Hold(QueryTarget target) {
    ++heldAt_[EndpointKey(target.address, target.port)];
    held_.push_back(std::move(target));
}

QueryTarget QueryRun::Unhold(std::deque<QueryTarget>::iterator& at) {
    const std::uint64_t key = EndpointKey(at->address, at->port);
    if (--heldAt_[key] == 0) heldAt_.erase(key);
    QueryTarget target = std::move(*at);
    at = held_.erase(at);
    return target;
}

std::optional<QueryTarget> QueryRun::NextTarget() {
    std::optional<QueryTarget> next;
    // A held target goes first once its address and port are free again.
    auto free = HeldTargetReady()
                    ? std::find_if(held_.begin(), held_.end(),
                                   [this](const QueryTarget& t) { return !PlaceBusy(t); })
                    : held_.end();
    if (free != held_.end()) {
        next = Unhold(free);
    } else if (!discovered_.empty()) {
        next = std::move(discovered_.front());
        discovered_.pop_front();
    } else if (waiting_) {
        next = std::move(waiting_);
        waiting_.reset();
    } else if (!sourceDone_) {
        next = targets_.Next();
        if (!next) sourceDone_ = true;
    }
    return next;
}

bool QueryRun::StartNextTarget(std::int64_t now) {
    std::optional<QueryTarget> next = NextTarget();
    if (!next) return false;
    const std::uint64_t key = EndpointKey(next->address, next->port);
    // Answered a broadcast already: asked on from there. Listed rows wait for their own answer
    // all the same, since that answer filled only the rows of the games the broadcast looked for.
    if (answeredBroadcast_.count(key) != 0 && next->listed.rows.empty()) return true;
    if (PlaceBusy(*next)) {
        // The same ask is under way there already: a place named twice is asked once.
        const QueryTarget& busy = flights_.at(key).target;
        if (busy.family == next->family && busy.kind == next->kind && busy.beacon == next->beacon) {
            return true;
        }
        // Replies carry nothing that tells two queries to one place apart: one at a time.
        Hold(std::move(*next));
        return true;
    }
    if (!socket_.RoomFor(next->address)) {
        // Targets go in their order: the next one waits for room rather than being passed by.
        waiting_ = std::move(next);
        counts_.Note(QueryPace::NeighbourTable);
        return false;
    }
    if (next->family->Transport() == FamilyTransport::Stream && streams_ && streams_->Room() <= 0) {
        // A connection holds a descriptor until it ends: the next ask waits for one to end.
        waiting_ = std::move(next);
        counts_.Note(QueryPace::Descriptors);
        return false;
    }
    socket_.AskStarted(next->address);
    Flight flight{.target = *next,
                  .exchange = ExchangeOf(*next->family, next->kind, next->beacon),
                  .retriesLeft = settings_.retries};
    Flight& started = AddFlight(key, std::move(flight));
    if (!SendRequest(key, now)) QueueResend(key, started, Turn::Next);
    return true;
}

bool QueryRun::SendRequest(std::uint64_t key, std::int64_t now) {
    Flight& flight = flights_.at(key);
    if (flight.target.family->Transport() == FamilyTransport::Stream) return OpenStream(key, now);
    const SendStatus status =
        socket_.Send(flight.target.address, flight.target.port, flight.exchange->Request());
    switch (status) {
        case SendStatus::WouldBlock:
            pace_.QueueFull(now);
            return false;
        case SendStatus::NoRoute:
        case SendStatus::Refused:
            // It takes its turn of the pace like a packet that left: a sweep into a network
            // without a route would otherwise run through its whole range in one Pump, with the
            // host's event loop (its progress, its Cancel) waiting meanwhile.
            pace_.Spend();
            ++(status == SendStatus::NoRoute ? counts_.notSentNoRoute : counts_.notSentRefused);
            Finish(key, flight.heard ? QueryOutcome::BadAnswer : QueryOutcome::NoAnswer);
            return true;
        case SendStatus::Sent:
            break;
    }
    pace_.Accepted();
    pace_.Spend();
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
        if (flight.exchange->HasAnswerSoFar()) {
            // What came reads as an answer and no more is coming: asking again would bring the
            // same.
            NoteRoundTrip(flight, flight.firstHeard);
            Finish(due.key, QueryOutcome::Answered);
            continue;
        }
        if (!flight.heard &&
            socket_.StillResolving(flight.target.address, now - flight.firstSent)) {
            // The datagram has not left the machine yet: wait for the link, not for the server.
            flight.deadline = now + ResolvingRecheckMilliseconds;
            deadlines_.push({flight.deadline, due.key});
            continue;
        }
        if (flight.retriesLeft > 0) {
            --flight.retriesLeft;
            QueueResend(due.key, flight, Turn::Last);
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
    StreamEvent event;
    while (streams_ && streams_->Receive(&event)) TakeStreamEvent(event);
    for (AnnouncementSocket* announcements : announcements_) {
        while (announcements->Receive(&datagram)) TakeAnnouncement(datagram);
    }
}

void QueryRun::Take(const Datagram& datagram) {
    const std::uint64_t key = EndpointKey(datagram.address, datagram.port);
    const std::int64_t now = clock_();
    auto it = flights_.find(key);
    if (it == flights_.end() && TakeBroadcastAnswer(datagram, now)) it = flights_.find(key);
    if (it == flights_.end()) {
        const bool asked =
            targets_.Issued(datagram.address, datagram.port) || answeredBroadcast_.count(key) != 0;
        ++(asked ? counts_.late : counts_.foreign);
        return;
    }
    Flight& flight = it->second;
    if (!flight.heard) flight.firstHeard = now;
    flight.heard = true;
    if (datagram.bytes.size() > MaxReplyDatagram) {
        ++counts_.oversized;
        return;
    }
    switch (const ReplyVerdict verdict = flight.exchange->Take(datagram.bytes)) {
        case ReplyVerdict::Answer:
            NoteRoundTrip(flight, now);
            Finish(key, QueryOutcome::Answered);
            return;
        case ReplyVerdict::AnswerSoFar:
            // More may follow: the answer is taken once none has come for a moment.
            NoteRoundTrip(flight, now);
            flight.deadline = now + std::min(SettleMilliseconds, settings_.timeoutMilliseconds);
            deadlines_.push({flight.deadline, key});
            return;
        case ReplyVerdict::Challenge:
            // The repeat is part of the same ask: it waits for the rate like any packet, and its
            // own time-out starts when it leaves.
            QueueResend(key, flight, Turn::Next);
            return;
        case ReplyVerdict::Fragment:
            return;
        default:
            CountIgnored(verdict);
            return;
    }
}

void QueryRun::CountIgnored(ReplyVerdict verdict) {
    ++(verdict == ReplyVerdict::Truncated   ? counts_.truncated
       : verdict == ReplyVerdict::Oversized ? counts_.oversized
                                            : counts_.garbage);
}

void QueryRun::TakeError(const DeliveryError& error) {
    std::vector<std::uint64_t> ended;
    if (error.port != 0) {
        const std::uint64_t key = EndpointKey(error.address, error.port);
        if (flights_.count(key) != 0) ended.push_back(key);
    } else {
        // Nobody answered on the link there: every ask to the address is over, and so is every
        // ask held back for a place there, which would only make the link look for it again.
        if (const auto at = portsAt_.find(error.address); at != portsAt_.end()) {
            for (const std::uint16_t port : at->second) {
                ended.push_back(EndpointKey(error.address, port));
            }
        }
        std::vector<QueryTarget> unsent;
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->address == error.address) {
                unsent.push_back(Unhold(it));
            } else {
                ++it;
            }
        }
        for (const QueryTarget& target : unsent) Report(target, QueryOutcome::NoServer, {});
        if (!unsent.empty() && ended.empty()) return;
    }
    // An error about a place no ask in flight went to (an ask that ended already, or a datagram
    // that never left from here) changes nothing.
    if (ended.empty()) ++counts_.strayErrors;
    for (const std::uint64_t key : ended) Finish(key, QueryOutcome::NoServer);
}

void QueryRun::NoteRoundTrip(Flight& flight, std::int64_t heard) const {
    // From the request this answers (after a challenge, the repeat) to its first readable
    // datagram.
    if (flight.roundTrip || flight.lastSent < 0 || heard < 0) return;
    flight.roundTrip = static_cast<int>(std::max<std::int64_t>(0, heard - flight.lastSent));
}

void QueryRun::Discover(QueryTarget target) {
    discovered_.push_back(std::move(target));
}

void QueryRun::Finish(std::uint64_t key, QueryOutcome outcome) {
    const auto it = flights_.find(key);
    if (it == flights_.end()) return;
    CloseStream(it->second);
    const Flight flight = std::move(it->second);
    flights_.erase(it);
    std::vector<std::uint16_t>& ports = portsAt_[flight.target.address];
    ports.erase(std::find(ports.begin(), ports.end(), flight.target.port));
    if (ports.empty()) portsAt_.erase(flight.target.address);
    if (heldAt_.count(key) != 0) heldMayBeReady_ = true;
    socket_.AskEnded(flight.target.address);
    const auto port = flight.exchange->PortToAsk();
    if (flight.target.beacon && outcome == QueryOutcome::Answered && port) {
        // A beacon's answer names where the game's own query goes.
        Discover({.address = flight.target.address,
                  .port = *port,
                  .family = flight.target.family,
                  .sought = flight.target.sought});
    }
    ServerInfo info = flight.exchange->Info();
    info.pingMilliseconds = flight.roundTrip;
    Report(flight.target, outcome, info);
}

void QueryRun::Report(const QueryTarget& target, QueryOutcome outcome, const ServerInfo& info) {
    // By QueryOutcome.
    static constexpr std::int64_t QueryCounts::*Outcomes[] = {
        &QueryCounts::answered, &QueryCounts::noAnswer, &QueryCounts::badAnswer,
        &QueryCounts::noServer};
    ++(counts_.*Outcomes[static_cast<int>(outcome)]);
    // A beacon's ask concerns no row of its own.
    if (onFinished && !target.beacon) onFinished(target, outcome, info);
}

bool QueryRun::Finished() const {
    if (!sourceDone_ || !flights_.empty() || !held_.empty() || waiting_ || !discovered_.empty()) {
        return false;
    }
    // A world that announces itself may be heard to the end of the listen: nobody asks it.
    if (Listening(clock_())) return false;
    // Every place the broadcasts' answers could come from has been asked on its own and has had
    // its say: nothing they could still bring is missing.
    if (targets_.AsksEveryCoveredAddress()) return true;
    return !broadcasts_ || !broadcasts_->Open(clock_());
}

int QueryRun::MillisecondsUntilDue() const {
    const std::int64_t now = clock_();
    std::int64_t wait = LongestWaitMilliseconds;
    // A held target whose place is still busy is no reason to wake: its turn comes with the
    // end of the query before it, a deadline.
    // A target waiting for room in the neighbour table holds back the ones after it.
    const bool toSend = !resends_.empty() || HeldTargetReady() || !discovered_.empty() ||
                        (!sourceDone_ && !waiting_);
    if (toSend) wait = std::min(wait, pace_.MillisecondsUntilTurn());
    // Before the broadcasts' head start ends only repeats, retries and the places answers named
    // may leave.
    if (toSend && resends_.empty() && discovered_.empty() && now < targetsFrom_) {
        wait = std::max(wait, targetsFrom_ - now);
    }
    if (waiting_) wait = std::min<std::int64_t>(wait, RoomRecheckMilliseconds);
    if (broadcasts_) wait = broadcasts_->MillisecondsUntilDue(now, wait);
    if (pace_.BackoffUntil() > now) wait = std::max(wait, pace_.BackoffUntil() - now);
    if (!deadlines_.empty()) wait = std::min(wait, deadlines_.top().at - now);
    if (Listening(now)) wait = std::min(wait, listenUntil_ - now);
    return static_cast<int>(std::clamp<std::int64_t>(wait, 0, LongestWaitMilliseconds));
}

}  // namespace qv
