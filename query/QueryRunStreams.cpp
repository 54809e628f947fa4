// The asks of a run that go over a connection of their own (a stream family's), and the servers
// heard announcing themselves: the part of QueryRun that neither sends nor reads a datagram.
#include "query/QueryRun.h"

namespace qv {

bool QueryRun::OpenStream(std::uint64_t key, std::int64_t now) {
    Flight& flight = flights_.at(key);
    CloseStream(flight);
    flight.exchange->AskingAt(flight.target.address, flight.target.port);
    const StreamOpen open =
        streams_
            ? streams_->Open(flight.target.address, flight.target.port, flight.exchange->Request(),
                             {.timeoutMilliseconds = settings_.timeoutMilliseconds})
            : StreamOpen{};
    if (open.status == OpenStatus::NoRoom) return false;
    // A connection takes its turn of the pace like a datagram, whether it opened or not.
    pace_.Spend();
    if (open.status != OpenStatus::Opened) {
        ++(open.status == OpenStatus::NoRoute ? counts_.notSentNoRoute : counts_.notSentRefused);
        Finish(key, flight.heard ? QueryOutcome::BadAnswer : QueryOutcome::NoAnswer);
        return true;
    }
    ++counts_.sent;
    if (flight.firstSent < 0) flight.firstSent = now;
    flight.lastSent = now;
    flight.stream = open.id;
    flight.connected = false;
    streamAsks_[open.id] = key;
    // The transport ends the connection at the time-out: the run keeps no deadline of its own.
    flight.deadline = 0;
    return true;
}

void QueryRun::CloseStream(Flight& flight) {
    if (flight.stream == 0) return;
    streamAsks_.erase(flight.stream);
    if (streams_) streams_->Close(flight.stream);
    flight.stream = 0;
}

void QueryRun::TakeStreamEvent(const StreamEvent& event) {
    const auto ask = streamAsks_.find(event.id);
    // A connection the ask closed already, or one of an ask that ended.
    if (ask == streamAsks_.end()) return;
    const std::uint64_t key = ask->second;
    Flight& flight = flights_.at(key);
    const std::int64_t now = clock_();
    switch (event.kind) {
        case StreamEvent::Kind::Connected:
            // The request leaves now: the answer's round trip counts from here.
            flight.connected = true;
            flight.lastSent = now;
            return;
        case StreamEvent::Kind::Ended:
            flight.stream = 0;
            streamAsks_.erase(ask);
            StreamEnded(key, flight, event.end);
            return;
        case StreamEvent::Kind::Bytes:
            break;
    }
    if (!flight.heard) flight.firstHeard = now;
    flight.heard = true;
    switch (const ReplyVerdict verdict = flight.exchange->Take(event.bytes)) {
        case ReplyVerdict::Fragment:
            return;
        case ReplyVerdict::Answer:
        case ReplyVerdict::AnswerSoFar:
            NoteRoundTrip(flight, now);
            Finish(key, QueryOutcome::Answered);
            return;
        case ReplyVerdict::Challenge:
            // The ask again, the way the answer asked for, on a connection of its own.
            CloseStream(flight);
            QueueResend(key, flight, Turn::Next);
            return;
        default:
            CountIgnored(verdict);
            Finish(key, QueryOutcome::BadAnswer);
            return;
    }
}

void QueryRun::StreamEnded(std::uint64_t key, Flight& flight, StreamEnd end) {
    switch (end) {
        case StreamEnd::Refused:
        case StreamEnd::Unreachable:
            Finish(key, QueryOutcome::NoServer);
            return;
        case StreamEnd::TooLong:
            ++counts_.oversized;
            Finish(key, QueryOutcome::BadAnswer);
            return;
        case StreamEnd::TimedOut:
            if (!flight.connected && flight.retriesLeft > 0) {
                // Nobody took the connection within the time-out: once more, as for silence.
                --flight.retriesLeft;
                QueueResend(key, flight, Turn::Last);
                return;
            }
            break;
        case StreamEnd::Closed:
        case StreamEnd::Broken:
            break;
    }
    if (!flight.connected) {
        Finish(key, QueryOutcome::NoAnswer);
        return;
    }
    // Open, then over before a whole reply: the exchange says whether to ask another way.
    const ReplyVerdict verdict = flight.exchange->StreamEnded();
    if (verdict == ReplyVerdict::Challenge) {
        QueueResend(key, flight, Turn::Next);
        return;
    }
    if (flight.heard) CountIgnored(verdict);
    Finish(key, flight.heard ? QueryOutcome::BadAnswer : QueryOutcome::NoAnswer);
}

void QueryRun::TakeAnnouncement(const Datagram& announcement) {
    // Announcements come from anywhere on the link: only those of the addresses searched count.
    if (!targets_.Covers(announcement.address)) return;
    for (const ListenTarget& listen : listens_) {
        const auto port = listen.family->Announcements()->portNamed(announcement.bytes);
        if (!port) continue;
        // However often a server repeats itself, it is asked once.
        if (!announced_.insert(EndpointKey(announcement.address, *port)).second) return;
        Discover({.address = announcement.address,
                  .port = *port,
                  .family = listen.family,
                  .sought = listen.sought});
        return;
    }
}

}  // namespace qv
