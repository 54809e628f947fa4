#pragma once

#include "query/protocols/QueryFamily.h"

namespace qv {

// Unreal Engine 2's own status query, asked on the game port + 1 (UnrealReply): the info for a
// status ask, the players for a players ask. No challenge. The player list may come in several
// packets with no mark of the last, so it is taken once no more have come for a moment. Its
// servers name their game by their game type; their LAN list's own datagram is native code no
// source describes, so a LAN search broadcasts the info query to the games' query ports. No
// standard link joins them.
const QueryFamily& Unreal();

}  // namespace qv
