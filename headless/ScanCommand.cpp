#include "headless/ScanCommand.h"

#include <QTimer>

#include "headless/HeadlessForms.h"
#include "headless/ProgressMeter.h"
#include "headless/ResultWriter.h"
#include "headless/ScanOptions.h"
#include "platform/EpollProbeSet.h"
#include "platform/ReportList.h"
#include "platform/Version.h"
#include "scanner/Scanner.h"

namespace qv {
namespace {

// How long the wait after the last position sleeps at most between two sweeps.
constexpr int DrainWaitMilliseconds = 20;

void Print(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

int RunScanCommand(const QStringList& arguments, std::FILE* out, std::FILE* err) {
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
    Scanner scanner(forms, winsock1, listView1);
    forms.onBoxChange = [&scanner] { scanner.BuildAddressList(); };
    forms.handleProbeEvents = [&winsock1] { winsock1.HandleReadiness(); };

    // The window's load step: a range around the local address, then the list, then the
    // time-out. The options then play the user's edits of the boxes and the game rows.
    scanner.SuggestRangeFromLocalAddress();
    scanner.BuildAddressList();
    scanner.ProbeTimeoutSeconds = options.timeoutSeconds;
    if (options.from) forms.SetFromBoxes(*options.from);
    if (options.to) forms.SetToBoxes(*options.to);
    for (const GameChoice& game : options.games) forms.Tick(game.row, game.port);

    ProgressMeter meter(err);
    const std::int64_t total = scanner.addressList.UBound();
    auto figures = [&] {
        return ProgressMeter::Figures{forms.AddressesScanned(),
                                      total,
                                      forms.ProbesStarted(),
                                      listView1.Count(),
                                      winsock1.AttemptsInFlight(),
                                      winsock1.WaitsHeldBy(PaceLimit::Descriptors),
                                      winsock1.WaitsHeldBy(PaceLimit::NeighbourTable)};
    };
    // The line follows the positions, and a timer redraws it while the scan waits for room: no
    // position ends then, and the line is what tells the user which limit holds the scan.
    QTimer redraw;
    if (meter.Enabled()) {
        forms.onLabelsSet = [&] {
            if (meter.Due()) meter.Update(figures());
        };
        QObject::connect(&redraw, &QTimer::timeout, [&] { meter.Update(figures()); });
        redraw.start(ProgressMeter::MinIntervalMilliseconds);
    }

    scanner.Refresh();

    // The run ends right after its last position; attempts still in flight may yet be accepted.
    // Keep letting events run and sweeping until none is left, so the list is complete.
    while (winsock1.AttemptsInFlight() > 0) {
        winsock1.WaitForActivity(DrainWaitMilliseconds);
        forms.DoEvents();
        scanner.SweepTimedOutProbes();
        meter.Update(figures());
    }
    meter.Finish(figures());

    const ResultWriter writer(listView1, [&forms](const QString& caption) {
        const auto row = FindGameRow(caption);
        return row ? forms.TxtPortText(*row) : QString();
    });
    Print(out, writer.Write(options.format));
    return 0;
}

}  // namespace qv
