// The scan as the window runs it, for the benchmark: the scanner's Refresh hosted by widgets
// (labels repainted per position, rows shown in a table view) in a QApplication, normally under
// QT_QPA_PLATFORM=offscreen. Takes the options of quorvalinth-scan and prints the rows as CSV.
#include <QApplication>
#include <cstdio>

#include "BenchOptions.h"
#include "WidgetForms.h"
#include "headless/ResultWriter.h"
#include "headless/ScanOptions.h"
#include "net/DescriptorLimit.h"
#include "net/EpollProbeSet.h"
#include "net/SystemTickClock.h"
#include "platform/ReportList.h"
#include "scanner/AddressRange.h"
#include "scanner/Scanner.h"

int main(int argc, char** argv) {
    qv::RaiseDescriptorLimit();
    QApplication app(argc, argv);
    const std::optional<qv::ScanOptions> options = qv::BenchRangeOptions("bench-window-scan");
    if (!options) return 2;
    qv::EpollProbeSet winsock1;
    qv::ReportList listView1;
    qv::WidgetForms form(&listView1);
    const qv::SystemTickClock clock;
    qv::Scanner scanner(form, winsock1, listView1, clock);
    form.onBoxChange = [&scanner] { scanner.BuildAddressList(); };
    scanner.ProbeTimeoutSeconds = options->timeoutSeconds;
    for (int o = 0; o < 4; ++o) {
        form.SetOctetBoxText(qv::FromBox[o], QString::number((*options->from)[o]));
        form.SetOctetBoxText(qv::ToBox[o], QString::number((*options->to)[o]));
    }
    for (const qv::GameChoice& g : options->games) form.Tick(g.row, g.port);
    form.show();
    QApplication::processEvents();

    scanner.Refresh();
    scanner.WaitForOutstandingProbes();
    form.FlushLabels();
    const QByteArray csv = qv::ResultWriter(listView1, form).Csv();
    std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout);
    return 0;
}
