#include "query/TargetList.h"

namespace qv {

void TargetList::Add(std::uint32_t address, std::uint16_t port, QueryProtocol protocol, int tag) {
    for (QueryTarget& t : targets_) {
        if (t.address == address && t.port == port && t.protocol == protocol) {
            t.tags.push_back(tag);
            return;
        }
    }
    targets_.push_back({address, port, protocol, {tag}});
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
