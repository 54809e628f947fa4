#pragma once

#include <QString>
#include <optional>

#include "scanner/FoundServerList.h"
#include "scanner/ScannerForms.h"

namespace qv {

// What "Copy address" puts on the clipboard for a row: "IP:port" with the game's port, the TCP port
// a player connects to (for Battlefield 1942 its game port, not the port its status query goes
// to). The port is the one the game's port box holds, which is the port the scan found the server
// on; when the box holds no port, the game's own port out of the box. Empty for a row that is not
// there or names no game.
std::optional<QString> FoundRowAddress(const FoundServerList& list, int row,
                                       const ScannerForms& forms);

}  // namespace qv
