// The scan as the window runs it, for the benchmark: the scanner's Refresh hosted by widgets
// (labels repainted per position, rows shown in a table view) in a QApplication, normally under
// QT_QPA_PLATFORM=offscreen. Takes the options of quorvalinth-scan and prints the rows as CSV.
#include <QApplication>
#include <cstdio>

#include "WidgetForms.h"
#include "headless/ResultWriter.h"
#include "headless/ScanOptions.h"
#include "net/DescriptorLimit.h"
#include "net/EpollProbeSet.h"
#include "platform/ReportList.h"
#include "net/SystemTickClock.h"
#include "scanner/AddressRange.h"
#include "scanner/Scanner.h"

int main(int argc, char** argv) {
    qv::RaiseDescriptorLimit();
    QApplication app(argc, argv);
    const qv::ParsedScanOptions parsed = qv::ParseScanOptions(QApplication::arguments().mid(1));
    if (!parsed.ok() || !parsed.options.from || !parsed.options.to) {
        std::fprintf(stderr, "bench-window-scan: %s\n",
                     parsed.ok() ? "--from and --to are required" : qPrintable(parsed.error));
        return 2;
    }
    qv::EpollProbeSet winsock1;
    qv::ReportList listView1;
    qv::WidgetForms form(&listView1);
    const qv::SystemTickClock clock;
    qv::Scanner scanner(form, winsock1, listView1, clock);
    form.onBoxChange = [&scanner] { scanner.BuildAddressList(); };
    scanner.ProbeTimeoutSeconds = parsed.options.timeoutSeconds;
    for (int o = 0; o < 4; ++o) {
        form.SetOctetBoxText(qv::FromBox[o], QString::number((*parsed.options.from)[o]));
        form.SetOctetBoxText(qv::ToBox[o], QString::number((*parsed.options.to)[o]));
    }
    for (const qv::GameChoice& g : parsed.options.games) form.Tick(g.row, g.port);
    form.show();
    QApplication::processEvents();

    scanner.Refresh();
    scanner.WaitForOutstandingProbes();
    form.FlushLabels();
    const QByteArray csv = qv::ResultWriter(listView1, nullptr).Csv();
    std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout);
    return 0;
}
