#include "net/NeighbourTable.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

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
    // The scan's own addresses in flight are among the pinned entries.
    allowance_ = FreeEntries(limit_, *pinned - AddressesInFlight());
}

void NeighbourTable::RefreshIfOlderThan(int milliseconds) {
    if (!sinceMeasure_.isValid() || sinceMeasure_.elapsed() >= milliseconds) Measure();
}

void NeighbourTable::AttemptStarted(std::uint32_t address, std::int64_t attempt) {
    if (open_.empty()) RefreshIfOlderThan(IdleMilliseconds);
    open_[address].push_back(attempt);
}

void NeighbourTable::AttemptEnded(std::uint32_t address, std::int64_t attempt) {
    const auto open = open_.find(address);
    if (open == open_.end()) return;
    std::vector<std::int64_t>& attempts = open->second;
    attempts.erase(std::remove(attempts.begin(), attempts.end(), attempt), attempts.end());
    if (attempts.empty()) open_.erase(open);
}

std::vector<std::int64_t> NeighbourTable::Unanswered() {
    std::vector<std::int64_t> unanswered;
    notices_.Drain([&](const nlmsghdr& m) {
        if (m.nlmsg_type != RTM_NEWNEIGH) return;
        const auto* entry = static_cast<const ndmsg*>(NLMSG_DATA(&m));
        if (entry->ndm_family != AF_INET || entry->ndm_state != NUD_FAILED) return;
        int length = static_cast<int>(m.nlmsg_len) - static_cast<int>(NLMSG_LENGTH(sizeof(ndmsg)));
        for (auto* a = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(entry) +
                                                       NLMSG_ALIGN(sizeof(ndmsg)));
             RTA_OK(a, length); a = RTA_NEXT(a, length)) {
            if (a->rta_type != NDA_DST || RTA_PAYLOAD(a) != sizeof(std::uint32_t)) continue;
            std::uint32_t network = 0;
            std::memcpy(&network, RTA_DATA(a), sizeof network);
            const auto open = open_.find(ntohl(network));
            if (open != open_.end())
                unanswered.insert(unanswered.end(), open->second.begin(), open->second.end());
        }
    });
    return unanswered;
}

}  // namespace qv
