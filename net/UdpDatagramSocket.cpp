#include "net/UdpDatagramSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace qv {
namespace {

// Room for the largest UDP payload, so a datagram is never cut short unseen: the run itself
// decides what is too large.
constexpr int ReceiveBufferBytes = 65536;
// A sweep's replies can come in faster than one pass of the event loop reads them; a larger
// kernel buffer keeps them from being dropped meanwhile (the kernel caps it at rmem_max).
constexpr int KernelReceiveBuffer = 4 << 20;

}  // namespace

UdpDatagramSocket::UdpDatagramSocket(QObject* parent)
    : QObject(parent), buffer_(ReceiveBufferBytes, Qt::Uninitialized) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd_ < 0) return;
    const int size = KernelReceiveBuffer;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (onReadyRead) onReadyRead();
    });
}

UdpDatagramSocket::~UdpDatagramSocket() {
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
}

SendStatus UdpDatagramSocket::Send(std::uint32_t address, std::uint16_t port,
                                   const QByteArray& bytes) {
    if (fd_ < 0) return SendStatus::Failed;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    for (;;) {
        const ssize_t n = ::sendto(fd_, bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                   0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n >= 0) return SendStatus::Sent;
        if (errno == EINTR) continue;
        // ENOBUFS is the queue of the device, not of the socket, being full: also worth a retry.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
            return SendStatus::WouldBlock;
        }
        return SendStatus::Failed;
    }
}

bool UdpDatagramSocket::Receive(Datagram* datagram) {
    if (fd_ < 0) return false;
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer_.data(), static_cast<std::size_t>(buffer_.size()),
                                     0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (from.sin_family != AF_INET) continue;
        datagram->address = ntohl(from.sin_addr.s_addr);
        datagram->port = ntohs(from.sin_port);
        datagram->bytes = QByteArray(buffer_.constData(), static_cast<qsizetype>(n));
        return true;
    }
}

void UdpDatagramSocket::WaitForActivity(int milliseconds) {
    if (fd_ < 0) return;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, milliseconds);
}

}  // namespace qv
