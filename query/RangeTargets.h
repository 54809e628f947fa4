#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "query/TargetSource.h"

namespace qv {

// Every address of a range, each asked for every game given: octet o runs from from[o] to to[o],
// the last octet fastest, like the scan's own address list. Bounds beyond 255 are no addresses
// and are left out.
class RangeTargets : public TargetSource {
public:
    struct Game {
        int tag;
        std::uint16_t port;
        QueryProtocol protocol;
    };

    RangeTargets(const std::array<std::int64_t, 4>& from, const std::array<std::int64_t, 4>& to,
                 const std::vector<Game>& games);

    std::int64_t AddressCount() const { return count_; }
    // Addresses whose queries have all been taken.
    std::int64_t AddressesDone() const;

    std::optional<QueryTarget> Next() override;
    bool Issued(std::uint32_t address, std::uint16_t port) const override;

private:
    std::uint32_t AddressAt(std::int64_t position) const;
    std::optional<std::int64_t> PositionOf(std::uint32_t address) const;

    std::array<std::uint32_t, 4> from_{};
    std::array<std::uint32_t, 4> size_{};
    std::int64_t count_ = 0;
    // The targets of one address, games on the same port and protocol merged.
    std::vector<QueryTarget> perAddress_;
    std::int64_t position_ = 0;      // of the address being handed out, from 0
    std::size_t nextOfAddress_ = 0;  // index into perAddress_
};

}  // namespace qv
