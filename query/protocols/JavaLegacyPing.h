#pragma once

#include <QByteArray>

#include "query/ServerInfo.h"
#include "query/protocols/JavaStatusReply.h"

namespace qv {

// The Server List Ping of Minecraft: Java Edition before 1.7, which later servers answer too.
//   request  FE 01
//   reply    a kick packet: FF, the count of UTF-16 units (a big-endian short), and the text in
//            UTF-16BE. From 1.4 the text is "§1", then protocol, version, MOTD, players and max
//            players, each after a NUL; before 1.4 (the ping without 01) it is "MOTD§players§max".
// An older server that cannot read a later client's handshake kicks with a text of its own,
// which holds no status.

QByteArray JavaLegacyPingRequest();

// Reads the bytes of a kick packet as they have come so far, from its first byte. Fragment: the
// text is not whole yet. Answer: `status` holds what the text says. Challenge: a whole kick packet
// whose text is no status. Oversized: a text longer than any status. Garbage: no kick packet.
ReplyVerdict ReadLegacyKick(const QByteArray& bytes, JavaStatus* status);

}  // namespace qv
