#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "net/NetlinkSocket.h"

namespace qv {

// The share of the kernel's neighbour table that the scan's probes and the status queries' asks
// may hold. Every attempt to an on-link address needs an entry of its own while the address
// resolves; one that nobody answers keeps it for about three seconds. The kernel holds at most
// gc_thresh3 entries (1024 by default, one table for every namespace); past that it drops the
// packets of new addresses, and their retransmissions find the table just as full, so servers
// late in a large empty range would go unlisted.
//
// Probes and asks together may therefore be open to as many different on-link addresses as the
// table has free: gc_thresh3, less what the machine holds that the kernel cannot take back on
// demand, less a margin for the machine's own traffic in the meantime. An address's slot comes back
// as soon as its last attempt ends, which for an address that nobody answers is the moment the
// kernel reports it unreachable.
//
// The kernel tells an unanswered attempt so through an ICMP error to itself, and ICMP errors are
// rate-limited (a burst of 50, then 1000 a second): of hundreds of entries that fail together
// most attempts never hear of it, resend their SYN and pin a fresh entry for three more seconds.
// The table's own notice that an entry failed is not limited, so the attempts to that address
// are ended on that notice instead.
class NeighbourTable {
public:
    // Whatever holds room in the table for its attempts or asks: the TCP probe set, the status
    // queries' socket. Told when nobody answered at an on-link address it holds.
    class Holder {
    public:
        virtual ~Holder() = default;
        virtual void NobodyAnswered(std::uint32_t address) = 0;
    };

    // The table of the calling thread's network namespace, shared by every holder there, so that
    // a scan and a sweep running together keep to one share. Made when first asked for, and gone
    // with its last user.
    static std::shared_ptr<NeighbourTable> Shared();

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

    // True while the on-link addresses held fill the share.
    bool Full() const { return static_cast<std::int64_t>(held_.size()) >= allowance_; }
    bool Holds(std::uint32_t address) const { return held_.count(address) != 0; }
    std::int64_t AddressesInFlight() const { return static_cast<std::int64_t>(held_.size()); }
    std::int64_t Allowance() const { return allowance_; }

    // `holder` starts or ends one attempt to on-link `address` (host byte order). The notices are
    // read before an address is held, so that a notice read later is newer than the attempt.
    void Hold(std::uint32_t address, Holder* holder);
    void Release(std::uint32_t address, Holder* holder);
    // True once the kernel announced that the entry of a held address resolved (it reached a
    // state with a link-layer address) since the address was first held.
    bool Resolved(std::uint32_t address) const;

    // Readable when the kernel announced a change of a neighbour entry; -1 without notices.
    int NoticeDescriptor() const { return notices_.ok() ? notices_.Descriptor() : -1; }
    // Reads the notices: each holder of an address whose entry failed is told that nobody
    // answered there (after the reading, so it may release what it holds).
    void ReadNotices();

    // Reads the table again when the last reading is older than `milliseconds`: what others hold
    // changes while a long scan runs (addresses that answered stay reachable for half a minute).
    void RefreshIfOlderThan(int milliseconds);

private:
    struct Held {
        // How many attempts each holder has open to the address.
        std::vector<std::pair<Holder*, int>> holders;
        bool resolved = false;
    };

    void Measure();

    NetlinkSocket netlink_;
    NetlinkSocket notices_;
    std::int64_t limit_;
    std::int64_t allowance_;
    std::unordered_map<std::uint32_t, Held> held_;
    QElapsedTimer sinceMeasure_;
};

// How long the kernel tries to resolve an on-link address before it gives up on it: the
// solicitations it sends times the wait after each (3 x 1 s unless configured otherwise).
int NeighbourResolutionMilliseconds();

// The neighbour table's hard limit, gc_thresh3. It is readable only from the first namespace;
// elsewhere the kernel's default stands in.
std::int64_t NeighbourTableLimit();

}  // namespace qv
