#pragma once

#include <QString>
#include <optional>

#include "scanner/FoundServerList.h"
#include "scanner/ScannerForms.h"

namespace qv {

// What "Copy address" puts on the clipboard for a row: "IP:port" with the port a player connects to
// (for Battlefield 1942 its game port, not the port its status query goes to), as
// FoundRowGamePort finds it. Empty for a row that is not there or names no game.
std::optional<QString> FoundRowAddress(const FoundServerList& list, int row,
                                       const ScannerForms& forms);

}  // namespace qv
