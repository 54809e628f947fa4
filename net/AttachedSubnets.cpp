#include "net/AttachedSubnets.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <bit>

namespace qv {

std::vector<Subnet> AttachedSubnets() {
    std::vector<Subnet> subnets;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return subnets;
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_netmask == nullptr) continue;
        if (it->ifa_addr->sa_family != AF_INET || (it->ifa_flags & IFF_UP) == 0) continue;
        const std::uint32_t address =
            ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr);
        const std::uint32_t mask =
            ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr);
        const int prefixLength = std::popcount(mask);
        if (prefixLength >= 31) continue;
        Subnet subnet{address & mask, prefixLength, address | ~mask};
        if ((it->ifa_flags & IFF_BROADCAST) != 0) {
            // An address given without its broadcast ("ip addr add 10.0.0.1/24") reports itself
            // in the broadcast's place; the kernel still delivers the subnet's last address as
            // a broadcast, so that one stands.
            if (it->ifa_broadaddr != nullptr && it->ifa_broadaddr->sa_family == AF_INET) {
                const std::uint32_t given =
                    ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_broadaddr)->sin_addr.s_addr);
                if (subnet.Contains(given) && given != address && given != subnet.network) {
                    subnet.broadcast = given;
                }
            }
        } else if ((it->ifa_flags & IFF_LOOPBACK) == 0) {
            continue;
        }
        const bool known = std::any_of(subnets.begin(), subnets.end(), [&](const Subnet& s) {
            return s.network == subnet.network && s.prefixLength == subnet.prefixLength;
        });
        if (!known) subnets.push_back(subnet);
    }
    freeifaddrs(list);
    return subnets;
}

}  // namespace qv
