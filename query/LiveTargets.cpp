#include "query/LiveTargets.h"

namespace qv {

LiveTargets::LiveTargets(std::unique_ptr<TargetList> listed, const std::vector<AskedGame>& games,
                         LanReach reach)
    : listed_(std::move(listed)), lan_(games, std::move(reach)) {}

}  // namespace qv
