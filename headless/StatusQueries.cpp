#include "headless/StatusQueries.h"

#include <QEventLoop>
#include <QTimer>

#include "headless/ResultWriter.h"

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

QString StatusQueryResults::JsonFields(int row) const {
    if (row < 0 || row >= static_cast<int>(rows.size()) || !rows[static_cast<std::size_t>(row)]) {
        return QString();
    }
    const RowQuery& q = *rows[static_cast<std::size_t>(row)];
    const bool answered = q.outcome == QueryOutcome::Answered;
    const QString null = QStringLiteral("null");
    auto number = [&](int value) { return answered ? QString::number(value) : null; };
    QString out;
    out +=
        QStringLiteral(", \"name\": ") + (answered ? ResultWriter::JsonString(q.info.name) : null);
    out += QStringLiteral(", \"map\": ") + (answered ? ResultWriter::JsonString(q.info.map) : null);
    out += QStringLiteral(", \"players\": ") + number(q.info.players);
    out += QStringLiteral(", \"max_players\": ") + number(q.info.maxPlayers);
    out += QStringLiteral(", \"bots\": ") +
           (answered && q.info.bots ? QString::number(*q.info.bots) : null);
    out += QStringLiteral(", \"query\": ") + ResultWriter::JsonString(OutcomeText(q.outcome));
    out += QStringLiteral(", \"query_port\": ") + QString::number(q.queryPort);
    return out;
}

QuerySettings QuerySettingsOf(const ScanOptions& options) {
    return QuerySettings{options.packetsPerSecond, options.queryTimeoutMilliseconds,
                         options.retries};
}

QueryPortChoices QueryPortsOf(const ScanOptions& options) {
    QueryPortChoices ports;
    for (const QueryPortChoice& choice : options.queryPorts) {
        ports[static_cast<std::size_t>(choice.row)] = choice.port;
    }
    return ports;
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
