#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>

namespace qv {

// One datagram as it arrived: the sender's address and port (host byte order) and its bytes.
struct Datagram {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    QByteArray bytes;
};

enum class SendStatus {
    Sent,
    WouldBlock,  // the socket's send buffer is full: try again after the next wait
    Failed,      // the network refused it (no route, not permitted): asking again will not help
};

// The one UDP socket all queries of a run go out of and all replies come back to. Non-blocking:
// nothing here waits except WaitForActivity.
class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;

    virtual SendStatus Send(std::uint32_t address, std::uint16_t port, const QByteArray& bytes) = 0;
    // Takes the next datagram waiting, if any.
    virtual bool Receive(Datagram* datagram) = 0;
    // Blocks until a datagram is waiting or `milliseconds` have passed.
    virtual void WaitForActivity(int milliseconds) = 0;

    // Raised from the event loop when datagrams are waiting.
    std::function<void()> onReadyRead;
};

}  // namespace qv
