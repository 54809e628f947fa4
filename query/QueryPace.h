#pragma once

#include <array>
#include <cstdint>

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
    Descriptors,     // the next ask needs a connection, and every descriptor allowed is in use
};
inline constexpr int QueryPaceCount = 6;
static_assert(QueryPaceCount == static_cast<int>(QueryPace::Descriptors) + 1,
              "QueryPaceCount counts the values of QueryPace");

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

    // The figures of two runs together.
    QueryCounts& operator+=(const QueryCounts& other);
    void Note(QueryPace pace) { ++heldBy[static_cast<std::size_t>(pace)]; }
};

// When a run may send its next packet: at the rate set, or at the default ceiling, with a burst of
// a few milliseconds' worth; and not while the kernel's queue is full, a wait that doubles while
// it stays full. Every packet takes its turn, whether it left or failed at once.
class SendPace {
public:
    SendPace(const QuerySettings& settings, QueryCounts& counts);

    // Adds the packets the time since the last refill allows.
    void Refill(std::int64_t now);
    // True when a packet may leave now; otherwise notes what holds it.
    bool MaySend(std::int64_t now);
    // A packet took its turn.
    void Spend() { budget_ -= 1.0; }
    // The kernel took a packet: its queue has room again.
    void Accepted() { backoffMilliseconds_ = 0; }
    // The kernel's queue was full: nothing leaves for a while.
    void QueueFull(std::int64_t now);

    // How long until the next packet may leave, at the rate alone.
    std::int64_t MillisecondsUntilTurn() const;
    std::int64_t BackoffUntil() const { return backoffUntil_; }

private:
    bool userRate_;
    int packetsPerSecond_;
    QueryCounts& counts_;
    double budget_ = 1.0;
    std::int64_t refilledAt_ = -1;
    std::int64_t backoffUntil_ = 0;
    int backoffMilliseconds_ = 0;
};

}  // namespace qv
