#pragma once

#include <QString>

#include "scanner/FoundServerList.h"
#include "scanner/ScannerForms.h"

namespace qv {

// The found-server list as CSV (RFC 4180): the column headers and Port, then one line per row in
// the list's own order, each cell as the list shows it, and the port a player joins the server on
// (FoundRowGamePort; empty for a row that names no game). The port has a column of its own because
// rows need not share their game's port: a server found on another port of its game's block keeps
// its own. The headless command's --format csv and the window's "Copy list" write the same lines.
QString FoundServerCsv(const FoundServerList& list, const ScannerForms& forms);

// The header of the port column, after the list's own columns.
inline const QString PortColumnHeader = QStringLiteral("Port");

// One CSV cell, quoted when it holds a comma, a quote or a line break.
QString CsvCell(const QString& text);

}  // namespace qv
