#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "headless/ProgressMeter.h"
#include "headless/ResultWriter.h"
#include "headless/ScanOptions.h"
#include "headless/StopSignals.h"
#include "query/StatusQueryService.h"

namespace qv {

// The rows' query results, by row number (index 0 unused); empty for a row never asked.
struct StatusQueryResults {
    std::vector<std::optional<RowQuery>> rows;
    QueryCounts counts;
    // Who is playing, by row, when asked (--players): empty for a row whose server gave no list;
    // and what the ask came to, empty for a row never asked (its server did not answer).
    bool listPlayers = false;
    std::vector<std::optional<std::vector<PlayerInfo>>> players;
    std::vector<std::optional<QueryOutcome>> playersOutcome;

    // The answered rows whose players are not known yet: a GameSpy status answer may have listed
    // them already.
    std::vector<int> RowsToAskForPlayers() const;
    // Takes the player lists a run of AskPlayers brought, what each ask came to, and the run's
    // figures, which the summary counts with the others.
    void TakePlayers(const StatusQueryResults& playerRun);

    // One line for standard error, for people: the packets sent and what came of the queries,
    // then, each only above zero, the queries not sent and why, the datagrams ignored, and how
    // often the kernel's queue was full.
    QString Summary() const;
    // The same figures as one JSON object for scripts, every figure present, zeros included:
    // {"queries": {"packets_sent": …, "answered": …, "no_answer": …, "no_server_there": …,
    // "bad_answer": …, "not_sent": {"no_route": …, "refused": …}, "ignored": {"from_elsewhere": …,
    // "late": …, "truncated": …, "garbled": …, "oversized": …, "stray_error_reports": …},
    // "send_queue_full": …}}, without a line break.
    QByteArray SummaryJson() const;

    // The JSON fields a row's query adds: name, map, players, max_players, bots, query,
    // query_port, reply_game, ping_ms, password, vac, version, dedicated and os, in that order
    // (null where the protocol or the server does not say), then players_list and players_query
    // when the players were asked for; none for a row never asked.
    JsonFieldList JsonFields(int row) const;
    // The fields of JsonFields a query alone gives, without the players.
    static JsonFieldList QueryJsonFields(const RowQuery& query);
    // A row's players_list: [{name, score, seconds}], null when no list came.
    QJsonValue PlayersJson(int row) const;
};

// The pace, time-out and retries the options ask for.
QuerySettings QuerySettingsOf(const ScanOptions& options);

// Calls `start`, which sets the service going (asking the listed rows, or sweeping), then lets the
// event loop run until the service has finished, gathering what each row's query came to.
// `whileWaiting` runs a few times a second meanwhile (the progress line). With `stop`, SIGINT or
// SIGTERM ends the run at once, with what it has gathered so far.
StatusQueryResults RunStatusQueries(StatusQueryService& service, const std::function<void()>& start,
                                    const std::function<void()>& whileWaiting = nullptr,
                                    const StopSignals* stop = nullptr);

}  // namespace qv
