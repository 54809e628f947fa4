#pragma once

#include <QObject>
#include <deque>
#include <optional>
#include <vector>

#include "net/OnLinkShare.h"
#include "query/DatagramSocket.h"
#include "query/LanReach.h"

class QSocketNotifier;
struct sockaddr_in;

namespace qv {

// The query runs' socket: one non-blocking IPv4 UDP socket on an ephemeral port, watched by one
// QSocketNotifier in Qt's event loop, so replies are read on the same loop as the probes, without
// a thread. Addresses are numbers: nothing here ever looks up a name.
//
// It also knows the way to each place, as the probe set does: asks to on-link addresses hold room
// in the namespace's neighbour table (the same share as the probes'), and end when the table says
// nobody answered there. The kernel's ICMP errors come back through the socket's error queue
// (IP_RECVERR), naming the address and port the datagram went to.
//
// A datagram to an on-link address that is still resolving waits in the neighbour entry's queue,
// and is charged to its socket's send buffer meanwhile: one kernel socket would stop sending once
// a few hundred addresses resolve at once, long before the table's share is in use. So the
// queries go out of as many kernel sockets as the table's share needs; a reply is matched by the
// place it comes from, whichever of them it reaches.
class UdpDatagramSocket : public QObject, public DatagramSocket {
    Q_OBJECT
public:
    // What each kernel socket's send buffer is asked to be: as large as allowed, unless a test
    // wants to see the sockets share the load on a machine that allows little.
    static constexpr int LargestSendBuffer = 8 << 20;

    explicit UdpDatagramSocket(QObject* parent = nullptr, int sendBufferBytes = LargestSendBuffer);
    ~UdpDatagramSocket() override;

    // How many kernel sockets the queries go out of.
    int KernelSockets() const { return static_cast<int>(sockets_.size()); }

    SendStatus Send(std::uint32_t address, std::uint16_t port, const QByteArray& bytes) override;
    // Out of a kernel socket of its own, the one allowed to broadcast: an ask of the sweep to an
    // address that happens to be a broadcast address is refused as it always was.
    SendStatus SendBroadcast(std::uint32_t address, std::uint16_t port,
                             const QByteArray& bytes) override;
    std::vector<Subnet> BroadcastSubnets() override;
    bool OnTheLink(std::uint32_t address) override;
    bool Receive(Datagram* datagram) override;
    bool ReceiveError(DeliveryError* error) override;

    bool RoomFor(std::uint32_t address) override;
    void AskStarted(std::uint32_t address) override;
    void AskEnded(std::uint32_t address) override;
    bool StillResolving(std::uint32_t address, std::int64_t waited) const override;

    const NeighbourTable& Neighbours() const { return share_.Neighbours(); }

private:
    void NobodyAnswered(std::uint32_t address);
    void Notify();

    struct KernelSocket {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
    };
    // A kernel socket of the queries, bound to an ephemeral port; -1 when none can be made.
    int OpenDescriptor(int sendBufferBytes);
    bool Open(int sendBufferBytes);
    // Takes the next datagram waiting on `fd`, if any.
    bool ReceiveFrom(int fd, Datagram* datagram);
    // Takes the next report from one kernel socket's error queue that says something about the
    // way to a place.
    static bool ReadErrorQueue(int fd, DeliveryError* error);
    // The error the kernel's route gives for sending to `to`, 0 when there is a way: whether a
    // failed send's error was its own.
    int WayError(const sockaddr_in& to) const;

    std::vector<KernelSocket> sockets_;
    // The broadcasting socket, made at the first broadcast; its answers are read with the rest.
    KernelSocket broadcast_;
    // The LAN's subnets, read at the first question.
    std::optional<LanReach> lan_;
    // A socket that never sends, connected only to look up routes.
    int wayCheck_ = -1;
    // Where the next Receive and ReceiveError look first, so that no kernel socket's datagrams
    // wait behind another's.
    std::size_t readFrom_ = 0;
    std::size_t errorsFrom_ = 0;
    // Watch the kernel's notices of route and neighbour changes.
    std::vector<QSocketNotifier*> notices_;
    QByteArray buffer_;
    // Asks to on-link addresses hold room here; asks are not told apart, so all are attempt 0.
    OnLinkShare share_;
    // Errors learnt from the neighbour table, waiting to be taken.
    std::deque<DeliveryError> learnt_;
    int resolutionMilliseconds_;
    // What each kernel socket's send buffer is asked to be, for those opened later.
    int sendBufferBytes_;
};

}  // namespace qv
