#include "query/SweepTargets.h"

#include <algorithm>

namespace qv {

SweepTargets::SweepTargets(const AddressList& targets, const std::vector<Game>& games)
    : addresses_(targets.DistinctAddresses()) {
    for (const Game& g : games) {
        auto same = std::find_if(
            perAddress_.begin(), perAddress_.end(),
            [&g](const QueryTarget& t) { return t.port == g.port && t.protocol == g.protocol; });
        if (same != perAddress_.end()) {
            same->tags.push_back(g.tag);
        } else {
            perAddress_.push_back({0, g.port, g.protocol, {g.tag}});
        }
    }
}

std::optional<QueryTarget> SweepTargets::Next() {
    if (perAddress_.empty() || position_ > addresses_.UBound()) return std::nullopt;
    QueryTarget t = perAddress_[nextOfAddress_];
    // Every entry of the distinct list is an address.
    t.address = addresses_.AddressAt(position_).value_or(0);
    if (++nextOfAddress_ == perAddress_.size()) {
        nextOfAddress_ = 0;
        ++position_;
    }
    return t;
}

bool SweepTargets::Issued(std::uint32_t address, std::uint16_t port) const {
    const auto position = addresses_.PositionOf(address);
    if (!position || *position > position_) return false;
    for (std::size_t i = 0; i < perAddress_.size(); ++i) {
        if (perAddress_[i].port != port) continue;
        if (*position < position_ || i < nextOfAddress_) return true;
    }
    return false;
}

}  // namespace qv
