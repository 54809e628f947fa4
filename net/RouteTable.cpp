#include "net/RouteTable.h"

#include <arpa/inet.h>
#include <linux/fib_rules.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

std::uint64_t LastOf(const Prefix& p) {
    return static_cast<std::uint64_t>(p.network) + (std::uint64_t{1} << (32 - p.length)) - 1;
}

std::uint32_t MaskOf(int length) {
    return length == 0 ? 0 : ~std::uint32_t{0} << (32 - length);
}

// A request with room for a few attributes after its fixed header.
template <typename Header>
struct Request {
    nlmsghdr message;
    Header header;
    char attributes[64];
};

template <typename Header>
void AddAddress(Request<Header>& request, unsigned short type, std::uint32_t address) {
    auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&request.message) +
                                                NLMSG_ALIGN(request.message.nlmsg_len));
    attribute->rta_type = type;
    attribute->rta_len = RTA_LENGTH(sizeof address);
    const std::uint32_t network = htonl(address);
    std::memcpy(RTA_DATA(attribute), &network, sizeof network);
    request.message.nlmsg_len =
        NLMSG_ALIGN(request.message.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
}

// Calls `each(type, data, length)` for every attribute after the fixed header of `m`.
template <typename Header, typename Each>
void ForEachAttribute(const nlmsghdr& m, Each each) {
    const auto* header = static_cast<const Header*>(NLMSG_DATA(&m));
    int length = static_cast<int>(m.nlmsg_len) - static_cast<int>(NLMSG_LENGTH(sizeof(Header)));
    for (auto* a = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(header) +
                                                   NLMSG_ALIGN(sizeof(Header)));
         RTA_OK(a, length); a = RTA_NEXT(a, length)) {
        each(a->rta_type, RTA_DATA(a), RTA_PAYLOAD(a));
    }
}

std::uint32_t AddressAttribute(const void* data, std::size_t length) {
    std::uint32_t network = 0;
    if (length >= sizeof network) std::memcpy(&network, data, sizeof network);
    return ntohl(network);
}

}  // namespace

std::vector<PrefixBlock> BlocksOfPrefixes(std::vector<Prefix> prefixes) {
    for (Prefix& p : prefixes) {
        p.length = std::clamp(p.length, 0, 32);
        p.network &= MaskOf(p.length);
    }
    // Covering prefixes before the ones they cover: by network, then shortest first.
    std::sort(prefixes.begin(), prefixes.end(), [](const Prefix& a, const Prefix& b) {
        return a.network != b.network ? a.network < b.network : a.length < b.length;
    });
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end(),
                               [](const Prefix& a, const Prefix& b) {
                                   return a.network == b.network && a.length == b.length;
                               }),
                   prefixes.end());

    const auto uncovered = static_cast<std::uint32_t>(prefixes.size());
    std::vector<PrefixBlock> blocks;
    std::vector<std::uint32_t> open;  // the prefixes covering the cursor, innermost last
    std::uint64_t cursor = 0;
    auto emit = [&](std::uint64_t last, std::uint32_t cell) {
        if (cursor > last) return;
        blocks.push_back(
            {static_cast<std::uint32_t>(cursor), static_cast<std::uint32_t>(last), cell});
        cursor = last + 1;
    };
    auto closeBefore = [&](std::uint64_t address) {
        while (!open.empty() && LastOf(prefixes[open.back()]) < address) {
            emit(LastOf(prefixes[open.back()]), open.back());
            open.pop_back();
        }
    };
    for (std::uint32_t i = 0; i < prefixes.size(); ++i) {
        const std::uint64_t start = prefixes[i].network;
        closeBefore(start);
        if (start > 0) emit(start - 1, open.empty() ? uncovered : open.back());
        open.push_back(i);
    }
    closeBefore(std::uint64_t{1} << 32);
    emit(0xFFFFFFFFu, uncovered);
    return blocks;
}

RouteTable::RouteTable() : changes_(RTMGRP_IPV4_ROUTE | RTMGRP_IPV4_RULE) {}

void RouteTable::ChangesAnnounced() {
    if (changes_.Drain()) stale_ = true;
}

bool RouteTable::Rebuild() {
    blocks_.clear();
    answers_.clear();
    lastBlock_ = 0;
    // Without change notices an answer could outlive its route unnoticed.
    if (!requests_.ok() || !changes_.ok()) return false;
    // Notices of changes made before this dump are already reflected in it.
    changes_.Drain();

    std::vector<Prefix> prefixes;
    Request<rtmsg> routes{};
    routes.message.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    routes.message.nlmsg_type = RTM_GETROUTE;
    routes.message.nlmsg_flags = NLM_F_DUMP;
    routes.header.rtm_family = AF_INET;
    // Every table: the dump is not filtered unless strict checking was asked for.
    const bool dumped = requests_.Request(&routes.message, [&](const nlmsghdr& m) {
        if (m.nlmsg_type != RTM_NEWROUTE) return;
        const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(&m));
        if (route->rtm_family != AF_INET) return;
        Prefix p{0, route->rtm_dst_len};
        ForEachAttribute<rtmsg>(m, [&](unsigned short type, const void* data, std::size_t n) {
            if (type == RTA_DST) p.network = AddressAttribute(data, n);
        });
        prefixes.push_back(p);
    });
    if (!dumped) return false;

    // Rules that choose a table by destination draw boundaries as well. A kernel without policy
    // rules answers with an error, and then there are none to draw.
    Request<fib_rule_hdr> rules{};
    rules.message.nlmsg_len = NLMSG_LENGTH(sizeof(fib_rule_hdr));
    rules.message.nlmsg_type = RTM_GETRULE;
    rules.message.nlmsg_flags = NLM_F_DUMP;
    rules.header.family = AF_INET;
    requests_.Request(&rules.message, [&](const nlmsghdr& m) {
        if (m.nlmsg_type != RTM_NEWRULE) return;
        const auto* rule = static_cast<const fib_rule_hdr*>(NLMSG_DATA(&m));
        if (rule->family != AF_INET || rule->dst_len == 0) return;
        Prefix p{0, rule->dst_len};
        ForEachAttribute<fib_rule_hdr>(m,
                                       [&](unsigned short type, const void* data, std::size_t n) {
                                           if (type == FRA_DST)
                                               p.network = AddressAttribute(data, n);
                                       });
        prefixes.push_back(p);
    });

    blocks_ = BlocksOfPrefixes(std::move(prefixes));
    std::uint32_t cells = 0;
    for (const PrefixBlock& b : blocks_) cells = std::max(cells, b.cell + 1);
    answers_.assign(cells, Answer::Unknown);
    return true;
}

RouteKind RouteTable::Classify(std::uint32_t address) {
    if (stale_) {
        usable_ = Rebuild();
        stale_ = false;
    }
    if (!usable_) return RouteKind::OnLink;
    // A scan walks its range in order, so the block of the last address nearly always holds the
    // next one as well.
    const PrefixBlock* block = &blocks_[lastBlock_];
    if (address < block->first || address > block->last) {
        const auto after =
            std::upper_bound(blocks_.begin(), blocks_.end(), address,
                             [](std::uint32_t a, const PrefixBlock& b) { return a < b.first; });
        lastBlock_ = static_cast<std::size_t>(after - blocks_.begin()) - 1;
        block = &blocks_[lastBlock_];
    }
    Answer& answer = answers_[block->cell];
    if (answer == Answer::Unknown) {
        switch (AskKernel(address)) {
            case RouteKind::OnLink:
                answer = Answer::OnLink;
                break;
            case RouteKind::Routed:
                answer = Answer::Routed;
                break;
            case RouteKind::Local:
                answer = Answer::Local;
                break;
        }
    }
    switch (answer) {
        case Answer::Routed:
            return RouteKind::Routed;
        case Answer::Local:
            return RouteKind::Local;
        default:
            return RouteKind::OnLink;
    }
}

RouteKind RouteTable::AskKernel(std::uint32_t address) {
    ++lookups_;
    Request<rtmsg> request{};
    request.message.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.message.nlmsg_type = RTM_GETROUTE;
    request.header.rtm_family = AF_INET;
    request.header.rtm_dst_len = 32;
    AddAddress(request, RTA_DST, address);

    bool answered = false;
    unsigned char type = RTN_UNSPEC;
    bool gateway = false;
    int device = 0;
    const bool ok = requests_.Request(&request.message, [&](const nlmsghdr& m) {
        if (m.nlmsg_type != RTM_NEWROUTE) return;
        answered = true;
        type = static_cast<const rtmsg*>(NLMSG_DATA(&m))->rtm_type;
        ForEachAttribute<rtmsg>(m, [&](unsigned short attribute, const void* data, std::size_t n) {
            // RTA_VIA is a gateway of another address family (an IPv6 next hop for IPv4).
            if (attribute == RTA_GATEWAY || attribute == RTA_VIA) gateway = true;
            if (attribute == RTA_OIF && n >= sizeof device)
                std::memcpy(&device, data, sizeof device);
        });
    });
    // No route, a prohibit or blackhole route, or no answer at all: the attempt fails at once or
    // the question stays open; either way counting it as on-link is the safe side.
    if (!ok || !answered) return RouteKind::OnLink;
    switch (type) {
        case RTN_LOCAL:
        case RTN_BROADCAST:
        case RTN_MULTICAST:
            return RouteKind::Local;
        case RTN_UNICAST:
            break;
        default:
            return RouteKind::OnLink;
    }
    if (gateway) return RouteKind::Routed;
    if (device > 0 && LinkNeedsNoNeighbours(device)) return RouteKind::Local;
    return RouteKind::OnLink;
}

bool RouteTable::LinkNeedsNoNeighbours(int interfaceIndex) {
    Request<ifinfomsg> request{};
    request.message.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.message.nlmsg_type = RTM_GETLINK;
    request.header.ifi_family = AF_UNSPEC;
    request.header.ifi_index = interfaceIndex;
    unsigned flags = 0;
    const bool ok = requests_.Request(&request.message, [&](const nlmsghdr& m) {
        if (m.nlmsg_type == RTM_NEWLINK)
            flags = static_cast<const ifinfomsg*>(NLMSG_DATA(&m))->ifi_flags;
    });
    // Loopback, tunnels, WireGuard, dummy links: packets leave without any neighbour lookup.
    return ok && (flags & (IFF_LOOPBACK | IFF_NOARP)) != 0;
}

}  // namespace qv
