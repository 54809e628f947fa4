#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "scanner/FoundServerList.h"
#include "scanner/ScannerForms.h"

namespace qv {

// What "Copy address" puts on the clipboard for a row: "IP:port" with the port a player connects to
// (for Battlefield 1942 its game port, not the port its status query goes to), as
// FoundRowGamePort finds it. Empty for a row that is not there or names no game.
std::optional<QString> FoundRowAddress(const FoundServerList& list, int row,
                                       const ScannerForms& forms);

// The link that joins a row's server, "steam://connect/IP:port" for the Source engine's games,
// with the row's own port; empty for a row that is not there or a game without such a link.
std::optional<QUrl> FoundRowJoinUrl(const FoundServerList& list, int row,
                                    const ScannerForms& forms);

}  // namespace qv
