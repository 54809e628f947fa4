#pragma once

#include <memory>
#include <vector>

#include "query/AskedGames.h"
#include "query/LanReach.h"
#include "query/LanTargets.h"
#include "query/TargetList.h"
#include "query/TargetSource.h"

namespace qv {

// One round of a list kept current: the servers of the rows that answered before, asked again
// one by one as a TargetList asks them, and the games' queries broadcast once more in the subnets
// the LAN reaches, so that a server that has come up since answers too. A listed server is asked
// on its own even when it answered the broadcast already: a broadcast's answer fills only the rows
// of the games it looked for, and a listed row of another game waits for its own.
class LiveTargets : public TargetSource {
public:
    LiveTargets(std::unique_ptr<TargetList> listed, const std::vector<AskedGame>& games,
                LanReach reach);

    std::optional<QueryTarget> Next() override { return listed_->Next(); }
    bool Issued(std::uint32_t address, std::uint16_t port) const override {
        return listed_->Issued(address, port);
    }
    std::vector<BroadcastTarget> Broadcasts() const override { return lan_.Broadcasts(); }
    std::vector<ListenTarget> Listens() const override { return lan_.Listens(); }
    bool Covers(std::uint32_t address) const override { return lan_.Covers(address); }

private:
    std::unique_ptr<TargetList> listed_;
    LanTargets lan_;
};

}  // namespace qv
