#include "headless/StatusQueries.h"

#include <QEventLoop>
#include <QTimer>

#include "headless/ResultWriter.h"
#include "scanner/GameCatalogue.h"

namespace qv {

QString StatusQueryResults::Summary() const {
    const QueryCounts& c = counts;
    return QStringLiteral(
               "queries: %1 packets sent, %2 answered, %3 no answer, %4 bad answer, "
               "%5 no server there; datagrams ignored: %6 from elsewhere, %7 late, %8 truncated, "
               "%9 garbage, %10 oversized; %11 errors about nobody's ask; %12 sends waited for "
               "room in the kernel's queue")
        .arg(c.sent)
        .arg(c.answered)
        .arg(c.noAnswer)
        .arg(c.badAnswer)
        .arg(c.noServer)
        .arg(c.foreign)
        .arg(c.late)
        .arg(c.truncated)
        .arg(c.garbage)
        .arg(c.oversized)
        .arg(c.strayErrors)
        .arg(c.backoffs);
}

JsonFieldList StatusQueryResults::JsonFields(int row) const {
    if (row < 0 || row >= static_cast<int>(rows.size()) || !rows[static_cast<std::size_t>(row)]) {
        return {};
    }
    const RowQuery& q = *rows[static_cast<std::size_t>(row)];
    const bool answered = q.outcome == QueryOutcome::Answered;
    // What only an answer tells stays null without one.
    auto told = [answered](const QJsonValue& value) { return answered ? value : QJsonValue(); };
    return {
        {QStringLiteral("name"), told(q.info.name)},
        {QStringLiteral("map"), told(q.info.map)},
        {QStringLiteral("players"), told(q.info.players)},
        {QStringLiteral("max_players"), told(q.info.maxPlayers)},
        {QStringLiteral("bots"), q.info.bots ? told(*q.info.bots) : QJsonValue()},
        {QStringLiteral("query"), OutcomeText(q.outcome)},
        {QStringLiteral("query_port"), q.queryPort},
        // The game the answer named, which for a row the scan listed on a port two games share
        // may be the other one.
        {QStringLiteral("reply_game"),
         q.replyGame ? QJsonValue(GameCatalogue()[static_cast<std::size_t>(*q.replyGame)].caption)
                     : QJsonValue()},
    };
}

QuerySettings QuerySettingsOf(const ScanOptions& options) {
    return QuerySettings{options.packetsPerSecond, options.queryTimeoutMilliseconds,
                         options.retries};
}

QueryPortChoices QueryPortsOf(const ScanOptions& options) {
    return options.queryPorts;
}

StatusQueryResults RunStatusQueries(StatusQueryService& service, const std::function<void()>& start,
                                    const std::function<void()>& whileWaiting) {
    StatusQueryResults results;
    QEventLoop loop;
    const auto ended = QObject::connect(
        &service, &StatusQueryService::RowEnded, [&results](int row, const RowQuery& result) {
            if (static_cast<std::size_t>(row) >= results.rows.size()) results.rows.resize(row + 1);
            results.rows[static_cast<std::size_t>(row)] = result;
        });
    const auto finished =
        QObject::connect(&service, &StatusQueryService::Finished, &loop, &QEventLoop::quit);
    QTimer progress;
    if (whileWaiting) {
        QObject::connect(&progress, &QTimer::timeout, whileWaiting);
        progress.start(ProgressMeter::MinIntervalMilliseconds);
    }
    start();
    loop.exec();
    QObject::disconnect(ended);
    QObject::disconnect(finished);
    results.counts = service.Counts();
    return results;
}

}  // namespace qv
