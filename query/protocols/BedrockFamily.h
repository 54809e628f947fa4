#pragma once

#include "query/protocols/QueryFamily.h"

namespace qv {

// Minecraft: Bedrock Edition's servers, asked with RakNet's unconnected ping on their port, which
// is also where they accept players (BedrockPing). No challenge, and no player list: the pong
// counts the players and names none, so a players ask gets the pong and no list. Its servers name
// their game by their edition ("MCPE", "MCEE"), and the game's own LAN list pings 19132 by
// broadcast. No link joins a server: a player types its address and port into the game.
const QueryFamily& Bedrock();

}  // namespace qv
