#include "headless/ScanCommand.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

#include "headless/EventWriter.h"
#include "headless/GameList.h"
#include "headless/HeadlessForms.h"
#include "headless/MetricsFile.h"
#include "headless/ProgressMeter.h"
#include "headless/ResultWriter.h"
#include "headless/ScanOptions.h"
#include "headless/ServerWatch.h"
#include "headless/StatusQueries.h"
#include "headless/StopSignals.h"
#include "net/AttachedSubnets.h"
#include "net/EpollProbeSet.h"
#include "net/QueryNetwork.h"
#include "platform/ReportList.h"
#include "query/LanReach.h"
#include "quorvalinth/Version.h"
#include "scanner/Scanner.h"

namespace qv {
namespace {

void Print(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void Say(std::FILE* err, const QString& line) {
    Print(err, ("quorvalinth-scan: " + line + "\n").toUtf8());
}

// What every mode works with: the window's controls as plain values, with the range and the game
// rows the options give; the found-server list; the status-query service; the progress line; and
// what the queries came to.
struct Session {
    Session(const ScanOptions& o, std::FILE* e, const TickClock& c)
        : options(o),
          err(e),
          clock(c),
          queryService(forms, listView1, c, &NewQuerySocket),
          meter(e),
          settings(QuerySettingsOf(o)) {
        for (const GameChoice& game : options.games) forms.Tick(game.row, game.port);
        ConnectToNetwork(queryService, budget);
    }

    // The games the queries ask, on the ports the options choose: every game when none is given
    // (a LAN search).
    std::vector<AskedGame> Games() const {
        return options.games.empty() ? EveryGame(options.queryPorts)
                                     : TickedGames(forms, options.queryPorts);
    }

    const ScanOptions& options;
    std::FILE* err;
    const TickClock& clock;
    HeadlessForms forms;
    ReportList listView1;
    // The descriptors of the scan's probes and of the asks' connections together.
    DescriptorBudget budget;
    StatusQueryService queryService;
    ProgressMeter meter;
    QuerySettings settings;
    StatusQueryResults queries;
    // While --watch runs: SIGINT and SIGTERM end any run of queries at once.
    const StopSignals* stop = nullptr;
};

// How --find-by-query or --lan sets the service going once the range is known: one call, made
// again for every round of --watch.
using Search = std::function<void()>;

// The scanner over the range the options give, or the one the window would suggest, with a probe
// set of real sockets: the window's load step, then the options play the user's edits of the
// boxes.
struct ScanSetup {
    explicit ScanSetup(Session& s)
        : winsock1(nullptr, &s.budget), scanner(s.forms, winsock1, s.listView1, s.clock) {
        s.forms.onBoxChange = [this] { scanner.BuildAddressList(); };
        s.forms.handleProbeEvents = [this] { winsock1.HandleReadiness(); };
        scanner.Load();
        scanner.ProbeTimeoutSeconds = s.options.timeoutSeconds;
        if (s.options.from) s.forms.SetFromBoxes(*s.options.from);
        if (s.options.to) s.forms.SetToBoxes(*s.options.to);
    }

    EpollProbeSet winsock1;
    Scanner scanner;
};

// The TCP scan, as Refresh runs it, until every attempt has been accepted or has timed out; then,
// with --query, every server found asked with its game's status query.
void ScanMode(Session& s) {
    ScanSetup setup(s);
    Scanner& scanner = setup.scanner;
    EpollProbeSet& winsock1 = setup.winsock1;
    const std::int64_t total = scanner.addressList.UBound();
    auto figures = [&] {
        return ProgressMeter::Figures{s.forms.Progress().addressesScanned,
                                      total,
                                      s.forms.Progress().connections,
                                      s.listView1.Count(),
                                      winsock1.AttemptsInFlight(),
                                      winsock1.WaitsHeldBy(PaceLimit::Descriptors),
                                      winsock1.WaitsHeldBy(PaceLimit::NeighbourTable)};
    };
    // The line follows the positions, and a timer redraws it while the scan waits for room: no
    // position ends then, and the line is what tells the user which limit holds the scan.
    QTimer redraw;
    if (s.meter.Enabled()) {
        s.forms.onProgress = [&] {
            if (s.meter.Due()) s.meter.Update(figures());
        };
        QObject::connect(&redraw, &QTimer::timeout, [&] { s.meter.Update(figures()); });
        redraw.start(ProgressMeter::MinIntervalMilliseconds);
    }
    scanner.Refresh();
    // The list is complete only once every attempt has been accepted or has timed out.
    scanner.WaitForOutstandingProbes([&] { s.meter.Update(figures()); });
    redraw.stop();
    s.forms.onProgress = nullptr;
    s.meter.Finish(figures());
    if (s.options.query) {
        s.queries = RunStatusQueries(s.queryService, [&] {
            s.queryService.AskListedRows(s.settings, s.options.queryPorts);
        });
    }
}

// The status queries of the ticked games sent to every address of the range instead of the TCP
// scan's attempts.
Search SweepSearch(Session& s) {
    ScanSetup setup(s);
    return [&s, targets = setup.scanner.addressList] {
        s.queryService.Sweep(targets, s.Games(), s.settings, s.options.queryPorts);
    };
}

void SweepMode(Session& s) {
    const Search search = SweepSearch(s);
    auto figures = [&] {
        const QueryCounts& c = s.queryService.Counts();
        auto held = [&c](QueryPace pace) { return c.heldBy[static_cast<std::size_t>(pace)]; };
        ProgressMeter::Figures f;
        f.asks = true;
        f.scanned = s.queryService.AddressesDone();
        f.total = s.queryService.AddressCount();
        f.probes = c.sent;
        f.found = c.answered;
        f.inFlight = s.queryService.InFlight();
        f.neighbourWaits = held(QueryPace::NeighbourTable);
        f.ceilingWaits = held(QueryPace::Ceiling);
        f.rateWaits = held(QueryPace::Rate);
        f.queueWaits = held(QueryPace::Backoff);
        return f;
    };
    s.queries = RunStatusQueries(s.queryService, search, [&] { s.meter.Update(figures()); });
    s.meter.Finish(figures());
}

// The games' own LAN search: the broadcasts alone. The range, when one is given, narrows the
// subnets asked and the answers taken; it is read from the options, since nothing is scanned.
Search LanSearch(Session& s) {
    std::optional<AddressList> within;
    if (s.options.from && s.options.to) {
        std::array<std::int64_t, 4> from{};
        std::array<std::int64_t, 4> to{};
        for (int o = 0; o < 4; ++o) {
            from[o] = (*s.options.from)[o];
            to[o] = (*s.options.to)[o];
        }
        within = AddressList::FromRange(from, to);
    }
    if (LanReach(AttachedSubnets(), within).Subnets().empty()) {
        Say(s.err, within ? QStringLiteral("--lan: the range reaches no subnet of this machine's "
                                           "interfaces; nothing was sent")
                          : QStringLiteral("--lan: no subnet besides loopback is attached to this "
                                           "machine; nothing was sent. To look for this "
                                           "machine's own servers, give loopback as the target: "
                                           "quorvalinth-scan --lan 127.0.0.0/8 --game ..."));
    }
    return [&s, within] {
        s.queryService.FindOnLan(within, s.Games(), s.settings, s.options.queryPorts);
    };
}

// Every server that answered is asked who is playing on it, but one whose answer listed its
// players already (a GameSpy status reply does).
void AskPlayers(Session& s) {
    StatusQueryResults& queries = s.queries;
    queries.listPlayers = true;
    queries.players.resize(queries.rows.size());
    queries.playersOutcome.resize(queries.rows.size());
    for (std::size_t r = 0; r < queries.rows.size(); ++r) {
        const auto& q = queries.rows[r];
        if (q && q->outcome == QueryOutcome::Answered && q->info.playerList) {
            queries.players[r] = q->info.playerList;
            queries.playersOutcome[r] = QueryOutcome::Answered;
        }
    }
    const std::vector<int> ask = queries.RowsToAskForPlayers();
    if (ask.empty()) return;
    const StatusQueryResults playerRun = RunStatusQueries(
        s.queryService, [&] { s.queryService.AskPlayers(ask, s.settings, s.options.queryPorts); },
        nullptr, s.stop);
    queries.TakePlayers(playerRun);
}

// What the queries came to, on standard error: one line for people, or one JSON object for a
// script that reads JSON.
void WriteSummary(const Session& s, const StatusQueryResults& queries) {
    if (s.options.format == OutputFormat::Json || s.options.format == OutputFormat::Jsonl) {
        Print(s.err, queries.SummaryJson() + '\n');
    } else {
        Say(s.err, queries.Summary());
    }
}

// The JSON row of a server whose status query just ended, as the list holds it now.
JsonFieldList AnsweredRow(const Session& s, int row, const RowQuery& query) {
    ResultWriter writer(s.listView1, s.forms);
    writer.SetExtraJsonFields([&query](int) { return StatusQueryResults::QueryJsonFields(query); });
    return writer.RowFields(row);
}

// The JSON rows of the servers that answered the round just run, their players with them.
std::vector<JsonFieldList> AnsweredRows(const Session& s) {
    ResultWriter writer(s.listView1, s.forms);
    writer.SetExtraJsonFields([&s](int row) { return s.queries.JsonFields(row); });
    std::vector<JsonFieldList> rows;
    for (int r = 1; r <= s.listView1.Count(); ++r) {
        const auto at = static_cast<std::size_t>(r);
        if (at < s.queries.rows.size() && s.queries.rows[at] &&
            s.queries.rows[at]->outcome == QueryOutcome::Answered) {
            rows.push_back(writer.RowFields(r));
        }
    }
    return rows;
}

// Lets the event loop run until `milliseconds` have passed on `clock`, or a signal came.
void WaitUntil(const QElapsedTimer& clock, std::int64_t milliseconds, const StopSignals& stop) {
    const std::int64_t left = milliseconds - clock.elapsed();
    if (left <= 0 || stop.Raised()) return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QObject::connect(&stop, &StopSignals::Stop, &loop, &QEventLoop::quit);
    loop.exec();
}

// --watch: the search again and again, each round into an empty list, a period after the last
// one began (or at once, when it took longer), until SIGINT or SIGTERM or the rounds asked for.
// Each answer goes through the servers' standing as it comes, and what it changed is written at
// once; with --players, once the round's players have been asked too, since up and back carry
// them. The round's end tells which servers went down, and the metrics file follows. A signal
// ends the round that runs, unjudged, and the command with the summary of every round.
void WatchMode(Session& s, const Search& search, std::FILE* out) {
    StopSignals stop;
    s.stop = &stop;
    ServerWatch watch;
    const EventWriter events(out, s.options.format);
    auto tell = [&events](const std::optional<WatchEvent>& event) {
        if (event) events.Write(*event);
    };
    const QMetaObject::Connection heard =
        s.options.players
            ? QMetaObject::Connection()
            : QObject::connect(&s.queryService, &StatusQueryService::RowEnded,
                               [&](int row, const RowQuery& result) {
                                   if (result.kind != QueryKind::Info ||
                                       result.outcome != QueryOutcome::Answered) {
                                       return;
                                   }
                                   tell(watch.Heard(AnsweredRow(s, row, result),
                                                    QDateTime::currentMSecsSinceEpoch()));
                               });
    const std::optional<MetricsFile> metrics =
        s.options.metricsFile.isEmpty() ? std::nullopt
                                        : std::optional(MetricsFile(s.options.metricsFile));
    QString metricsError;
    StatusQueryResults total;
    QElapsedTimer clock;
    clock.start();
    for (std::int64_t round = 1;; ++round) {
        const std::int64_t began = clock.elapsed();
        s.listView1.Clear();
        s.queries = RunStatusQueries(s.queryService, search, nullptr, &stop);
        if (!stop.Raised() && s.options.players) {
            AskPlayers(s);
            for (const JsonFieldList& row : AnsweredRows(s)) {
                if (!stop.Raised()) tell(watch.Heard(row, QDateTime::currentMSecsSinceEpoch()));
            }
        }
        total.counts += s.queries.counts;
        if (stop.Raised()) break;
        for (const WatchEvent& event : watch.RoundEnded(QDateTime::currentMSecsSinceEpoch())) {
            events.Write(event);
        }
        if (metrics) {
            // Said once for each new reason, not every round.
            const QString error = metrics->Write(watch.Servers());
            if (!error.isEmpty() && error != metricsError) {
                Say(s.err, QStringLiteral("--metrics-file: ") + error);
            }
            metricsError = error;
        }
        if (round == s.options.rounds) break;
        WaitUntil(clock, began + s.options.watchMilliseconds, stop);
        if (stop.Raised()) break;
    }
    QObject::disconnect(heard);
    s.stop = nullptr;
    s.listView1.Clear();
    WriteSummary(s, total);
}

void WriteResults(Session& s, std::FILE* out) {
    const ScanOptions& options = s.options;
    ResultWriter writer(s.listView1, s.forms);
    if (options.query || options.findByQuery || options.lan) {
        writer.SetExtraJsonFields([&s](int row) { return s.queries.JsonFields(row); });
        // Standard output holds the rows alone; what the queries met goes beside it, for a script
        // reading JSON as JSON too.
        WriteSummary(s, s.queries);
        if (options.players && options.format != OutputFormat::Json &&
            options.format != OutputFormat::Jsonl) {
            Say(s.err, QStringLiteral("--players: who is playing is listed in JSON only "
                                      "(--format json, players_list)"));
        }
    }
    Print(out, writer.Write(options.format));
}

}  // namespace

int RunScanCommand(const QStringList& arguments, std::FILE* out, std::FILE* err,
                   const TickClock& clock) {
    const ParsedScanOptions parsed = ParseScanOptions(arguments);
    if (!parsed.ok()) {
        Say(err, parsed.error);
        return 2;
    }
    const ScanOptions& options = parsed.options;
    if (options.help) {
        Print(out, UsageText().toUtf8());
        return 0;
    }
    if (options.listGames) {
        Print(out, GameListText().toUtf8());
        return 0;
    }
    if (options.version) {
        Print(out, QStringLiteral("quorvalinth-scan %1.%2.%3\n")
                       .arg(VersionMajor)
                       .arg(VersionMinor)
                       .arg(VersionRevision)
                       .toUtf8());
        return 0;
    }
    Session session(options, err, clock);
    if (options.watchMilliseconds > 0) {
        WatchMode(session, options.lan ? LanSearch(session) : SweepSearch(session), out);
        return 0;
    }
    if (options.lan) {
        session.queries = RunStatusQueries(session.queryService, LanSearch(session));
    } else if (options.findByQuery) {
        SweepMode(session);
    } else {
        ScanMode(session);
    }
    if (options.players) AskPlayers(session);
    WriteResults(session, out);
    return 0;
}

}  // namespace qv
