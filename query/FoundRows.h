#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

#include "scanner/FoundServerList.h"
#include "scanner/ScannerForms.h"

namespace qv {

// What a row stands for: the game (its index in the game catalogue, or an unnamed game's, from
// the caption in the row's tag), the server's address (host byte order) and its own ports, if
// any. Every reader of rows goes through here, so a row written by the scan and one written by a
// status query are read the same way. Empty for a row outside the list, or one whose tag names no
// game or whose IP is no address.
struct FoundRow {
    int game = 0;
    std::uint32_t address = 0;
    std::optional<ServerPorts> ports;
};
std::optional<FoundRow> ReadFoundRow(const FoundServerList& list, int row);

// The port a player joins a row's server on: its own, when it was found on one; else the port its
// game's box holds, which is the port the scan found it on; else, when the box holds no port or
// the game has none, the game's own port out of the box. Empty for a row that is not there or
// names no game, or whose game port is not known.
std::optional<std::uint16_t> FoundRowGamePort(const FoundServerList& list, int row,
                                              const ScannerForms& forms);

// What "Copy address" puts on the clipboard for a row: "IP:port" with the port a player connects to
// (for Battlefield 1942 its game port, not the port its status query goes to), as
// FoundRowGamePort finds it. Empty for a row that is not there or names no game.
std::optional<QString> FoundRowAddress(const FoundServerList& list, int row,
                                       const ScannerForms& forms);

// The link that joins a row's server, "steam://connect/IP:port" for the games of Valve's
// protocol, with the row's own port; empty for a row that is not there or a game without such a
// link.
std::optional<QUrl> FoundRowJoinUrl(const FoundServerList& list, int row,
                                    const ScannerForms& forms);

}  // namespace qv
