#pragma once

#include <cstdint>
#include <vector>

#include "net/NetlinkSocket.h"

namespace qv {

// How the kernel reaches an address, as far as the neighbour table is concerned.
enum class RouteKind : std::uint8_t {
    OnLink,  // on a link that resolves neighbours, with no gateway: one neighbour entry each
    Routed,  // through a gateway: only the gateway's entry, shared by all of them
    Local,   // the machine's own, loopback, or a link without neighbour resolution: no entry
};

struct Prefix {
    std::uint32_t network;  // host byte order
    int length;             // 0 to 32
};

// A stretch of addresses with the same most specific covering prefix. `cell` numbers that prefix
// (a prefix cut in two by a more specific one gives two blocks of the same cell); addresses that
// no prefix covers share the highest cell number.
struct PrefixBlock {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t cell;
};

// The blocks between the boundaries of `prefixes`, in address order, covering the whole address
// space. Bits of a network beyond its length are ignored, and repeated prefixes count once.
std::vector<PrefixBlock> BlocksOfPrefixes(std::vector<Prefix> prefixes);

// The kernel's own answer to "how is this address reached", asked over netlink and kept per
// block of addresses that the same routes cover, so a scan of a /16 asks a handful of times.
//
// The blocks come from one dump of every route of every table and the destinations of the policy
// rules: prefixes either nest or are disjoint, so two addresses whose most specific covering
// prefix is the same are covered by exactly the same routes and rules, and the kernel's lookup
// gives both the same answer. The answer itself comes from a real lookup (RTM_GETROUTE) for the
// first address of a block that a scan reaches, so policy routing, throw routes and the like
// are decided by the kernel, not re-implemented here.
//
// Every route or rule change that the kernel announces makes the blocks and answers stale; they
// are built afresh at the next lookup. A question that gets no answer, or a table that cannot be
// read, counts the address as on-link: the neighbour table's limit then holds it, which is slower
// but never loses a server.
class RouteTable {
public:
    RouteTable();

    RouteKind Classify(std::uint32_t address);  // host byte order

    // Readable when the kernel announced a change of routes or rules; -1 when notices cannot be
    // received (every lookup then counts as on-link). Call ChangesAnnounced when it is readable.
    int ChangeDescriptor() const { return changes_.ok() ? changes_.Descriptor() : -1; }
    void ChangesAnnounced();

    // How many lookups went to the kernel since the table was made: one per block reached.
    std::int64_t KernelLookups() const { return lookups_; }

private:
    enum class Answer : std::uint8_t { Unknown, OnLink, Routed, Local };

    bool Rebuild();
    RouteKind AskKernel(std::uint32_t address);
    bool LinkNeedsNoNeighbours(int interfaceIndex);

    NetlinkSocket requests_;
    NetlinkSocket changes_;
    std::vector<PrefixBlock> blocks_;
    std::vector<Answer> answers_;  // by cell
    std::size_t lastBlock_ = 0;
    bool stale_ = true;
    bool usable_ = false;
    std::int64_t lookups_ = 0;
};

}  // namespace qv
