#pragma once

#include <map>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "query/TargetSource.h"

namespace qv {

// A fixed list of servers: the rows a scan found.
class TargetList : public TargetSource {
public:
    // Adds row `row` to the ask of address:port in `family` for `kind`, making one if there is
    // none yet.
    void Add(std::uint32_t address, std::uint16_t port, const QueryFamily& family, int row,
             QueryKind kind = QueryKind::Info);

    std::optional<QueryTarget> Next() override;
    bool Issued(std::uint32_t address, std::uint16_t port) const override;

private:
    std::vector<QueryTarget> targets_;
    // Where each address, port, family and kind stands in targets_.
    std::map<std::tuple<std::uint64_t, const QueryFamily*, QueryKind>, std::size_t> index_;
    std::size_t next_ = 0;
    std::unordered_set<std::uint64_t> issued_;
};

}  // namespace qv
