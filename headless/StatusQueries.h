#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "headless/ProgressMeter.h"
#include "headless/ScanOptions.h"
#include "query/QueryRun.h"
#include "query/ServerInfo.h"

namespace qv {

class HeadlessForms;
class ReportList;
class TickClock;

// What one row's status query came to, for the JSON output.
struct RowQuery {
    QueryOutcome outcome = QueryOutcome::NoAnswer;
    ServerInfo info;
    std::uint16_t queryPort = 0;
};

// The rows' query results, by row number (index 0 unused); empty for a row never asked.
struct StatusQueryResults {
    std::vector<std::optional<RowQuery>> rows;
    QueryCounts counts;

    // One line for standard error: what was sent, what came of it, and what was ignored.
    QString Summary() const;

    // The JSON fields a row's query adds: name, map, players, max_players, bots, query and
    // query_port, each with its leading comma; the empty text for a row never asked.
    QString JsonFields(int row) const;
};

// --query: asks the server of every row of `list` with its game's status query. An answer puts
// the server's name in the Name column and "players/max" in Players; a row without one keeps "..".
StatusQueryResults QueryFoundRows(const HeadlessForms& forms, ReportList& list,
                                  const ScanOptions& options);

// --find-by-query: sweeps the range of the boxes with each ticked game's status query instead of
// the TCP probes. Every place that answered becomes a row, like an accepted probe: game and send
// the moment it answered in Type, the address in IP, and what it said in Name and Players.
StatusQueryResults FindServersByQuery(const HeadlessForms& forms, ReportList& list,
                                      const ScanOptions& options, ProgressMeter& meter,
                                      const TickClock& clock);

}  // namespace qv
