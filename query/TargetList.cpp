#include "query/TargetList.h"

namespace qv {

void TargetList::Add(std::uint32_t address, std::uint16_t port, const QueryFamily& family, int row,
                     QueryKind kind) {
    const auto [at, added] =
        index_.emplace(std::tuple(EndpointKey(address, port), &family, kind), targets_.size());
    if (!added) {
        targets_[at->second].listed.rows.push_back(row);
        return;
    }
    targets_.push_back(
        {.address = address, .port = port, .family = &family, .kind = kind, .listed = {{row}}});
}

std::optional<QueryTarget> TargetList::Next() {
    if (next_ >= targets_.size()) return std::nullopt;
    const QueryTarget& t = targets_[next_++];
    issued_.insert(EndpointKey(t.address, t.port));
    return t;
}

bool TargetList::Issued(std::uint32_t address, std::uint16_t port) const {
    return issued_.count(EndpointKey(address, port)) != 0;
}

}  // namespace qv
