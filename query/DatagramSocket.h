#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

// One datagram as it arrived: the sender's address and port (host byte order) and its bytes.
struct Datagram {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    QByteArray bytes;
};

enum class SendStatus {
    Sent,
    WouldBlock,  // the socket's or the device's queue is full: try again a little later
    NoRoute,     // the machine knows no way there: asking again will not help
    Refused,     // the machine would not send it (not permitted, no socket): nor will it then
};

// What the network said instead of a reply, about a datagram sent from this socket.
enum class DeliveryFailure : std::uint8_t {
    PortUnreachable,  // the host is there, and nothing listens on the port
    HostUnreachable,  // no such host: a router said so, or nobody answered on the link
    Filtered,         // a firewall on the way refused it
};

// A delivery error names the place the datagram was sent to, as the error report gives it back.
struct DeliveryError {
    std::uint32_t address = 0;
    std::uint16_t port = 0;  // 0: every port of the address (nobody answered on the link there)
    DeliveryFailure failure = DeliveryFailure::HostUnreachable;
};

// A subnet attached to one of the machine's interfaces that a broadcast reaches: the hosts of
// `network` with `prefixLength` leading bits, and the address that reaches them all at once.
struct Subnet {
    std::uint32_t network = 0;
    int prefixLength = 32;
    std::uint32_t broadcast = 0;

    bool Contains(std::uint32_t address) const {
        const std::uint32_t mask = prefixLength <= 0 ? 0 : ~std::uint32_t{0} << (32 - prefixLength);
        return (address & mask) == (network & mask);
    }
};

// The one UDP socket all queries of a run go out of and all replies come back to, with what the
// machine knows of the way to each place. Non-blocking: nothing here waits.
// The defaults suit a socket that knows nothing of the way (a test's fake).
class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;

    virtual SendStatus Send(std::uint32_t address, std::uint16_t port, const QByteArray& bytes) = 0;
    // Sends to every host of an attached subnet at once, through its broadcast address. Each host
    // that answers does so from its own address, to this socket.
    virtual SendStatus SendBroadcast(std::uint32_t, std::uint16_t, const QByteArray&) {
        return SendStatus::Refused;
    }
    // Takes the next datagram waiting, if any.
    virtual bool Receive(Datagram* datagram) = 0;
    // Takes the next delivery error waiting, if any.
    virtual bool ReceiveError(DeliveryError*) { return false; }

    // The attached subnets a broadcast reaches, as the machine's interfaces have them now.
    virtual std::vector<Subnet> BroadcastSubnets() { return {}; }
    // True for an address on a directly attached link that resolves its neighbours: the games'
    // own LAN lists look for servers there, on more ports than a game's usual one.
    virtual bool OnTheLink(std::uint32_t) { return false; }

    // Whether an ask to `address` may start now without going past what the machine can hold: an
    // address on the link needs a neighbour entry of its own while it resolves, and the table
    // has only so many free.
    virtual bool RoomFor(std::uint32_t) { return true; }
    // An ask to `address` starts or ends; while it is open, it holds its room.
    virtual void AskStarted(std::uint32_t) {}
    virtual void AskEnded(std::uint32_t) {}
    // True while the link may still be looking for `address`, `waited` milliseconds after an ask
    // to it first left: its datagrams wait in the kernel's queue until the address resolves, or
    // are dropped when it never does, so neither a time-out nor a second ask means anything yet.
    virtual bool StillResolving(std::uint32_t, std::int64_t) const { return false; }

    // Raised from the event loop when datagrams or errors are waiting.
    std::function<void()> onReadyRead;
};

}  // namespace qv
