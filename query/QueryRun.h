#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "query/DatagramSocket.h"
#include "query/ServerInfo.h"
#include "query/ServerQuery.h"
#include "query/TargetSource.h"

namespace qv {

struct QuerySettings {
    // Packets sent per second at most, asks, repeats and retries together.
    int packetsPerSecond = 150;
    // How long each ask waits for its reply before the retry, or before giving up.
    int timeoutMilliseconds = 1000;
    // Asks after the first one that got no reply: 0 or 1.
    int retries = 1;
};

// What the datagrams of a run were, and what became of its servers. Datagrams that are not
// (part of) a reply are counted by kind and otherwise ignored.
struct QueryCounts {
    std::int64_t sent = 0;
    std::int64_t answered = 0;
    std::int64_t noAnswer = 0;
    std::int64_t badAnswer = 0;
    std::int64_t sendFailures = 0;
    std::int64_t foreign = 0;  // from an address and port nobody asked
    std::int64_t late = 0;     // from a server whose query had already ended
    std::int64_t truncated = 0;
    std::int64_t garbage = 0;
    std::int64_t oversized = 0;
};

// Milliseconds on a clock that never goes back.
using QueryClock = std::function<std::int64_t()>;

// Asks every target of a source over one socket, with the exchange of its protocol, and reports
// each server's outcome once. At most `packetsPerSecond` packets leave per second; each server
// gets its ask, the repeat its challenge asks for, and `retries` more asks when a time-out passes
// without a reply, never more. A datagram is taken only from the address and port a query in
// flight was sent to. Nothing here blocks: the host lets the event loop run (which reads the
// replies through the socket's notification), calls Pump(), and sleeps at most
// MillisecondsUntilDue() in between, until Finished().
class QueryRun {
public:
    // The largest datagram any reply of these protocols is made of.
    static constexpr int MaxReplyDatagram = 2048;

    QueryRun(DatagramSocket& socket, TargetSource& targets, QueryClock clock,
             QuerySettings settings);
    ~QueryRun();
    QueryRun(const QueryRun&) = delete;
    QueryRun& operator=(const QueryRun&) = delete;

    // Sends what the rate allows now and ends or retries the queries whose time is up.
    void Pump();
    // Takes every datagram waiting on the socket.
    void ReadReplies();

    bool Finished() const;
    // How long the host may wait for replies before the next Pump has something to do.
    int MillisecondsUntilDue() const;
    const QueryCounts& Counts() const { return counts_; }

    // Raised once per target, when its query ends. `info` is meaningful for Answered only.
    std::function<void(const QueryTarget&, QueryOutcome, const ServerInfo& info)> onFinished;

private:
    struct Flight {
        QueryTarget target;
        ServerQuery query;
        std::int64_t deadline = 0;
        int retriesLeft = 0;
        bool heard = false;   // some datagram came from the server
        bool queued = false;  // waits in resends_ for the rate
    };
    struct Due {
        std::int64_t at;
        std::uint64_t key;
        bool operator>(const Due& other) const { return at > other.at; }
    };

    void RefillBudget(std::int64_t now);
    // Sends the flight's current request. False when the socket is full for now.
    bool SendRequest(std::uint64_t key, std::int64_t now);
    void EndExpired(std::int64_t now);
    bool StartNextTarget(std::int64_t now);
    void Take(const Datagram& datagram);
    void Finish(std::uint64_t key, QueryOutcome outcome);
    // Puts the flight's next request in line, once however many reasons there are to send it.
    void QueueResend(std::uint64_t key, Flight& flight, bool first);
    bool HeldTargetReady() const;

    DatagramSocket& socket_;
    TargetSource& targets_;
    QueryClock clock_;
    QuerySettings settings_;
    QueryCounts counts_;

    std::unordered_map<std::uint64_t, Flight> flights_;
    // Repeats and retries waiting for the rate: they go before any new server.
    std::deque<std::uint64_t> resends_;
    // Targets whose address and port already have a query of another protocol in flight.
    std::deque<QueryTarget> held_;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> deadlines_;
    bool sourceDone_ = false;
    double budget_ = 1.0;
    std::int64_t refilledAt_ = -1;
};

}  // namespace qv
