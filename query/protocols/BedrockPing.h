#pragma once

#include <QByteArray>
#include <cstdint>

#include "query/ServerInfo.h"

namespace qv {

// RakNet's unconnected ping, which Minecraft: Bedrock Edition servers answer on their port (19132
// unless set otherwise), to one address or to a subnet's broadcast, as the game's own LAN list
// asks. All integers are big-endian.
//   ping  01, the client's time (int64), RakNet's 16-byte magic, the client's id (int64)
//   pong  1C, the time echoed (int64), the server's id (int64), the magic, the length of the text
//         (uint16), then the text: fields separated by ";", in this order: edition ("MCPE", or
//         "MCEE" for Education Edition), MOTD line 1 (the server's name), protocol, version name,
//         players, max players, the server's unique id, MOTD line 2 (the level's name), game
//         mode, game mode number, IPv4 port, IPv6 port.
// Servers differ in how many fields they send (ten, twelve, or a trailing ";" making one more),
// and send an empty version or an id beyond 64 bits: the fields are read leniently, each where it
// is there and only the edition and the name needed.

// The ping, with the client's time and id as a real client sends them.
QByteArray BedrockPingRequest(std::int64_t time, std::uint64_t clientId);

// Reads one datagram as a pong. Answer: `info` holds the name (both MOTD lines), the level as the
// map, the players, the version, the game mode, the edition as what names the game and the IPv4
// port as the game port. Truncated: a pong cut before its text ends. Garbage: anything else.
ReplyVerdict ReadBedrockPong(const QByteArray& datagram, ServerInfo* info);

}  // namespace qv
