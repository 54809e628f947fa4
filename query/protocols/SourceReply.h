#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

#include "query/ServerInfo.h"

namespace qv {

// The Source engine's server queries A2S_INFO and A2S_PLAYER, which Half-Life, Counter Strike and
// Half-Life ² servers answer on their game port. A reply begins with a 32-bit header: -1 for a
// reply in one packet, -2 for one part of a reply split over several (see SplitReply). A
// one-packet reply is one of four things:
//   'I' (0x49)  the info reply: protocol, name, map, folder, game, app id, players, max players,
//               bots, then server type, environment, visibility, VAC, version and the extra data
//               (its flag byte, then by its bits the game port, the Steam id, SourceTV's port
//               and name, the keywords and the game id, whose low 24 bits are the app id of a
//               game whose short app id is 0);
//   'm' (0x6D)  the older engine's info reply: server address, name, map, folder, game, players,
//               max players, protocol, server type, environment, visibility, mod flag (with the
//               mod's fields after it when set), VAC, bots (left out by some older servers and
//               proxies);
//   'D' (0x44)  the player list, in both engines: a count, then for each player an index byte,
//               the name, the score (signed 32 bits) and the time connected (seconds, a 32-bit
//               float);
//   'A' (0x41)  a challenge: the query must be sent again with these four bytes appended.

// The A2S_INFO request, with the server's challenge appended once it has given one.
QByteArray SourceInfoRequest(std::optional<std::uint32_t> challenge = std::nullopt);
// The A2S_PLAYER request: its first ask carries the challenge -1, which asks the server for one.
QByteArray SourcePlayersRequest(std::optional<std::uint32_t> challenge = std::nullopt);

struct SourcePacket {
    ReplyVerdict verdict = ReplyVerdict::Garbage;
    // What an Answer is: an info reply (in `info`), or a player list (in `players`).
    QueryKind kind = QueryKind::Info;
    ServerInfo info;
    std::vector<PlayerInfo> players;
    std::uint32_t challenge = 0;  // when verdict is Challenge
};

// Reads one datagram, whatever kind of reply it is; the exchange decides whether it is the kind
// it asked for. A split part is only recognised here (Fragment); SplitReply puts the parts
// together, and the whole goes through this function again.
SourcePacket ParseSourcePacket(const QByteArray& datagram);

}  // namespace qv
