#include "query/TargetList.h"

namespace qv {

void TargetList::Add(std::uint32_t address, std::uint16_t port, QueryProtocol protocol, int tag,
                     QueryKind kind) {
    const std::uint64_t key = EndpointKey(address, port) |
                              (static_cast<std::uint64_t>(protocol) << 48) |
                              (static_cast<std::uint64_t>(kind) << 56);
    const auto [at, added] = index_.emplace(key, targets_.size());
    if (!added) {
        targets_[at->second].tags.push_back(tag);
        return;
    }
    targets_.push_back({address, port, protocol, {tag}, kind});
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
