#include "headless/ScanCommand.h"

#include <QTimer>

#include "headless/HeadlessForms.h"
#include "headless/ProgressMeter.h"
#include "headless/ResultWriter.h"
#include "headless/ScanOptions.h"
#include "headless/StatusQueries.h"
#include "net/EpollProbeSet.h"
#include "net/UdpDatagramSocket.h"
#include "platform/ReportList.h"
#include "quorvalinth/Version.h"
#include "scanner/GameCatalogue.h"
#include "scanner/Scanner.h"

namespace qv {
namespace {

void Print(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

int RunScanCommand(const QStringList& arguments, std::FILE* out, std::FILE* err,
                   const TickClock& clock) {
    const ParsedScanOptions parsed = ParseScanOptions(arguments);
    if (!parsed.ok()) {
        Print(err, ("quorvalinth-scan: " + parsed.error + "\n").toUtf8());
        return 2;
    }
    const ScanOptions& options = parsed.options;
    if (options.help) {
        Print(out, UsageText().toUtf8());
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

    HeadlessForms forms;
    EpollProbeSet winsock1;
    ReportList listView1;
    Scanner scanner(forms, winsock1, listView1, clock);
    forms.onBoxChange = [&scanner] { scanner.BuildAddressList(); };
    forms.handleProbeEvents = [&winsock1] { winsock1.HandleReadiness(); };

    // The window's load step; the options then play the user's edits of the boxes and the game
    // rows.
    scanner.Load();
    scanner.ProbeTimeoutSeconds = options.timeoutSeconds;
    if (options.from) forms.SetFromBoxes(*options.from);
    if (options.to) forms.SetToBoxes(*options.to);
    for (const GameChoice& game : options.games) forms.Tick(game.row, game.port);

    ProgressMeter meter(err);
    const std::int64_t total = scanner.addressList.UBound();
    auto figures = [&] {
        return ProgressMeter::Figures{forms.Progress().addressesScanned,
                                      total,
                                      forms.Progress().connections,
                                      listView1.Count(),
                                      winsock1.AttemptsInFlight(),
                                      winsock1.WaitsHeldBy(PaceLimit::Descriptors),
                                      winsock1.WaitsHeldBy(PaceLimit::NeighbourTable)};
    };
    StatusQueryService queryService(forms, listView1, clock,
                                    [] { return std::make_unique<UdpDatagramSocket>(); });
    const QuerySettings querySettings = QuerySettingsOf(options);
    const QueryPortChoices queryPorts = QueryPortsOf(options);

    StatusQueryResults queries;
    if (options.lan) {
        // The range, when one is given, narrows the subnets asked and the answers taken.
        std::optional<AddressList> within;
        if (options.from || options.to) within = scanner.addressList;
        queries = RunStatusQueries(
            queryService, [&] { queryService.FindOnLan(within, querySettings, queryPorts); });
    } else if (options.findByQuery) {
        // The sweep with the status queries instead of the probes.
        auto sweepFigures = [&] {
            const QueryCounts& c = queryService.Counts();
            auto held = [&c](QueryPace pace) { return c.heldBy[static_cast<std::size_t>(pace)]; };
            ProgressMeter::Figures f;
            f.asks = true;
            f.scanned = queryService.AddressesDone();
            f.total = queryService.AddressCount();
            f.probes = c.sent;
            f.found = c.answered;
            f.inFlight = queryService.InFlight();
            f.neighbourWaits = held(QueryPace::NeighbourTable);
            f.ceilingWaits = held(QueryPace::Ceiling);
            f.rateWaits = held(QueryPace::Rate);
            f.queueWaits = held(QueryPace::Backoff);
            return f;
        };
        queries = RunStatusQueries(
            queryService,
            [&] { queryService.Sweep(scanner.addressList, querySettings, queryPorts); },
            [&] { meter.Update(sweepFigures()); });
        meter.Finish(sweepFigures());
    } else {
        // The line follows the positions, and a timer redraws it while the scan waits for room:
        // no position ends then, and the line is what tells the user which limit holds the scan.
        QTimer redraw;
        if (meter.Enabled()) {
            forms.onProgress = [&] {
                if (meter.Due()) meter.Update(figures());
            };
            QObject::connect(&redraw, &QTimer::timeout, [&] { meter.Update(figures()); });
            redraw.start(ProgressMeter::MinIntervalMilliseconds);
        }
        scanner.Refresh();
        // The list is complete only once every attempt has been accepted or has timed out.
        scanner.WaitForOutstandingProbes([&] { meter.Update(figures()); });
        redraw.stop();
        forms.onProgress = nullptr;
        meter.Finish(figures());
        if (options.query) {
            queries = RunStatusQueries(
                queryService, [&] { queryService.AskListedRows(querySettings, queryPorts); });
        }
    }

    if (options.players) {
        // Only the servers that answered, and only those whose answer did not list its players.
        queries.listPlayers = true;
        queries.players.resize(queries.rows.size());
        for (std::size_t r = 0; r < queries.rows.size(); ++r) {
            if (queries.rows[r] && queries.rows[r]->outcome == QueryOutcome::Answered) {
                queries.players[r] = queries.rows[r]->info.playerList;
            }
        }
        const std::vector<int> ask = queries.RowsToAskForPlayers();
        if (!ask.empty()) {
            const StatusQueryResults playerRun = RunStatusQueries(
                queryService, [&] { queryService.AskPlayers(ask, querySettings, queryPorts); });
            queries.TakePlayers(playerRun);
        }
    }
    ResultWriter writer(listView1, forms);
    if (options.query || options.findByQuery || options.lan) {
        writer.SetExtraJsonFields([&queries](int row) { return queries.JsonFields(row); });
        // Standard output holds the rows alone; what the queries met goes beside it, for a script
        // reading JSON as JSON too.
        Print(err, options.format == OutputFormat::Json
                       ? queries.SummaryJson() + '\n'
                       : ("quorvalinth-scan: " + queries.Summary() + "\n").toUtf8());
    }
    Print(out, writer.Write(options.format));
    return 0;
}

}  // namespace qv
