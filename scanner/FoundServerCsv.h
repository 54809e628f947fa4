#pragma once

#include <QString>

#include "scanner/FoundServerList.h"

namespace qv {

// The found-server list as CSV (RFC 4180): the column headers, then one line per row in the list's
// own order, each cell as the list shows it. The headless command's --format csv and the window's
// "Copy list" write the same lines.
QString FoundServerCsv(const FoundServerList& list);

// One CSV cell, quoted when it holds a comma, a quote or a line break.
QString CsvCell(const QString& text);

}  // namespace qv
