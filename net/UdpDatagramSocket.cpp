#include "net/UdpDatagramSocket.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMetaObject>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/AttachedSubnets.h"
#include "query/LanReach.h"

namespace qv {
namespace {

// Room for the largest UDP payload, so a datagram is never cut short unseen: the run itself
// decides what is too large.
constexpr int ReceiveBufferBytes = 65536;
// A sweep's replies can come in faster than one pass of the event loop reads them; a larger
// kernel buffer keeps them from being dropped meanwhile (the kernel caps it at rmem_max).
constexpr int KernelReceiveBuffer = 4 << 20;
// What one small datagram waiting for its neighbour entry takes of a send buffer, with the
// kernel's own bookkeeping: about 830 bytes measured, rounded up.
constexpr std::int64_t BytesPerWaitingDatagram = 1024;
// Kernel sockets at most, whatever the table's size. On the link each address may be asked on
// several ports at once (the games' LAN ports), and each of those datagrams waits for the
// address: a run opens more sockets as their buffers fill, up to this many.
constexpr std::int64_t MostKernelSockets = 128;
// Kernel sockets made at the start, before any is found full.
constexpr std::int64_t KernelSocketsAtStart = 16;
// Slack on top of the kernel's own resolution time before an unresolved address is given up on
// here: its notice that the entry failed normally comes first.
constexpr int ResolutionSlackMilliseconds = 500;

// The errors an ICMP message about an earlier datagram leaves on the socket.
bool IsDeliveryErrno(int error) {
    return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH ||
           error == EHOSTDOWN || error == ENONET || error == EACCES || error == EPERM;
}

// With IP_RECVERR, every ICMP error is also left on the socket as its pending error, which the
// next send or receive returns in place of its own result. A send that fails with such an error
// may therefore have failed for an earlier datagram. While many neighbour entries fail together,
// fresh errors arrive between any two tries, so no number of tries tells the two apart; the
// kernel's route does (see WayError). Where the way is there, the send is tried again, and only a
// firewall's refusal on the way out comes back every time.
constexpr int SendTries = 4;

}  // namespace

UdpDatagramSocket::UdpDatagramSocket(QObject* parent, int sendBufferBytes)
    : QObject(parent),
      buffer_(ReceiveBufferBytes, Qt::Uninitialized),
      resolutionMilliseconds_(NeighbourResolutionMilliseconds() + ResolutionSlackMilliseconds),
      sendBufferBytes_(sendBufferBytes) {
    wayCheck_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (!Open(sendBufferBytes)) return;
    // As many more as the datagrams waiting for the whole table to resolve need.
    int sendBuffer = 0;
    socklen_t length = sizeof sendBuffer;
    getsockopt(sockets_.front().fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &length);
    const std::int64_t waiting = NeighbourTableLimit() * BytesPerWaitingDatagram;
    const std::int64_t wanted =
        sendBuffer > 0 ? (waiting + sendBuffer - 1) / sendBuffer : MostKernelSockets;
    while (static_cast<std::int64_t>(sockets_.size()) <
           std::min<std::int64_t>(wanted, KernelSocketsAtStart)) {
        if (!Open(sendBufferBytes)) break;
    }
    share_.onNobodyAnswered = [this](std::uint32_t address,
                                     const std::vector<OnLinkShare::Attempt>&) {
        NobodyAnswered(address);
    };
    for (const auto notice : {OnLinkShare::Notice::Routes, OnLinkShare::Notice::Neighbours}) {
        const int fd = share_.NoticeDescriptor(notice);
        if (fd < 0) continue;
        notices_.push_back(new QSocketNotifier(fd, QSocketNotifier::Read, this));
        connect(notices_.back(), &QSocketNotifier::activated, this,
                [this, notice] { share_.ReadNotices(notice); });
    }
}

int UdpDatagramSocket::OpenDescriptor(int sendBufferBytes) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return -1;
    const int receiveBuffer = KernelReceiveBuffer;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // As large a send buffer as allowed: beyond the system's limit only with the right to.
    const int sendBuffer = sendBufferBytes;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &sendBuffer, sizeof sendBuffer) != 0)
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    const int on = 1;
    setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool UdpDatagramSocket::Open(int sendBufferBytes) {
    const int fd = OpenDescriptor(sendBufferBytes);
    if (fd < 0) return false;
    // A waiting error makes the descriptor report an error condition, which wakes a read notifier
    // as well: errors and replies are read on the same notice.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        if (onReadyRead) onReadyRead();
    });
    sockets_.push_back({fd, notifier});
    return true;
}

UdpDatagramSocket::~UdpDatagramSocket() {
    // Before the share closes the descriptors they watch.
    for (QSocketNotifier* notifier : notices_) delete notifier;
    if (broadcast_.fd >= 0) sockets_.push_back(broadcast_);
    for (KernelSocket& socket : sockets_) {
        delete socket.notifier;
        ::close(socket.fd);
    }
    if (wayCheck_ >= 0) ::close(wayCheck_);
}

SendStatus UdpDatagramSocket::SendBroadcast(std::uint32_t address, std::uint16_t port,
                                            const QByteArray& bytes) {
    if (broadcast_.fd < 0) {
        const int fd = OpenDescriptor(LargestSendBuffer);
        if (fd < 0) return SendStatus::Refused;
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        broadcast_.fd = fd;
        broadcast_.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(broadcast_.notifier, &QSocketNotifier::activated, this, [this] {
            if (onReadyRead) onReadyRead();
        });
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    for (int tries = 0; tries < SendTries; ++tries) {
        const ssize_t n =
            ::sendto(broadcast_.fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n >= 0) return SendStatus::Sent;
        if (errno == EINTR || IsDeliveryErrno(errno)) continue;
        break;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) return SendStatus::WouldBlock;
    if (errno == ENETUNREACH || errno == EHOSTUNREACH) return SendStatus::NoRoute;
    return SendStatus::Refused;
}

std::vector<Subnet> UdpDatagramSocket::BroadcastSubnets() {
    return AttachedSubnets();
}

bool UdpDatagramSocket::OnTheLink(std::uint32_t address) {
    // A subnet of the LAN, as every search takes it (not loopback), reached without a gateway:
    // the kernel's routes take an address they know no way to for on-link, which no LAN is.
    if (!lan_) lan_.emplace(AttachedSubnets(), std::nullopt);
    const bool attached = std::any_of(lan_->Subnets().begin(), lan_->Subnets().end(),
                                      [address](const Subnet& s) { return s.Contains(address); });
    return attached && share_.OnLink(address);
}

SendStatus UdpDatagramSocket::Send(std::uint32_t address, std::uint16_t port,
                                   const QByteArray& bytes) {
    if (sockets_.empty()) return SendStatus::Refused;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    // Each place goes out of the same kernel socket every time; a full one passes it to the next.
    const std::size_t first = address % sockets_.size();
    // Whether every kernel socket's send buffer was full: the datagrams waiting for their addresses
    // to resolve take room there, and another socket has room of its own.
    bool buffersFull = true;
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        const int fd = sockets_[(first + i) % sockets_.size()].fd;
        int error = 0;
        for (int tries = 0; tries < SendTries;) {
            const ssize_t n =
                ::sendto(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to);
            if (n >= 0) return SendStatus::Sent;
            error = errno;
            if (error == EINTR) continue;
            if (!IsDeliveryErrno(error)) break;
            if (const int way = WayError(to); way != 0) {
                return way == ENETUNREACH || way == EHOSTUNREACH ? SendStatus::NoRoute
                                                                 : SendStatus::Refused;
            }
            ++tries;
        }
        if (error == EPERM || error == EACCES) return SendStatus::Refused;
        // Someone else's errors every time, or a full queue: the next kernel socket, or later.
        // ENOBUFS is the queue of the device, not of the socket, being full: also worth a retry.
        if (!IsDeliveryErrno(error) && error != EAGAIN && error != EWOULDBLOCK && error != ENOBUFS)
            return SendStatus::Refused;
        if (error != EAGAIN && error != EWOULDBLOCK) buffersFull = false;
    }
    if (buffersFull && static_cast<std::int64_t>(sockets_.size()) < MostKernelSockets &&
        Open(sendBufferBytes_) &&
        ::sendto(sockets_.back().fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0) {
        return SendStatus::Sent;
    }
    return SendStatus::WouldBlock;
}

int UdpDatagramSocket::WayError(const sockaddr_in& to) const {
    // Connecting a datagram socket looks up the route as a send does, and reads no pending error.
    if (wayCheck_ < 0) return 0;
    return ::connect(wayCheck_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 ? 0 : errno;
}

bool UdpDatagramSocket::Receive(Datagram* datagram) {
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        if (ReceiveFrom(sockets_[readFrom_].fd, datagram)) return true;
        readFrom_ = (readFrom_ + 1) % sockets_.size();
    }
    return broadcast_.fd >= 0 && ReceiveFrom(broadcast_.fd, datagram);
}

bool UdpDatagramSocket::ReceiveFrom(int fd, Datagram* datagram) {
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer_.data(), static_cast<std::size_t>(buffer_.size()),
                                     0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) {
            // A pending error stands in for the next datagram once: its report is in the error
            // queue, and the datagrams behind it are still there.
            if (errno == EINTR || IsDeliveryErrno(errno)) continue;
            return false;
        }
        if (from.sin_family != AF_INET) continue;
        datagram->address = ntohl(from.sin_addr.s_addr);
        datagram->port = ntohs(from.sin_port);
        datagram->bytes = QByteArray(buffer_.constData(), static_cast<qsizetype>(n));
        return true;
    }
}

bool UdpDatagramSocket::ReceiveError(DeliveryError* error) {
    if (!learnt_.empty()) {
        *error = learnt_.front();
        learnt_.pop_front();
        return true;
    }
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        if (ReadErrorQueue(sockets_[errorsFrom_].fd, error)) return true;
        errorsFrom_ = (errorsFrom_ + 1) % sockets_.size();
    }
    return broadcast_.fd >= 0 && ReadErrorQueue(broadcast_.fd, error);
}

bool UdpDatagramSocket::ReadErrorQueue(int fd, DeliveryError* error) {
    for (;;) {
        sockaddr_in offended{};
        char control[512];
        char payload[64];
        iovec part{payload, sizeof payload};
        msghdr message{};
        message.msg_name = &offended;
        message.msg_namelen = sizeof offended;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR) continue;
            sock_extended_err report{};
            std::memcpy(&report, CMSG_DATA(c), sizeof report);
            // Only what the network said about the way; errors of the socket itself are not.
            if (report.ee_origin != SO_EE_ORIGIN_ICMP || offended.sin_family != AF_INET) continue;
            switch (report.ee_errno) {
                case ECONNREFUSED:
                    error->failure = DeliveryFailure::PortUnreachable;
                    break;
                case EHOSTUNREACH:
                case ENETUNREACH:
                    // Also the kernel's own ICMP error when nobody answered on the link.
                    error->failure = DeliveryFailure::HostUnreachable;
                    break;
                case EACCES:
                case EPERM:
                    error->failure = DeliveryFailure::Filtered;
                    break;
                default:
                    continue;  // too large, a route's hint: nothing about whether a server is there
            }
            error->address = ntohl(offended.sin_addr.s_addr);
            error->port = ntohs(offended.sin_port);
            return true;
        }
    }
}

bool UdpDatagramSocket::RoomFor(std::uint32_t address) {
    return share_.RoomFor(address);
}

void UdpDatagramSocket::AskStarted(std::uint32_t address) {
    if (share_.OnLink(address)) share_.Hold(address, 0);
}

void UdpDatagramSocket::AskEnded(std::uint32_t address) {
    share_.Release(address, 0);
}

bool UdpDatagramSocket::StillResolving(std::uint32_t address, std::int64_t waited) const {
    return share_.Holds(address) && !share_.Resolved(address) && waited < resolutionMilliseconds_;
}

void UdpDatagramSocket::NobodyAnswered(std::uint32_t address) {
    learnt_.push_back({address, 0, DeliveryFailure::HostUnreachable});
    // Told from inside whatever read the notices (perhaps this socket's own run): the run hears
    // of it from the event loop.
    QMetaObject::invokeMethod(this, &UdpDatagramSocket::Notify, Qt::QueuedConnection);
}

void UdpDatagramSocket::Notify() {
    if (!learnt_.empty() && onReadyRead) onReadyRead();
}

}  // namespace qv
