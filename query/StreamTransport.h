#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

namespace qv {

// One ask's connection, as the transport numbers it; 0 is never one.
using StreamId = std::uint64_t;

// How a connection ended.
enum class StreamEnd : std::uint8_t {
    Closed,       // the server closed its end after what it sent
    Refused,      // the host is there, and nothing listens on the port
    Unreachable,  // no way to the host: a router said so, or nobody answered on the link
    TimedOut,     // the ask's time ran out, connected or not: the connection was closed here
    Broken,       // the server reset the open connection, or another error ended it
    TooLong,      // the server sent more than the ask allows: the connection was closed here
};

// What happened on a connection: it connected, bytes came (in the order read), or it ended.
// After its end nothing more comes of it.
struct StreamEvent {
    enum class Kind : std::uint8_t { Connected, Bytes, Ended };
    StreamId id = 0;
    Kind kind = Kind::Bytes;
    QByteArray bytes{};
    StreamEnd end = StreamEnd::Closed;
};

// Why no connection was opened.
enum class OpenStatus : std::uint8_t {
    Opened,
    NoRoom,   // every descriptor the budget allows is in use: try again when one ends
    NoRoute,  // the machine knows no way there: asking again will not help
    Refused,  // the machine would not open it (no socket, not permitted): nor will it then
};

struct StreamOpen {
    OpenStatus status = OpenStatus::Refused;
    StreamId id = 0;  // when Opened
};

// The limits of one ask's connection: how long it may last from its opening, connecting and
// answering together, and how many bytes the server may send before the connection is closed.
struct StreamLimits {
    std::int64_t timeoutMilliseconds = 1000;
    std::int64_t maxBytes = 64 * 1024 + 8;
};

// The TCP connections of the status asks whose protocol is a stream (Minecraft: Java Edition's):
// each connects to a server, sends its request once connected, hands back what comes, and is
// closed at its end, at its time-out or when the caller is done with it. Every open connection
// holds a descriptor of the same budget as the scan's probes, so an ask opens only while there
// is room. Non-blocking, on the event loop: nothing here waits, and no event is handed back from
// inside a call of the caller's.
class StreamTransport {
public:
    virtual ~StreamTransport() = default;

    // How many more connections may open now.
    virtual std::int64_t Room() const = 0;
    // Opens a connection to address:port (host byte order) that sends `request` once connected.
    virtual StreamOpen Open(std::uint32_t address, std::uint16_t port, const QByteArray& request,
                            const StreamLimits& limits) = 0;
    // Closes a connection at once; nothing more comes of it. Nothing happens for one that ended.
    virtual void Close(StreamId id) = 0;
    // Takes the next event waiting, if any.
    virtual bool Receive(StreamEvent* event) = 0;
    // Connections open now.
    virtual std::int64_t InUse() const = 0;

    // Raised from the event loop when events are waiting.
    std::function<void()> onReadyRead;
};

}  // namespace qv
