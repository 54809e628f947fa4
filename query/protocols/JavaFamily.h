#pragma once

#include "query/protocols/QueryFamily.h"

namespace qv {

// Minecraft: Java Edition's servers, asked over a TCP connection of their own on the port they
// accept players on (a stream family: never with a datagram). The status ask is the Server List
// Ping (JavaStatusReply); a server older than 1.7 that kicks it, closes on it or lets it time out
// once connected is asked again on a new connection with the legacy ping (JavaLegacyPing), as
// the challenge round of the exchange. The status names some players in its sample, which a
// players ask reads from the same reply. Every answer is Minecraft's, so it names no game of its
// own. Worlds opened to LAN announce themselves by multicast (LanAnnouncement); nothing is
// broadcast. No link joins a server: a player types its address into the game.
const QueryFamily& Java();

}  // namespace qv
