#include "net/MulticastAnnouncementSocket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>

#include "query/TargetSource.h"

namespace qv {
namespace {

// Datagrams read per activation of the notifier; the rest wait for the next pass of the loop.
constexpr int ReadBatch = 1024;

// The machine's own IPv4 addresses on interfaces that are up, those inside one of `subnets`.
std::vector<std::uint32_t> InterfaceAddresses(const std::vector<Subnet>& subnets) {
    std::vector<std::uint32_t> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
        if ((it->ifa_flags & IFF_UP) == 0) continue;
        const std::uint32_t address =
            ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr);
        const bool wanted = std::any_of(subnets.begin(), subnets.end(),
                                        [address](const Subnet& s) { return s.Contains(address); });
        if (wanted && std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
            addresses.push_back(address);
        }
    }
    freeifaddrs(list);
    return addresses;
}

ip_mreq Membership(std::uint32_t group, std::uint32_t interfaceAddress) {
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface.s_addr = htonl(interfaceAddress);
    return request;
}

}  // namespace

MulticastAnnouncementSocket::MulticastAnnouncementSocket(const std::vector<Subnet>& subnets,
                                                         std::uint32_t group, std::uint16_t port,
                                                         std::size_t mostSenders, QObject* parent)
    : QObject(parent), group_(group), mostSenders_(mostSenders) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd_ < 0) return;
    const int one = 1;
    const int zero = 0;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Only this socket's own groups: by default Linux hands a socket every group any socket of
    // the machine joined on its port.
    setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_ALL, &zero, sizeof zero);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(group);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    for (const std::uint32_t address : InterfaceAddresses(subnets)) {
        const ip_mreq request = Membership(group, address);
        if (setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0) {
            joined_.push_back(address);
        }
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MulticastAnnouncementSocket::OnReadable);
}

MulticastAnnouncementSocket::~MulticastAnnouncementSocket() {
    delete notifier_;
    if (fd_ < 0) return;
    // Closing leaves every group too; leaving first says so on each link at once.
    for (const std::uint32_t address : joined_) {
        const ip_mreq request = Membership(group_, address);
        setsockopt(fd_, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request);
    }
    ::close(fd_);
}

bool MulticastAnnouncementSocket::Receive(Datagram* announcement) {
    if (order_.empty()) return false;
    const std::uint64_t key = order_.front();
    order_.pop_front();
    const auto it = latest_.find(key);
    announcement->address = static_cast<std::uint32_t>(key >> 16);
    announcement->port = static_cast<std::uint16_t>(key & 0xFFFF);
    announcement->bytes = std::move(it->second);
    latest_.erase(it);
    return true;
}

void MulticastAnnouncementSocket::OnReadable() {
    bool fresh = false;
    char buffer[LargestAnnouncement + 1];
    for (int i = 0; i < ReadBatch; ++i) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) break;
        ++heard_;
        if (got > LargestAnnouncement) continue;
        const std::uint64_t key = EndpointKey(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
        QByteArray bytes(buffer, static_cast<qsizetype>(got));
        if (const auto it = latest_.find(key); it != latest_.end()) {
            it->second = std::move(bytes);
        } else if (latest_.size() < mostSenders_) {
            latest_.emplace(key, std::move(bytes));
            order_.push_back(key);
        } else {
            continue;
        }
        fresh = true;
    }
    if (fresh && onReadyRead) onReadyRead();
}

}  // namespace qv
