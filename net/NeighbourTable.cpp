#include "net/NeighbourTable.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace qv {
namespace {

// The kernel's default gc_thresh3.
constexpr std::int64_t DefaultLimit = 1024;

// A scan that starts after this long without on-link attempts reads the table afresh.
constexpr int IdleMilliseconds = 1000;

// States in which an entry holds a timer and so a reference of its own: the kernel's forced
// garbage collection cannot drop it to make room. A failed entry can be dropped at once, and a
// stale one as soon as it is five seconds old.
constexpr unsigned PinnedStates = NUD_INCOMPLETE | NUD_REACHABLE | NUD_DELAY | NUD_PROBE;

// States with a link-layer address: the address resolved (the kernel's own NUD_VALID).
constexpr unsigned ResolvedStates =
    NUD_PERMANENT | NUD_NOARP | NUD_REACHABLE | NUD_PROBE | NUD_STALE | NUD_DELAY;

// Room for the notices of a whole table's entries failing at once (about 80 bytes each). A queue
// that overflows anyway loses notices: those attempts then end at the time-out instead.
constexpr int NoticeQueueBytes = 1 << 20;

}  // namespace

std::int64_t NeighbourTableLimit() {
    std::int64_t entries = DefaultLimit;
    if (std::FILE* f = std::fopen("/proc/sys/net/ipv4/neigh/default/gc_thresh3", "r")) {
        long long value = 0;
        if (std::fscanf(f, "%lld", &value) == 1 && value > 0) entries = value;
        std::fclose(f);
    }
    return entries;
}

std::int64_t NeighbourTable::Margin(std::int64_t limit) {
    return std::max<std::int64_t>(16, limit / 8);
}

std::int64_t NeighbourTable::FreeEntries(std::int64_t limit, std::int64_t held) {
    return std::max(Floor, limit - std::max<std::int64_t>(0, held) - Margin(limit));
}

std::shared_ptr<NeighbourTable> NeighbourTable::Shared() {
    // One table per network namespace: a holder made inside another namespace (as the tests'
    // scans are) must count against that namespace's table, not this one's.
    static std::map<ino_t, std::weak_ptr<NeighbourTable>> tables;
    struct stat ns {};
    const ino_t key = ::stat("/proc/thread-self/ns/net", &ns) == 0 ? ns.st_ino : 0;
    std::weak_ptr<NeighbourTable>& slot = tables[key];
    std::shared_ptr<NeighbourTable> table = slot.lock();
    if (!table) {
        table = std::make_shared<NeighbourTable>();
        slot = table;
    }
    return table;
}

NeighbourTable::NeighbourTable()
    : notices_(RTMGRP_NEIGH, NoticeQueueBytes),
      limit_(NeighbourTableLimit()),
      allowance_(FreeEntries(limit_, 0)) {}

std::optional<std::int64_t> NeighbourTable::PinnedEntries() {
    struct {
        nlmsghdr message;
        ndmsg header;
    } request{};
    request.message.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg));
    request.message.nlmsg_type = RTM_GETNEIGH;
    request.message.nlmsg_flags = NLM_F_DUMP;
    request.header.ndm_family = AF_INET;
    std::int64_t pinned = 0;
    const bool ok = netlink_.Request(&request.message, [&](const nlmsghdr& m) {
        if (m.nlmsg_type != RTM_NEWNEIGH) return;
        const auto* entry = static_cast<const ndmsg*>(NLMSG_DATA(&m));
        // Entries learnt from outside the kernel are exempt from its limit.
        if (entry->ndm_family != AF_INET || (entry->ndm_flags & NTF_EXT_LEARNED) != 0) return;
        if ((entry->ndm_state & PinnedStates) != 0) ++pinned;
    });
    if (!ok) return std::nullopt;
    return pinned;
}

void NeighbourTable::Measure() {
    sinceMeasure_.start();
    const std::optional<std::int64_t> pinned = PinnedEntries();
    if (!pinned) {
        // Nothing known of what others hold: half the table, the other half left to them.
        allowance_ = std::max(Floor, limit_ / 2);
        return;
    }
    // The addresses held here are among the pinned entries.
    allowance_ = FreeEntries(limit_, *pinned - AddressesInFlight());
}

void NeighbourTable::RefreshIfOlderThan(int milliseconds) {
    if (!sinceMeasure_.isValid() || sinceMeasure_.elapsed() >= milliseconds) Measure();
}

void NeighbourTable::Hold(std::uint32_t address, Holder* holder) {
    if (held_.empty()) RefreshIfOlderThan(IdleMilliseconds);
    ReadNotices();
    std::vector<std::pair<Holder*, int>>& holders = held_[address].holders;
    for (auto& [who, count] : holders) {
        if (who == holder) {
            ++count;
            return;
        }
    }
    holders.push_back({holder, 1});
}

void NeighbourTable::Release(std::uint32_t address, Holder* holder) {
    const auto held = held_.find(address);
    if (held == held_.end()) return;
    std::vector<std::pair<Holder*, int>>& holders = held->second.holders;
    for (auto it = holders.begin(); it != holders.end(); ++it) {
        if (it->first != holder) continue;
        if (--it->second == 0) holders.erase(it);
        break;
    }
    if (holders.empty()) held_.erase(held);
}

bool NeighbourTable::Resolved(std::uint32_t address) const {
    const auto held = held_.find(address);
    return held != held_.end() && held->second.resolved;
}

void NeighbourTable::ReadNotices() {
    std::vector<std::pair<std::uint32_t, Holder*>> unanswered;
    notices_.Drain([&](const nlmsghdr& m) {
        if (m.nlmsg_type != RTM_NEWNEIGH) return;
        const auto* entry = static_cast<const ndmsg*>(NLMSG_DATA(&m));
        if (entry->ndm_family != AF_INET) return;
        int length = static_cast<int>(m.nlmsg_len) - static_cast<int>(NLMSG_LENGTH(sizeof(ndmsg)));
        for (auto* a = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(entry) +
                                                       NLMSG_ALIGN(sizeof(ndmsg)));
             RTA_OK(a, length); a = RTA_NEXT(a, length)) {
            if (a->rta_type != NDA_DST || RTA_PAYLOAD(a) != sizeof(std::uint32_t)) continue;
            std::uint32_t network = 0;
            std::memcpy(&network, RTA_DATA(a), sizeof network);
            const std::uint32_t address = ntohl(network);
            const auto held = held_.find(address);
            if (held == held_.end()) continue;
            if (entry->ndm_state == NUD_FAILED) {
                for (const auto& [holder, count] : held->second.holders)
                    unanswered.push_back({address, holder});
            } else if ((entry->ndm_state & ResolvedStates) != 0) {
                held->second.resolved = true;
            }
        }
    });
    // Told only now: a holder releases what it held, which changes the table being read.
    for (const auto& [address, holder] : unanswered) {
        if (Holds(address)) holder->NobodyAnswered(address);
    }
}

int NeighbourResolutionMilliseconds() {
    auto read = [](const char* name, long long fallback) {
        const std::string path = std::string("/proc/sys/net/ipv4/neigh/default/") + name;
        long long value = fallback;
        if (std::FILE* f = std::fopen(path.c_str(), "r")) {
            if (std::fscanf(f, "%lld", &value) != 1 || value < 0) value = fallback;
            std::fclose(f);
        }
        return value;
    };
    const long long solicitations = read("mcast_solicit", 3) + read("app_solicit", 0);
    const long long wait = read("retrans_time_ms", 1000);
    return static_cast<int>(std::clamp<long long>(solicitations * wait, 0, 60000));
}

}  // namespace qv
