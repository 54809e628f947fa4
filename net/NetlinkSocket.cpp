#include "net/NetlinkSocket.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qv {
namespace {

// Large enough for any datagram of a dump: the kernel fills at most 32 KiB per datagram.
constexpr std::size_t ReceiveBuffer = 64 * 1024;

}  // namespace

NetlinkSocket::NetlinkSocket(std::uint32_t groups, int queueBytes) {
    const int type = SOCK_RAW | SOCK_CLOEXEC | (groups != 0 ? SOCK_NONBLOCK : 0);
    fd_ = ::socket(AF_NETLINK, type, NETLINK_ROUTE);
    if (fd_ < 0) return;
    if (queueBytes > 0) {
        // Past net.core.rmem_max only with the privilege to force it; otherwise up to that.
        if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &queueBytes, sizeof queueBytes) != 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &queueBytes, sizeof queueBytes);
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = groups;
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    if (groups == 0) {
        // The kernel answers route requests from within the send, so an answer that has not come
        // within a second never will; the caller then treats the question as unanswered.
        const timeval limit{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
}

NetlinkSocket::~NetlinkSocket() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<char>& NetlinkSocket::Buffer() {
    if (buffer_.empty()) buffer_.resize(ReceiveBuffer);
    return buffer_;
}

bool NetlinkSocket::Request(nlmsghdr* request, const std::function<void(const nlmsghdr&)>& each) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const bool dump = (request->nlmsg_flags & NLM_F_DUMP) == NLM_F_DUMP;
    request->nlmsg_flags |= NLM_F_REQUEST | (dump ? 0 : NLM_F_ACK);
    request->nlmsg_seq = ++sequence_;
    request->nlmsg_pid = 0;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd_, request, request->nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) < 0) {
        return false;
    }

    std::vector<char>& buffer = Buffer();
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        auto length = static_cast<unsigned>(n);
        for (auto* m = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(m, length);
             m = NLMSG_NEXT(m, length)) {
            // An answer to an earlier request that timed out: not this one's.
            if (m->nlmsg_seq != sequence_) continue;
            if (m->nlmsg_type == NLMSG_DONE) return true;
            if (m->nlmsg_type == NLMSG_ERROR) {
                const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(m));
                if (error->error == 0) return true;  // the acknowledgement that ends an answer
                errno = -error->error;
                return false;
            }
            each(*m);
        }
    }
}

bool NetlinkSocket::Drain(const std::function<void(const nlmsghdr&)>& each) {
    if (fd_ < 0) return false;
    bool any = false;
    std::vector<char>& buffer = Buffer();
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            any = true;
            if (!each) continue;
            auto length = static_cast<unsigned>(n);
            for (auto* m = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(m, length);
                 m = NLMSG_NEXT(m, length)) {
                each(*m);
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // ENOBUFS: notices were lost to an overflow, so something changed all the same.
        if (n < 0 && errno == ENOBUFS) {
            any = true;
            continue;
        }
        return any;
    }
}

}  // namespace qv
