#include "query/RangeTargets.h"

#include <algorithm>

namespace qv {

RangeTargets::RangeTargets(const std::array<std::int64_t, 4>& from,
                           const std::array<std::int64_t, 4>& to, const std::vector<Game>& games) {
    std::int64_t count = games.empty() ? 0 : 1;
    for (int o = 0; o < 4; ++o) {
        const std::int64_t low = std::max<std::int64_t>(from[o], 0);
        const std::int64_t high = std::min<std::int64_t>(to[o], 255);
        if (low > high) {
            count = 0;
            break;
        }
        from_[o] = static_cast<std::uint32_t>(low);
        size_[o] = static_cast<std::uint32_t>(high - low + 1);
        count *= size_[o];
    }
    count_ = count;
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

std::uint32_t RangeTargets::AddressAt(std::int64_t position) const {
    std::uint32_t address = 0;
    std::int64_t rest = position;
    std::array<std::uint32_t, 4> octet{};
    for (int o = 3; o >= 0; --o) {
        octet[o] = from_[o] + static_cast<std::uint32_t>(rest % size_[o]);
        rest /= size_[o];
    }
    for (int o = 0; o < 4; ++o) address = (address << 8) | octet[o];
    return address;
}

std::optional<std::int64_t> RangeTargets::PositionOf(std::uint32_t address) const {
    std::int64_t position = 0;
    for (int o = 0; o < 4; ++o) {
        const std::uint32_t octet = (address >> (8 * (3 - o))) & 0xFF;
        if (octet < from_[o] || octet >= from_[o] + size_[o]) return std::nullopt;
        position = position * size_[o] + (octet - from_[o]);
    }
    return position;
}

std::int64_t RangeTargets::AddressesDone() const {
    return position_;
}

std::optional<QueryTarget> RangeTargets::Next() {
    if (position_ >= count_) return std::nullopt;
    QueryTarget t = perAddress_[nextOfAddress_];
    t.address = AddressAt(position_);
    if (++nextOfAddress_ == perAddress_.size()) {
        nextOfAddress_ = 0;
        ++position_;
    }
    return t;
}

bool RangeTargets::Issued(std::uint32_t address, std::uint16_t port) const {
    const auto position = PositionOf(address);
    if (!position || *position > position_) return false;
    for (std::size_t i = 0; i < perAddress_.size(); ++i) {
        if (perAddress_[i].port != port) continue;
        if (*position < position_ || i < nextOfAddress_) return true;
    }
    return false;
}

}  // namespace qv
