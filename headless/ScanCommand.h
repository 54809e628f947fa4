#pragma once

#include <QStringList>
#include <cstdio>

#include "scanner/TickClock.h"

namespace qv {

// The whole of quorvalinth-scan after start-up: parses `arguments` (without the program name),
// runs one scan through the scanner's own Refresh with real sockets, waits until every attempt
// has answered or timed out, and writes the found servers to `out`; with --watch, repeats the
// search and writes its events to `out` until SIGINT, SIGTERM or the rounds asked for. Progress
// goes to `err` while it is a terminal. Needs a QCoreApplication. Gives the exit status: 0 after a
// scan, --help or
// --version; 2 for a bad option or value, with one line on `err` naming the option. The probes'
// tags take their launch ticks from `clock`.
int RunScanCommand(const QStringList& arguments, std::FILE* out, std::FILE* err,
                   const TickClock& clock);

}  // namespace qv
