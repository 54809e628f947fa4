#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "query/TargetSource.h"
#include "scanner/AddressList.h"

namespace qv {

// One game a sweep asks: its query's protocol and ports, and the ports the games' own LAN lists
// ask besides them on a directly attached link.
struct SweepGame {
    int tag = 0;
    PortRange ports;
    QueryProtocol protocol = QueryProtocol::Source;
    std::optional<PortRange> lanPorts;
};

// What the machine knows of the way to the sweep's addresses.
struct SweepSurroundings {
    // The attached subnets a broadcast reaches.
    std::vector<Subnet> subnets;
    // True for an address on a directly attached link (the LAN), where the LAN ports are asked
    // too; empty for a sweep that asks every address on its games' own ports alone.
    std::function<bool(std::uint32_t)> onTheLink;
};

// The queries of each game asked on the same port in the same protocol, merged into one target
// per port; with `lanPorts`, the games' LAN ports as well.
std::vector<QueryTarget> MergedTargets(const std::vector<SweepGame>& games, bool lanPorts);

// Every address of a target list, each asked for every game given, in the list's own order: the
// range of the octet boxes, or the addresses a Quick refresh went over. Games that are asked on
// the same port in the same protocol share one query per address.
//
// Where the list reaches an attached subnet, the games are first asked by broadcast there, on
// their ports and their LAN ports, and answers are taken from any address of the list inside
// it: a LAN's servers are listed within moments, however large the range. The sweep then asks
// the addresses one by one all the same, since a server bound to one address never hears a
// broadcast; on the link it asks the LAN ports too. Addresses no server can be reached at, and
// the subnets' broadcast addresses themselves, are never asked.
class SweepTargets : public TargetSource {
public:
    SweepTargets(const AddressList& targets, const std::vector<SweepGame>& games,
                 SweepSurroundings surroundings = {});

    std::int64_t AddressCount() const { return games_.empty() ? 0 : addresses_.UBound(); }
    // Addresses whose queries have all been taken.
    std::int64_t AddressesDone() const { return position_ - 1; }

    std::optional<QueryTarget> Next() override;
    bool Issued(std::uint32_t address, std::uint16_t port) const override;
    std::vector<BroadcastTarget> Broadcasts() const override { return broadcasts_; }
    bool Covers(std::uint32_t address) const override;

private:
    // The targets asked at `address`, or none for an address that is never asked.
    const std::vector<QueryTarget>& TargetsAt(std::uint32_t address) const;

    AddressList addresses_;
    std::vector<SweepGame> games_;
    SweepSurroundings surroundings_;
    std::vector<BroadcastTarget> broadcasts_;
    // The targets of one address, games on the same port and protocol merged: elsewhere, and on
    // the link (with the LAN ports).
    std::vector<QueryTarget> perAddress_;
    std::vector<QueryTarget> perLinkAddress_;
    Position position_ = 1;          // of the address being handed out
    std::size_t nextOfAddress_ = 0;  // index into the current address's targets
    const std::vector<QueryTarget>* current_ = nullptr;
};

// The broadcasts of a LAN search alone, with no address asked one by one: each game asked on its
// ports and LAN ports in every subnet given, answers taken from any address `covers` accepts.
class LanTargets : public TargetSource {
public:
    LanTargets(const std::vector<SweepGame>& games, const std::vector<Subnet>& subnets,
               std::function<bool(std::uint32_t)> covers);

    std::optional<QueryTarget> Next() override { return std::nullopt; }
    bool Issued(std::uint32_t, std::uint16_t) const override { return false; }
    std::vector<BroadcastTarget> Broadcasts() const override { return broadcasts_; }
    bool Covers(std::uint32_t address) const override;

private:
    std::vector<BroadcastTarget> broadcasts_;
    std::function<bool(std::uint32_t)> covers_;
};

}  // namespace qv
