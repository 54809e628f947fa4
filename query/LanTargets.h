#pragma once

#include <vector>

#include "query/AskedGames.h"
#include "query/LanReach.h"
#include "query/TargetSource.h"

namespace qv {

// The broadcasts of a LAN search alone, with no address asked one by one: each game asked on its
// ports and LAN ports in every subnet the search reaches, answers taken from any address there;
// and for a game whose servers announce themselves, a listen for their announcements there.
class LanTargets : public TargetSource {
public:
    LanTargets(const std::vector<AskedGame>& games, LanReach reach);

    std::optional<QueryTarget> Next() override { return std::nullopt; }
    bool Issued(std::uint32_t, std::uint16_t) const override { return false; }
    std::vector<BroadcastTarget> Broadcasts() const override { return broadcasts_; }
    std::vector<ListenTarget> Listens() const override { return listens_; }
    bool Covers(std::uint32_t address) const override { return reach_.TakesAnswerFrom(address); }

private:
    LanReach reach_;
    std::vector<BroadcastTarget> broadcasts_;
    std::vector<ListenTarget> listens_;
};

}  // namespace qv
