#pragma once

#include <QByteArray>

#include "query/ServerInfo.h"

namespace qv {

// The status query of the Quake III engine's games (Quake III Arena, Wolfenstein: Enemy
// Territory, Jedi Knight, Call of Duty, Urban Terror, Warsow ...), asked on the game port. The
// request is FF FF FF FF "getstatus"; the reply is one datagram, FF FF FF FF "statusResponse",
// a line break, every server-info setting as \key\value pairs on one line, then one line per
// player: score, ping and the quoted name (Soldier of Fortune II puts a team number before the
// name, Warsow one after it). No challenge round, and no player count: the lines are the
// players. The game is named by gamename, which is the mod on some games (Enemy Territory's
// jaymod), and by the version text (ET 2.60b, JAmp: v1.0.1.0).
//
// Text is not UTF-8 on most of these servers, and names carry colour codes: ^ and a letter or
// digit, or Call of Duty's doubled ^^ and two digits. Both are taken out before a name is shown.
//
// The servers answer no more than about ten queries a second from one address: a run asks each
// server once and retries once, and getinfo's reply would add nothing, so it is never sent.

QByteArray QuakeStatusRequest();

// Reads one datagram. Answer: `info` holds the server's status with its players (an empty list
// for a server nobody is on). Garbage for anything else: no FF FF FF FF, another reply than
// statusResponse, or no setting at all.
ReplyVerdict ReadQuakeStatus(const QByteArray& datagram, ServerInfo* info);

// The text without the Quake III engine's colour codes, as the games show it.
QByteArray WithoutQuakeColours(const QByteArray& text);

}  // namespace qv
