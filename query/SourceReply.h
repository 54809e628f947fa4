#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

#include "query/ServerInfo.h"

namespace qv {

// The Source engine's server query A2S_INFO, which Half-Life, Counter Strike and Half-Life ²
// servers answer on their game port. A reply begins with a 32-bit header: -1 for a reply in one
// packet, -2 for one part of a reply split over several (see SplitReply). A one-packet reply is
// one of three things:
//   'I' (0x49)  the info reply: protocol, name, map, folder, game, app id, players, max players,
//               bots, then fields this program does not show;
//   'm' (0x6D)  the older engine's info reply: server address, name, map, folder, game, players,
//               max players, protocol, server type, environment, visibility, mod flag (with the
//               mod's fields after it when set), VAC, bots (left out by some older servers and
//               proxies);
//   'A' (0x41)  a challenge: the query must be sent again with these four bytes appended.

// The A2S_INFO request, with the server's challenge appended once it has given one.
QByteArray SourceInfoRequest(std::optional<std::uint32_t> challenge = std::nullopt);

struct SourcePacket {
    ReplyVerdict verdict = ReplyVerdict::Garbage;
    ServerInfo info;              // when verdict is Answer
    std::uint32_t challenge = 0;  // when verdict is Challenge
};

// Reads one datagram. A split part is only recognised here (Fragment); SplitReply puts the parts
// together, and the whole goes through this function again.
SourcePacket ParseSourcePacket(const QByteArray& datagram);

}  // namespace qv
