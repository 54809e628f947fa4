#pragma once
// What the reply harnesses promise of a player list, whichever protocol it came in.
#include <vector>

#include "FuzzSupport.h"
#include "query/PlayerInfo.h"

namespace qv::fuzz {

// At most MaxPlayersListed players, each name clean and no longer than a name may be, and each time
// connected one a clock could give: not negative, at most a year.
inline void RequirePlayerList(const std::vector<PlayerInfo>& players) {
    Require(players.size() <= static_cast<std::size_t>(MaxPlayersListed));
    for (const PlayerInfo& player : players) {
        RequireClean(player.name);
        Require(player.name.size() <= MaxPlayerNameLength);
        Require(!player.seconds || (*player.seconds >= 0 && *player.seconds <= 366 * 24 * 3600));
    }
}

}  // namespace qv::fuzz
