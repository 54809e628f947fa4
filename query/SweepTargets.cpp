#include "query/SweepTargets.h"

#include "scanner/IPv4Text.h"

namespace qv {

SweepTargets::SweepTargets(const AddressList& targets, const std::vector<AskedGame>& games,
                           SweepSurroundings surroundings)
    : addresses_(targets.DistinctAddresses()),
      games_(games),
      onTheLink_(std::move(surroundings.onTheLink)),
      reach_(surroundings.attached, targets),
      perAddress_(AsksAtOnePlace(games, false)),
      perLinkAddress_(AsksAtOnePlace(games, true)) {
    if (games_.empty()) return;
    broadcasts_ = BroadcastsOf(reach_.Subnets(), perLinkAddress_);
    listens_ = ListensOf(reach_.Subnets(), games);
    // Loopback is no link: its addresses are asked on the games' own ports alone, so a broadcast
    // there may hear from a place the sweep never asks on that port.
    for (const Subnet& subnet : reach_.Subnets()) {
        if (IsLoopback(subnet.network) && perAddress_.size() != perLinkAddress_.size()) {
            asksEveryBroadcastPort_ = false;
        }
    }
}

const std::vector<QueryTarget>& SweepTargets::TargetsAt(std::uint32_t address) const {
    static const std::vector<QueryTarget> none;
    if (!CanHoldServer(address) || reach_.IsNoHostAddress(address)) return none;
    if (onTheLink_ && onTheLink_(address)) return perLinkAddress_;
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

}  // namespace qv
