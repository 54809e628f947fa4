#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "query/TargetSource.h"

namespace qv {

// A fixed list of servers: the rows a scan found.
class TargetList : public TargetSource {
public:
    // Adds `tag` to the target at address:port in `protocol` asking for `kind`, making one if
    // there is none yet.
    void Add(std::uint32_t address, std::uint16_t port, QueryProtocol protocol, int tag,
             QueryKind kind = QueryKind::Info);

    std::optional<QueryTarget> Next() override;
    bool Issued(std::uint32_t address, std::uint16_t port) const override;

private:
    std::vector<QueryTarget> targets_;
    // Where each address, port, protocol and kind stands in targets_.
    std::unordered_map<std::uint64_t, std::size_t> index_;
    std::size_t next_ = 0;
    std::unordered_set<std::uint64_t> issued_;
};

}  // namespace qv
