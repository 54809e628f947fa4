#include "query/LanTargets.h"

namespace qv {

LanTargets::LanTargets(const std::vector<AskedGame>& games, LanReach reach)
    : reach_(std::move(reach)),
      broadcasts_(BroadcastsOf(reach_.Subnets(), AsksAtOnePlace(games, true))) {}

}  // namespace qv
