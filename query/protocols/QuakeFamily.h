#pragma once

#include "query/protocols/QueryFamily.h"

namespace qv {

// The Quake III engine's status query, getstatus, asked on the game port of Quake III Arena and
// the games built on its engine (QuakeReply). One datagram answers it, with the players listed,
// so a players ask is the same query. Its servers name their game by gamename and version text;
// each game's own LAN list asks a block of ports from its game port (see the catalogue). No
// standard link joins them.
const QueryFamily& Quake();

}  // namespace qv
