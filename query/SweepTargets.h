#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "query/AskedGames.h"
#include "query/LanReach.h"
#include "query/TargetSource.h"
#include "scanner/AddressList.h"

namespace qv {

// What the machine knows of the way to the sweep's addresses.
struct SweepSurroundings {
    // The subnets attached to the machine's interfaces that a broadcast reaches.
    std::vector<Subnet> attached{};
    // True for an address on a directly attached link (the LAN), where the LAN ports are asked
    // too; empty for a sweep that asks every address on its games' own ports alone.
    std::function<bool(std::uint32_t)> onTheLink{};
};

// Every address of a target list, each asked for every game given, in the list's own order: the
// range of the octet boxes, or the addresses a Quick refresh went over. Games that are asked on
// the same port in the same family share one query per address.
//
// Where the list reaches an attached subnet, the games are first asked by broadcast there, on
// their ports and their LAN ports, and answers are taken from any address of the list inside
// it: a LAN's servers are listed within moments, however large the range. The sweep then asks
// the addresses one by one all the same, since a server bound to one address never hears a
// broadcast; on the link it asks the LAN ports too. Addresses no server can be reached at, and
// the subnets' broadcast addresses themselves, are never asked.
class SweepTargets : public TargetSource {
public:
    SweepTargets(const AddressList& targets, const std::vector<AskedGame>& games,
                 SweepSurroundings surroundings = {});

    std::int64_t AddressCount() const { return games_.empty() ? 0 : addresses_.UBound(); }
    // Addresses whose queries have all been taken.
    std::int64_t AddressesDone() const { return position_ - 1; }

    std::optional<QueryTarget> Next() override;
    bool Issued(std::uint32_t address, std::uint16_t port) const override;
    std::vector<BroadcastTarget> Broadcasts() const override { return broadcasts_; }
    std::vector<ListenTarget> Listens() const override { return listens_; }
    bool Covers(std::uint32_t address) const override { return reach_.TakesAnswerFrom(address); }
    bool AsksEveryCoveredAddress() const override { return asksEveryBroadcastPort_; }

private:
    // The targets asked at `address`, or none for an address that is never asked.
    const std::vector<QueryTarget>& TargetsAt(std::uint32_t address) const;

    AddressList addresses_;
    std::vector<AskedGame> games_;
    std::function<bool(std::uint32_t)> onTheLink_;
    LanReach reach_;
    std::vector<BroadcastTarget> broadcasts_;
    std::vector<ListenTarget> listens_;
    // The targets of one address, games on the same port and family merged: elsewhere, and on
    // the link (with the LAN ports).
    std::vector<QueryTarget> perAddress_;
    std::vector<QueryTarget> perLinkAddress_;
    // Whether every address a broadcast's answer is taken from is also asked on each port the
    // broadcasts went to.
    bool asksEveryBroadcastPort_ = true;
    Position position_ = 1;          // of the address being handed out
    std::size_t nextOfAddress_ = 0;  // index into the current address's targets
    const std::vector<QueryTarget>* current_ = nullptr;
};

}  // namespace qv
