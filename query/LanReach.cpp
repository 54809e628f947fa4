#include "query/LanReach.h"

#include <algorithm>

#include "scanner/IPv4Text.h"

namespace qv {

LanReach::LanReach(const std::vector<Subnet>& attached, const std::optional<AddressList>& range)
    : range_(range ? std::optional(range->DistinctAddresses()) : std::nullopt) {
    for (const Subnet& subnet : attached) {
        const bool reached = range_ ? range_->OverlapsBlock(subnet.network, subnet.prefixLength)
                                    : !IsLoopback(subnet.network);
        if (reached) subnets_.push_back(subnet);
    }
}

bool LanReach::IsNoHostAddress(std::uint32_t address) const {
    return std::any_of(subnets_.begin(), subnets_.end(), [address](const Subnet& s) {
        return s.broadcast == address || (s.prefixLength <= 30 && s.network == address);
    });
}

bool LanReach::TakesAnswerFrom(std::uint32_t address) const {
    if (!CanHoldServer(address) || IsNoHostAddress(address)) return false;
    const bool inSubnet = std::any_of(subnets_.begin(), subnets_.end(),
                                      [address](const Subnet& s) { return s.Contains(address); });
    return inSubnet && (!range_ || range_->PositionOf(address).has_value());
}

}  // namespace qv
