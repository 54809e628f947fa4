#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "net/NetlinkSocket.h"

namespace qv {

// The scan's share of the kernel's neighbour table. Every attempt to an on-link address needs an
// entry of its own while the address resolves; one that nobody answers keeps it for about three
// seconds. The kernel holds at most gc_thresh3 entries (1024 by default, one table for every
// namespace); past that it drops the SYNs of new addresses, and their retransmissions find the
// table just as full, so servers late in a large empty range would go unlisted.
//
// The scan may therefore have attempts open to as many different on-link addresses as the table
// has free: gc_thresh3, less what the machine holds that the kernel cannot take back on demand,
// less a margin for the machine's own traffic in the meantime. An address's slot comes back as
// soon as its last attempt ends, which for an address that nobody answers is the moment the
// kernel reports it unreachable.
//
// The kernel tells an unanswered attempt so through an ICMP error to itself, and ICMP errors are
// rate-limited (a burst of 50, then 1000 a second): of hundreds of entries that fail together
// most attempts never hear of it, resend their SYN and pin a fresh entry for three more seconds.
// The table's own notice that an entry failed is not limited, so the attempts to that address
// are ended on that notice instead.
class NeighbourTable {
public:
    NeighbourTable();

    // The free part of a table of `limit` entries of which others hold `held`, never below a
    // floor that lets a scan go on (the kernel takes stale entries back when it must).
    static std::int64_t FreeEntries(std::int64_t limit, std::int64_t held);
    // Room kept for the machine's own traffic: an eighth of the table, at least 16 entries.
    static std::int64_t Margin(std::int64_t limit);
    static constexpr std::int64_t Floor = 16;

    // The entries of the namespace's table that the kernel cannot drop to make room: those
    // resolving or confirmed reachable (a timer holds them). Failed, stale, permanent and
    // no-resolution entries are left out. Empty when the table cannot be read.
    std::optional<std::int64_t> PinnedEntries();

    // True while the on-link addresses with attempts in flight fill the scan's share.
    bool Full() const { return static_cast<std::int64_t>(open_.size()) >= allowance_; }
    std::int64_t AddressesInFlight() const { return static_cast<std::int64_t>(open_.size()); }
    std::int64_t Allowance() const { return allowance_; }

    // Attempt `attempt` (any number that names it) to on-link `address` (host byte order)
    // started or ended.
    void AttemptStarted(std::uint32_t address, std::int64_t attempt);
    void AttemptEnded(std::uint32_t address, std::int64_t attempt);

    // Readable when the kernel announced a change of a neighbour entry; -1 without notices.
    int NoticeDescriptor() const { return notices_.ok() ? notices_.Descriptor() : -1; }
    // Reads the notices and gives the attempts in flight to addresses whose entry failed: nobody
    // answered there. Read the notices before each on-link launch as well, so that a notice read
    // later is newer than every attempt it ends.
    std::vector<std::int64_t> Unanswered();

    // Reads the table again when the last reading is older than `milliseconds`: what others hold
    // changes while a long scan runs (addresses that answered stay reachable for half a minute).
    void RefreshIfOlderThan(int milliseconds);

private:
    void Measure();

    NetlinkSocket netlink_;
    NetlinkSocket notices_;
    std::int64_t limit_;
    std::int64_t allowance_;
    // The attempts in flight per on-link address.
    std::unordered_map<std::uint32_t, std::vector<std::int64_t>> open_;
    QElapsedTimer sinceMeasure_;
};

// The neighbour table's hard limit, gc_thresh3. It is readable only from the first namespace;
// elsewhere the kernel's default stands in.
std::int64_t NeighbourTableLimit();

}  // namespace qv
