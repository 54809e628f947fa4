#pragma once

#include "query/protocols/QueryFamily.h"

namespace qv {

// GameSpy's first query protocol: the text \status\ (or \players\) asked on the game's query port,
// answered with key\value text over one or more packets (GameSpyReply). No challenge. Its servers
// name their game by their gamename.
const QueryFamily& GameSpy();

}  // namespace qv
