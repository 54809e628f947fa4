#pragma once

#include "query/protocols/QueryFamily.h"

namespace qv {

// GameSpy's first query protocol: the text \status\ (or \players\) asked on the game's query port,
// answered with key\value text over one or more packets (GameSpyReply). No challenge. Its servers
// name their game by their gamename. Each game has a query port of its own (Battlefield 1942's
// 23000, Medal of Honor's 12300, Unreal Tournament's game port + 1), and the one game with a LAN
// list, Unreal Tournament, finds its servers with a beacon of its own (see the catalogue).
const QueryFamily& GameSpy();

}  // namespace qv
