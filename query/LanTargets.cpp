#include "query/LanTargets.h"

namespace qv {

LanTargets::LanTargets(const std::vector<AskedGame>& games, LanReach reach)
    : reach_(std::move(reach)),
      broadcasts_(BroadcastsOf(reach_.Subnets(), AsksAtOnePlace(games, true))),
      listens_(ListensOf(reach_.Subnets(), games)) {}

}  // namespace qv
