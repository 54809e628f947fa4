#include "headless/StatusQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "headless/HeadlessForms.h"
#include "headless/ResultWriter.h"
#include "platform/ReportList.h"
#include "net/UdpDatagramSocket.h"
#include "query/QueryGames.h"
#include "query/RangeTargets.h"
#include "query/TargetList.h"
#include "scanner/AddressRange.h"
#include "scanner/GameTable.h"
#include "scanner/IPv4Text.h"
#include "scanner/ProbeTag.h"
#include "scanner/TickClock.h"

namespace qv {
namespace {

const QString Unknown = QStringLiteral("..");

QuerySettings SettingsOf(const ScanOptions& options) {
    return QuerySettings{options.packetsPerSecond, options.queryTimeoutMilliseconds,
                         options.retries};
}

// The query of the game in table row `row` whose port box holds `gamePort`, with the port the
// command line set for it, if any.
std::optional<GameQuery> QueryOfRow(int row, const QString& gamePort, const ScanOptions& options) {
    std::uint16_t port = 0;
    if (!ParsePort(gamePort, &port)) return std::nullopt;
    auto query = QueryOfGame(GameTable()[static_cast<std::size_t>(row)].caption, port);
    if (!query) return std::nullopt;
    for (const QueryPortChoice& choice : options.queryPorts) {
        if (choice.row == row) query->port = choice.port;
    }
    return query;
}

QString PlayersText(const ServerInfo& info) {
    return QString::number(info.players) + QLatin1Char('/') + QString::number(info.maxPlayers);
}

// Lets the event loop run (the socket's notifier reads the replies) and pumps the run until every
// query has ended. `step` runs after each pass.
void RunToEnd(QueryRun& run, UdpDatagramSocket& socket, const std::function<void()>& step) {
    run.Pump();
    while (!run.Finished()) {
        socket.WaitForActivity(run.MillisecondsUntilDue());
        QCoreApplication::processEvents();
        run.Pump();
        if (step) step();
    }
}

QueryClock ElapsedClock(QElapsedTimer& timer) {
    timer.start();
    return [&timer] { return timer.elapsed(); };
}

}  // namespace

QString StatusQueryResults::Summary() const {
    const QueryCounts& c = counts;
    return QStringLiteral(
               "queries: %1 packets sent, %2 answered, %3 no answer, %4 bad answer; "
               "datagrams ignored: %5 from elsewhere, %6 late, %7 truncated, "
               "%8 garbage, %9 oversized")
        .arg(c.sent)
        .arg(c.answered)
        .arg(c.noAnswer)
        .arg(c.badAnswer)
        .arg(c.foreign)
        .arg(c.late)
        .arg(c.truncated)
        .arg(c.garbage)
        .arg(c.oversized);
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

StatusQueryResults QueryFoundRows(const HeadlessForms& forms, ReportList& list,
                                  const ScanOptions& options) {
    StatusQueryResults results;
    const int count = list.Count();
    results.rows.resize(static_cast<std::size_t>(count) + 1);
    TargetList targets;
    for (int r = 1; r <= count; ++r) {
        const QString caption = ProbeTagCaption(list.SubItem(r, 1));
        const auto row = FindGameRow(caption);
        std::uint32_t address = 0;
        if (!row || !ParseIPv4(list.SubItem(r, 3), &address)) continue;
        const auto query = QueryOfRow(*row, forms.GamePortText(*row), options);
        if (!query) continue;
        targets.Add(address, query->port, query->protocol, r);
    }
    if (targets.Size() == 0) return results;

    UdpDatagramSocket socket;
    QElapsedTimer timer;
    QueryRun run(socket, targets, ElapsedClock(timer), SettingsOf(options));
    run.onFinished = [&results](const QueryTarget& target, QueryOutcome outcome,
                                const ServerInfo& info) {
        for (int r : target.tags) {
            results.rows[static_cast<std::size_t>(r)] = RowQuery{outcome, info, target.port};
        }
    };
    RunToEnd(run, socket, nullptr);
    results.counts = run.Counts();

    // The list sets no row's text after adding it, so the rows are written again in their order,
    // each with what its server said.
    std::vector<std::array<QString, 4>> rows;
    for (int r = 1; r <= count; ++r) {
        std::array<QString, 4> cells{list.Text(r), list.SubItem(r, 1), list.SubItem(r, 2),
                                     list.SubItem(r, 3)};
        const auto& q = results.rows[static_cast<std::size_t>(r)];
        if (q && q->outcome == QueryOutcome::Answered) {
            cells[0] = q->info.name;
            cells[2] = PlayersText(q->info);
        }
        rows.push_back(cells);
    }
    list.Clear();
    for (const auto& cells : rows) {
        const int r = list.Add(cells[0]);
        for (int n = 1; n < 4; ++n) list.SetSubItem(r, n, cells[static_cast<std::size_t>(n)]);
    }
    return results;
}

StatusQueryResults FindServersByQuery(const HeadlessForms& forms, ReportList& list,
                                      const ScanOptions& options, ProgressMeter& meter,
                                      const TickClock& clock) {
    StatusQueryResults results;
    results.rows.resize(1);
    list.Clear();

    std::array<std::int64_t, 4> from{};
    std::array<std::int64_t, 4> to{};
    bool rangeOk = true;
    for (int o = 0; o < 4; ++o) {
        const auto low = ParseOctetBox(forms.OctetBoxText(FromBox[o]));
        const auto high = ParseOctetBox(forms.OctetBoxText(ToBox[o]));
        if (!low || !high) rangeOk = false;
        from[static_cast<std::size_t>(o)] = low.value_or(1);
        to[static_cast<std::size_t>(o)] = high.value_or(0);
    }
    std::vector<RangeTargets::Game> games;
    for (int g = 0; rangeOk && g <= forms.LastGameRow(); ++g) {
        if (forms.GameTick(g) != TickState::Ticked) continue;
        if (const auto query = QueryOfRow(g, forms.GamePortText(g), options)) {
            games.push_back({g, query->port, query->protocol});
        }
    }
    RangeTargets targets(from, to, games);

    UdpDatagramSocket socket;
    QElapsedTimer timer;
    QueryRun run(socket, targets, ElapsedClock(timer), SettingsOf(options));
    run.onFinished = [&](const QueryTarget& target, QueryOutcome outcome, const ServerInfo& info) {
        // Silence is no server; a bad answer still came from the very address and port asked.
        if (outcome == QueryOutcome::NoAnswer) return;
        const bool answered = outcome == QueryOutcome::Answered;
        for (int g : target.tags) {
            const int r = list.Add(answered ? info.name : Unknown);
            list.SetSubItem(r, 1, MakeProbeTag(forms.GameCaption(g), clock.GetTickCount()));
            list.SetSubItem(r, 2, answered ? PlayersText(info) : Unknown);
            list.SetSubItem(r, 3, FormatIPv4(target.address));
            results.rows.push_back(RowQuery{outcome, info, target.port});
        }
    };
    auto figures = [&] {
        return ProgressMeter::Figures{targets.AddressesDone(), targets.AddressCount(),
                                      run.Counts().sent, list.Count()};
    };
    RunToEnd(run, socket, [&] {
        if (meter.Due()) meter.Update(figures());
    });
    meter.Finish(figures());
    results.counts = run.Counts();
    return results;
}

}  // namespace qv
