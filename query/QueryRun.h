#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "query/DatagramSocket.h"
#include "query/ServerInfo.h"
#include "query/ServerQuery.h"
#include "query/TargetSource.h"

namespace qv {

struct QuerySettings {
    // Packets sent per second at most, asks, repeats and retries together; 0 for the default
    // ceiling, under which the pace is whatever the way to each place allows.
    int packetsPerSecond = 0;
    // How long each ask waits for its reply before the retry, or before giving up.
    int timeoutMilliseconds = 1000;
    // Asks after the first one that got no reply: 0 or 1.
    int retries = 1;
};

// The pace a sweep takes without a rate of its own: packets a second to places that need no
// neighbour entry of their own (routed, loopback). Small packets at this rate are a few megabits a
// second, which any home or office router forwards, and below what the TCP scan sends to a silent
// routed range (each of its attempts repeats its SYN while it waits); places on the link are held
// by the neighbour table instead, long before this.
inline constexpr int DefaultQueryPacketsPerSecond = 10000;

// What kept a run from sending its next ask.
enum class QueryPace : std::uint8_t {
    Nothing,         // nothing was waiting to be sent
    NeighbourTable,  // the next place is on the link, and the table's free share is in use
    Ceiling,         // the default packets-a-second ceiling
    Rate,            // the rate the user set
    Backoff,         // the kernel's queue was full, and the run is waiting for it to drain
};
inline constexpr int QueryPaceCount = 5;

// What the datagrams of a run were, and what became of its servers. Datagrams that are not
// (part of) a reply are counted by kind and otherwise ignored.
struct QueryCounts {
    std::int64_t sent = 0;
    std::int64_t answered = 0;
    std::int64_t noAnswer = 0;
    std::int64_t badAnswer = 0;
    std::int64_t noServer = 0;  // ended by the network's word that nothing listens there
    // Asks that never left the machine: no way there, or the machine would not send them.
    std::int64_t notSentNoRoute = 0;
    std::int64_t notSentRefused = 0;
    std::int64_t foreign = 0;  // from an address and port nobody asked
    std::int64_t late = 0;     // from a server whose query had already ended
    std::int64_t truncated = 0;
    std::int64_t garbage = 0;
    std::int64_t oversized = 0;
    std::int64_t strayErrors = 0;  // delivery errors naming a place no ask in flight went to
    std::int64_t backoffs = 0;     // sends the kernel had no room for, tried again later
    // How many times each limit stopped the run from sending, by QueryPace.
    std::array<std::int64_t, QueryPaceCount> heldBy{};
};

// Milliseconds on a clock that never goes back.
using QueryClock = std::function<std::int64_t()>;

// Asks every target of a source over one socket, with the exchange of its protocol, and reports
// each server's outcome once. Packets leave at the rate set, or at the default ceiling; a target
// on the link waits until the socket has room for it in the neighbour table. Each server gets its
// ask, the repeat its challenge asks for, and `retries` more asks when a time-out passes without
// a reply, never more; an ask whose place the link is still resolving waits for that instead of
// timing out. The network's word that nothing listens there ends an ask at once, with no retry.
// A datagram is taken only from the address and port a query in flight was sent to. Nothing here
// blocks: the host lets the event loop run (which reads the replies through the socket's
// notification), calls Pump(), and sleeps at most MillisecondsUntilDue() in between, until
// Finished().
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
    // Takes every datagram and every delivery error waiting on the socket.
    void ReadReplies();

    bool Finished() const;
    // How long the host may wait for replies before the next Pump has something to do.
    int MillisecondsUntilDue() const;
    const QueryCounts& Counts() const { return counts_; }
    // Asks started and not yet ended.
    std::int64_t InFlight() const { return static_cast<std::int64_t>(flights_.size()); }

    // Raised once per target, when its query ends. `info` is meaningful for Answered only.
    std::function<void(const QueryTarget&, QueryOutcome, const ServerInfo& info)> onFinished;

private:
    struct Flight {
        QueryTarget target;
        ServerQuery query;
        std::int64_t deadline = 0;
        std::int64_t firstSent = -1;
        int retriesLeft = 0;
        bool heard = false;   // some datagram came from the server
        bool queued = false;  // waits in resends_ for the rate
        // When the request now waiting for its answer left, and how long the answer took.
        std::int64_t lastSent = -1;
        std::optional<int> roundTrip;
    };
    // A query sent to a subnet's broadcast address: each answer from a host the source covers
    // becomes a flight of its own.
    struct BroadcastFlight {
        BroadcastTarget target;
        QByteArray request;
        std::int64_t firstSent = 0;
        std::int64_t closesAt = 0;  // answers are taken until then
        int sendsLeft = 0;          // the first send and its repeat
        std::int64_t nextSendAt = 0;
        std::int64_t lastSent = 0;
    };
    struct Due {
        std::int64_t at;
        std::uint64_t key;
        bool operator>(const Due& other) const { return at > other.at; }
    };

    void RefillBudget(std::int64_t now);
    // True when the pace lets a packet leave now; otherwise notes what holds it.
    bool MaySend(std::int64_t now);
    // Sends the flight's current request. False when the socket is full for now.
    bool SendRequest(std::uint64_t key, std::int64_t now);
    void EndExpired(std::int64_t now);
    bool StartNextTarget(std::int64_t now);
    void Take(const Datagram& datagram);
    // Sends the broadcasts due now: all of them at the start, then their one repeat.
    void SendBroadcasts(std::int64_t now);
    bool BroadcastsOpen(std::int64_t now) const;
    // Makes a flight of an answer to a broadcast; false when no open broadcast asked for it.
    bool TakeBroadcastAnswer(const Datagram& datagram, std::int64_t now);
    void TakeError(const DeliveryError& error);
    void Finish(std::uint64_t key, QueryOutcome outcome);
    // Puts the flight's next request in line, once however many reasons there are to send it.
    void QueueResend(std::uint64_t key, Flight& flight, bool first);
    bool HeldTargetReady() const;
    void Note(QueryPace pace) { ++counts_.heldBy[static_cast<std::size_t>(pace)]; }

    DatagramSocket& socket_;
    TargetSource& targets_;
    QueryClock clock_;
    QuerySettings settings_;
    int packetsPerSecond_;
    QueryCounts counts_;

    std::unordered_map<std::uint64_t, Flight> flights_;
    // Repeats and retries waiting for the rate: they go before any new server.
    std::deque<std::uint64_t> resends_;
    // Targets whose address and port already have a query of another protocol in flight.
    std::deque<QueryTarget> held_;
    // The next target, taken from the source while the socket had no room for it.
    std::optional<QueryTarget> waiting_;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> deadlines_;
    std::vector<BroadcastFlight> broadcasts_;
    bool broadcastsStarted_ = false;
    // No address is asked one by one before then: the answers to the broadcasts come first, and
    // the places that answered are not asked again.
    std::int64_t targetsFrom_ = 0;
    // The places that answered a broadcast: their flights came from there, not from the source.
    std::unordered_set<std::uint64_t> answeredBroadcast_;
    bool sourceDone_ = false;
    double budget_ = 1.0;
    std::int64_t refilledAt_ = -1;
    // After a send the kernel had no room for: nothing leaves before backoffUntil_, and the wait
    // doubles while the kernel stays full.
    std::int64_t backoffUntil_ = 0;
    int backoffMilliseconds_ = 0;
};

}  // namespace qv
