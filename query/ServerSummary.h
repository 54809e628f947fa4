#pragma once

#include <QString>
#include <vector>

#include "query/ServerInfo.h"

namespace qv {

// What a player weighs when picking a server, in one short line: the map, the latency, how full
// it is, whether it takes a password, whether anti-cheat guards it, and its version, e.g.
// "de_dust2 · 3 ms · 7/16 players, 2 bots · password: no · VAC: yes · 1.1.2.7". What the answer
// did not say is left out.
QString ServerSummary(const ServerInfo& info);

// A time connected as a clock shows it: "0:42", "12:05", "1:02:03".
QString ConnectedTime(int seconds);

// The players by score, highest first; those without a score last, each group in the server's
// own order.
std::vector<PlayerInfo> PlayersByScore(std::vector<PlayerInfo> players);

}  // namespace qv
