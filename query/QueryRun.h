#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "query/AnnouncementSocket.h"
#include "query/BroadcastRound.h"
#include "query/DatagramSocket.h"
#include "query/QueryPace.h"
#include "query/ServerInfo.h"
#include "query/StreamTransport.h"
#include "query/TargetSource.h"
#include "query/protocols/QueryFamily.h"

namespace qv {

// Milliseconds on a clock that never goes back.
using QueryClock = std::function<std::int64_t()>;

// Asks every target of a source over one socket, with the exchange of its family, and reports
// each server's outcome once. Packets leave at the rate set, or at the default ceiling; a target
// on the link waits until the socket has room for it in the neighbour table. Each server gets its
// ask, the repeat its challenge asks for, and `retries` more asks when a time-out passes without
// a reply, never more; an ask whose place the link is still resolving waits for that instead of
// timing out. The network's word that nothing listens there ends an ask at once, with no retry.
// A datagram is taken only from the address and port a query in flight was sent to, or from a
// host that answered one of the source's broadcasts.
//
// A family whose servers answer over a connection of their own is asked through the host's stream
// transport instead, each ask one connection that the transport ends at the time-out; and where
// the source listens for servers that announce themselves, each announcing server of the
// addresses it covers is asked once, as the announcement names it.
//
// Nothing here blocks, and nothing here listens to the socket: the host calls ReadReplies when the
// socket, the transport or the announcements say something is waiting, calls Pump, and sleeps at
// most MillisecondsUntilDue in between, until Finished.
class QueryRun {
public:
    // The largest datagram any reply of these protocols is made of.
    static constexpr int MaxReplyDatagram = 2048;

    QueryRun(DatagramSocket& socket, TargetSource& targets, QueryClock clock,
             QuerySettings settings);
    ~QueryRun();
    QueryRun(const QueryRun&) = delete;
    QueryRun& operator=(const QueryRun&) = delete;

    // Sends what the pace allows now and ends or retries the queries whose time is up.
    void Pump();
    // Takes every datagram and every delivery error waiting on the socket, every event of the
    // stream transport, and every announcement heard.
    void ReadReplies();

    // The connections of the stream families' asks; without it such an ask is never sent.
    void UseStreams(StreamTransport& streams) { streams_ = &streams; }
    // Where the source's listens hear their announcements; without one nothing is heard.
    void ListenOn(AnnouncementSocket& announcements) { announcements_.push_back(&announcements); }

    // Asks `target` before any further target of the source, as the pace allows: a place that
    // an answer named rather than one the source holds (a game's LAN beacon names the port its
    // servers are asked on). Its end is reported like any other.
    void Discover(QueryTarget target);

    bool Finished() const;
    // How long the host may wait for replies before the next Pump has something to do.
    int MillisecondsUntilDue() const;
    const QueryCounts& Counts() const { return counts_; }
    // Asks started and not yet ended.
    std::int64_t InFlight() const { return static_cast<std::int64_t>(flights_.size()); }

    // Raised once per target, when its query ends. `info` is meaningful for Answered only.
    std::function<void(const QueryTarget&, QueryOutcome, const ServerInfo& info)> onFinished;

private:
    // Longest sleep between two Pumps, so the host's other work (progress, cancel) keeps moving.
    static constexpr int LongestWaitMilliseconds = 50;
    // Longest a Pump goes on sending before it hands the event loop back, whatever the rate, and
    // how many packets it sends between two readings of the clock.
    static constexpr int LongestPumpMilliseconds = 10;
    static constexpr int PacketsPerClockReading = 64;
    // How often an ask whose place is still resolving looks again, and how often a run waiting for
    // room in the neighbour table asks for it again.
    static constexpr int ResolvingRecheckMilliseconds = 250;
    static constexpr int RoomRecheckMilliseconds = 10;
    // How long the answers to a run's broadcasts have before any address is asked one by one: on
    // a LAN they come within a few milliseconds, and a place that answered is not asked again.
    static constexpr int BroadcastHeadStartMilliseconds = 100;
    // How long an answer that more packets may still add to waits for them: a server sends the
    // packets of one answer back to back.
    static constexpr int SettleMilliseconds = 150;

    struct Flight {
        QueryTarget target;
        std::unique_ptr<ServerExchange> exchange;
        std::int64_t deadline = 0;
        std::int64_t firstSent = -1;
        int retriesLeft = 0;
        bool heard = false;   // some datagram came from the server
        bool queued = false;  // waits in resends_ for the rate
        // When the request now waiting for its answer left, when the first datagram after it
        // came, and how long the answer took.
        std::int64_t lastSent = -1;
        std::int64_t firstHeard = -1;
        std::optional<int> roundTrip{};
        // A stream family's ask: its connection now (0 for none open), and whether it connected.
        StreamId stream = 0;
        bool connected = false;
    };
    struct Due {
        std::int64_t at;
        std::uint64_t key;
        bool operator>(const Due& other) const { return at > other.at; }
    };

    // Sends the flight's current request. False when the socket is full for now.
    bool SendRequest(std::uint64_t key, std::int64_t now);
    void EndExpired(std::int64_t now);
    bool StartNextTarget(std::int64_t now);
    // The next target to start: a held one whose place is free again, a discovered one, the one
    // that waited for room, or the source's next.
    std::optional<QueryTarget> NextTarget();
    void Take(const Datagram& datagram);
    // What a datagram or a stream's bytes were, when they were no part of a reply.
    void CountIgnored(ReplyVerdict verdict);
    // Opens the connection of a stream family's ask with its exchange's request. False when the
    // descriptors are all in use for now.
    bool OpenStream(std::uint64_t key, std::int64_t now);
    void CloseStream(Flight& flight);
    void TakeStreamEvent(const StreamEvent& event);
    // A stream's connection ended: ask again, or end the ask.
    void StreamEnded(std::uint64_t key, Flight& flight, StreamEnd end);
    // An announcement heard: its server, if the source covers it, is asked once.
    void TakeAnnouncement(const Datagram& announcement);
    bool Listening(std::int64_t now) const { return now < listenUntil_; }
    // Makes a flight of an answer to a broadcast; false when no open broadcast asked for it.
    bool TakeBroadcastAnswer(const Datagram& datagram, std::int64_t now);
    void TakeError(const DeliveryError& error);
    void Finish(std::uint64_t key, QueryOutcome outcome);
    // Counts a target's end and tells the host, for any target but a beacon's.
    void Report(const QueryTarget& target, QueryOutcome outcome, const ServerInfo& info);
    // The round trip of an answer the flight ends with now: from its last request to `heard`.
    void NoteRoundTrip(Flight& flight, std::int64_t heard) const;
    // Puts the flight's next request in line, once however many reasons there are to send it.
    enum class Turn { Next, Last };
    void QueueResend(std::uint64_t key, Flight& flight, Turn turn);
    bool HeldTargetReady() const;
    Flight& AddFlight(std::uint64_t key, Flight flight);
    void Hold(QueryTarget target);
    // Takes the held target at `at` out, and moves `at` to the one after it.
    QueryTarget Unhold(std::deque<QueryTarget>::iterator& at);
    bool PlaceBusy(const QueryTarget& t) const {
        return flights_.count(EndpointKey(t.address, t.port)) != 0;
    }

    DatagramSocket& socket_;
    TargetSource& targets_;
    QueryClock clock_;
    QuerySettings settings_;
    QueryCounts counts_;
    SendPace pace_;

    std::unordered_map<std::uint64_t, Flight> flights_;
    // Repeats and retries waiting for the rate: they go before any new server.
    std::deque<std::uint64_t> resends_;
    // The ports of each address with an ask in flight: an address the link gave up on ends them
    // all, without a look through every flight.
    std::unordered_map<std::uint32_t, std::vector<std::uint16_t>> portsAt_;
    // Targets whose address and port already have a query of another family in flight, how many
    // are held at each place, and whether a flight has ended at one of those places since the
    // last look (none can be ready before).
    std::deque<QueryTarget> held_;
    std::unordered_map<std::uint64_t, int> heldAt_;
    mutable bool heldMayBeReady_ = false;
    // The next target, taken from the source while the socket had no room for it.
    std::optional<QueryTarget> waiting_;
    // Places answers named, asked before the source's next.
    std::deque<QueryTarget> discovered_;
    StreamTransport* streams_ = nullptr;
    // The ask each open connection belongs to.
    std::unordered_map<StreamId, std::uint64_t> streamAsks_;
    std::vector<AnnouncementSocket*> announcements_;
    // The source's listens, the places announced so far, and until when the run listens.
    std::vector<ListenTarget> listens_;
    std::unordered_set<std::uint64_t> announced_;
    std::int64_t listenUntil_ = 0;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> deadlines_;
    // Made at the first Pump, when the run's clock starts.
    std::optional<BroadcastRound> broadcasts_;
    // No address is asked one by one before then: the answers to the broadcasts come first, and
    // the places that answered are not asked again.
    std::int64_t targetsFrom_ = 0;
    // The places that answered a broadcast: their flights came from there, not from the source.
    std::unordered_set<std::uint64_t> answeredBroadcast_;
    bool sourceDone_ = false;
};

}  // namespace qv
