#include "query/SweepTargets.h"

#include <algorithm>

#include "scanner/IPv4Text.h"

namespace qv {
namespace {

void AddTarget(std::vector<QueryTarget>& targets, std::uint16_t port, QueryProtocol protocol,
               int tag) {
    auto same = std::find_if(targets.begin(), targets.end(), [&](const QueryTarget& t) {
        return t.port == port && t.protocol == protocol;
    });
    if (same == targets.end()) {
        targets.push_back({0, port, protocol, {tag}});
    } else if (std::find(same->tags.begin(), same->tags.end(), tag) == same->tags.end()) {
        same->tags.push_back(tag);
    }
}

void AddRange(std::vector<QueryTarget>& targets, const PortRange& ports, QueryProtocol protocol,
              int tag) {
    for (std::uint32_t p = ports.first; p <= ports.last && p != 0; ++p) {
        AddTarget(targets, static_cast<std::uint16_t>(p), protocol, tag);
    }
}

// Every subnet given asked on each port of `perPort`.
std::vector<BroadcastTarget> BroadcastsTo(const std::vector<Subnet>& subnets,
                                          const std::vector<QueryTarget>& perPort) {
    std::vector<BroadcastTarget> broadcasts;
    for (const Subnet& subnet : subnets) {
        for (const QueryTarget& t : perPort) {
            broadcasts.push_back({subnet, t.port, t.protocol, t.tags});
        }
    }
    return broadcasts;
}

bool IsBroadcastOf(const std::vector<Subnet>& subnets, std::uint32_t address) {
    return std::any_of(subnets.begin(), subnets.end(),
                       [address](const Subnet& s) { return s.broadcast == address; });
}

}  // namespace

std::vector<QueryTarget> MergedTargets(const std::vector<SweepGame>& games, bool lanPorts) {
    std::vector<QueryTarget> targets;
    for (const SweepGame& g : games) AddRange(targets, g.ports, g.protocol, g.tag);
    if (lanPorts) {
        for (const SweepGame& g : games) {
            if (g.lanPorts) AddRange(targets, *g.lanPorts, g.protocol, g.tag);
        }
    }
    return targets;
}

SweepTargets::SweepTargets(const AddressList& targets, const std::vector<SweepGame>& games,
                           SweepSurroundings surroundings)
    : addresses_(targets.DistinctAddresses()),
      games_(games),
      surroundings_(std::move(surroundings)),
      perAddress_(MergedTargets(games, false)),
      perLinkAddress_(MergedTargets(games, true)) {
    if (games_.empty()) return;
    std::vector<Subnet> reached;
    for (const Subnet& subnet : surroundings_.subnets) {
        if (addresses_.OverlapsBlock(subnet.network, subnet.prefixLength))
            reached.push_back(subnet);
    }
    surroundings_.subnets = reached;
    broadcasts_ = BroadcastsTo(reached, perLinkAddress_);
}

const std::vector<QueryTarget>& SweepTargets::TargetsAt(std::uint32_t address) const {
    static const std::vector<QueryTarget> none;
    if (!CanHoldServer(address) || IsBroadcastOf(surroundings_.subnets, address)) return none;
    if (surroundings_.onTheLink && surroundings_.onTheLink(address)) return perLinkAddress_;
    return perAddress_;
}

std::optional<QueryTarget> SweepTargets::Next() {
    if (games_.empty()) return std::nullopt;
    while (position_ <= addresses_.UBound()) {
        // Every entry of the distinct list is an address.
        const std::uint32_t address = addresses_.AddressAt(position_).value_or(0);
        if (current_ == nullptr) current_ = &TargetsAt(address);
        if (nextOfAddress_ < current_->size()) {
            QueryTarget t = (*current_)[nextOfAddress_++];
            t.address = address;
            if (nextOfAddress_ == current_->size()) {
                nextOfAddress_ = 0;
                current_ = nullptr;
                ++position_;
            }
            return t;
        }
        // An address that is never asked.
        nextOfAddress_ = 0;
        current_ = nullptr;
        ++position_;
    }
    return std::nullopt;
}

bool SweepTargets::Issued(std::uint32_t address, std::uint16_t port) const {
    const auto position = addresses_.PositionOf(address);
    if (!position || *position > position_) return false;
    const std::vector<QueryTarget>& targets = TargetsAt(address);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].port != port) continue;
        if (*position < position_ || i < nextOfAddress_) return true;
    }
    return false;
}

bool SweepTargets::Covers(std::uint32_t address) const {
    if (!CanHoldServer(address) || IsBroadcastOf(surroundings_.subnets, address)) return false;
    const bool inSubnet = std::any_of(surroundings_.subnets.begin(), surroundings_.subnets.end(),
                                      [address](const Subnet& s) { return s.Contains(address); });
    return inSubnet && addresses_.PositionOf(address).has_value();
}

LanTargets::LanTargets(const std::vector<SweepGame>& games, const std::vector<Subnet>& subnets,
                       std::function<bool(std::uint32_t)> covers)
    : broadcasts_(BroadcastsTo(subnets, MergedTargets(games, true))), covers_(std::move(covers)) {}

bool LanTargets::Covers(std::uint32_t address) const {
    return CanHoldServer(address) && covers_ && covers_(address);
}

}  // namespace qv
