#pragma once

#include "query/protocols/QueryFamily.h"

namespace qv {

// Valve's server queries, A2S_INFO and A2S_PLAYER, which the first Half-Life engine's and the
// Source engine's servers answer on their game port, and the servers of most of Steam's games on
// their query port. A reply comes whole or split over several packets (SplitReply); a server may
// first answer with a challenge, which the ask is repeated with. Its servers name their game by
// their game folder and Steam application id, and the games' own LAN lists ask the ports 27015
// to 27020 by broadcast. Steam joins a server of any of its games by address.
const QueryFamily& A2s();

}  // namespace qv
