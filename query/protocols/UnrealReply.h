#pragma once

#include <QByteArray>
#include <vector>

#include "query/ServerInfo.h"

namespace qv {

// Unreal Engine 2's own status query (Unreal Tournament 2004, Killing Floor), asked on the game
// port + 1. A request is 79 00 00 00 and a type byte: 00 the server's info, 02 its players. Every
// reply packet begins 80 00 00 00 and the same type byte; then little-endian longs and strings,
// each string a length (a compact index: its first byte holds the sign in bit 7, "more" in bit 6
// and six bits of value, each further byte "more" in bit 7 and seven bits) counting the bytes of
// a Latin-1 string with its final zero, or, below zero, the UTF-16LE units of one.
//   info     server id, IP (text), game port, query port, name, map, game type, players, max
//            players, then ping, flags and skill, which Killing Floor lays out otherwise;
//   players  for each player: id, name, ping, score, stats id; as many packets as the server
//            needs, with no count and no last-packet mark.
// The info reply names no game: its game type does ("xDeathMatch", "KFGameType"). Names carry
// colour codes, ESC and three bytes of red, green and blue, which are taken out.

enum class UnrealReplyType : std::uint8_t { Info = 0, Players = 2 };

QByteArray UnrealRequest(UnrealReplyType type);

// Reads one info packet into `info`: Answer, Truncated when it stops before the max players,
// Garbage for another packet or counts no server has.
ReplyVerdict ReadUnrealInfo(const QByteArray& datagram, ServerInfo* info);

// Adds the players of one players packet to `players`, up to MaxPlayersListed: Fragment for a
// packet read to its end (the list may go on in another), Truncated for one cut inside a player
// (those before the cut are kept), Garbage for another packet.
ReplyVerdict ReadUnrealPlayers(const QByteArray& datagram, std::vector<PlayerInfo>* players);

}  // namespace qv
