#pragma once

#include <cstdint>
#include <vector>

#include "query/TargetSource.h"
#include "scanner/AddressList.h"

namespace qv {

// Every address of a target list, each asked for every game given, in the list's own order: the
// range of the octet boxes, or the addresses a Quick refresh went over. Games that are asked on
// the same port in the same protocol share one query per address.
class SweepTargets : public TargetSource {
public:
    struct Game {
        int tag;
        std::uint16_t port;
        QueryProtocol protocol;
    };

    SweepTargets(const AddressList& targets, const std::vector<Game>& games);

    std::int64_t AddressCount() const { return perAddress_.empty() ? 0 : addresses_.UBound(); }
    // Addresses whose queries have all been taken.
    std::int64_t AddressesDone() const { return position_ - 1; }

    std::optional<QueryTarget> Next() override;
    bool Issued(std::uint32_t address, std::uint16_t port) const override;

private:
    AddressList addresses_;
    // The targets of one address, games on the same port and protocol merged.
    std::vector<QueryTarget> perAddress_;
    Position position_ = 1;          // of the address being handed out
    std::size_t nextOfAddress_ = 0;  // index into perAddress_
};

}  // namespace qv
