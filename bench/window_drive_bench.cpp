// The window's own scan, for the benchmark: the real main window (Form1, with its skin, progress
// labels, list view and XP-style buttons) under the platform given by QT_QPA_PLATFORM, normally
// offscreen. The options of quorvalinth-scan are typed into its octet boxes, game rows and port
// boxes, and its Refresh button is clicked with the mouse. The program then waits until no
// attempt is in flight, as the headless command does, and prints the list's rows as CSV.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

#include "headless/ResultWriter.h"
#include "headless/ScanOptions.h"
#include "platform/DescriptorLimit.h"
#include "platform/EpollProbeSet.h"
#include "platform/ReportList.h"
#include "platform/widgets/XpButtonWidget.h"
#include "scanner/Scanner.h"
#include "windows/Form1.h"

namespace {

// Replaces a box's text the way a user does: select all, then type.
void TypeInto(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
}

}  // namespace

int main(int argc, char** argv) {
    qv::RaiseDescriptorLimit();
    QApplication app(argc, argv);
    const qv::ParsedScanOptions parsed = qv::ParseScanOptions(QApplication::arguments().mid(1));
    if (!parsed.ok() || !parsed.options.from || !parsed.options.to) {
        std::fprintf(stderr, "bench-window-drive: %s\n",
                     parsed.ok() ? "--from and --to are required" : qPrintable(parsed.error));
        return 2;
    }
    const qv::ScanOptions& o = parsed.options;
    qv::Form1 form1;
    form1.Show();
    QApplication::processEvents();
    const qv::Form1Layout& ui = form1.Controls();

    QLineEdit* const fromBoxes[4] = {ui.Text3, ui.Text4, ui.Text5, ui.Text6};
    QLineEdit* const toBoxes[4] = {ui.Text8, ui.Text7, ui.Text2, ui.Text1};
    for (int octet = 0; octet < 4; ++octet) {
        TypeInto(fromBoxes[octet], QString::number((*o.from)[octet]));
        TypeInto(toBoxes[octet], QString::number((*o.to)[octet]));
    }
    for (const qv::GameChoice& g : o.games) {
        ui.Check1[g.row]->setChecked(true);
        TypeInto(ui.txtPort[g.row], g.port);
    }
    // A range check of what the boxes took, so that a box that refused a character cannot turn
    // the benchmark into a scan of something else.
    if (form1.Scanner1().addressList.At(1) != QStringLiteral("%1.%2.%3.%4")
                                                  .arg((*o.from)[0])
                                                  .arg((*o.from)[1])
                                                  .arg((*o.from)[2])
                                                  .arg((*o.from)[3])) {
        std::fprintf(stderr, "bench-window-drive: the octet boxes did not take the range\n");
        return 3;
    }

    // The whole run happens inside the click, as in the window.
    QTest::mouseClick(ui.VykXpButton1, Qt::LeftButton);
    qv::EpollProbeSet& winsock1 = form1.Winsock1();
    while (winsock1.AttemptsInFlight() > 0) {
        winsock1.WaitForActivity(20);
        QApplication::processEvents();
        form1.Scanner1().SweepTimedOutProbes();
    }
    const QByteArray csv = qv::ResultWriter(form1.ListItems(), nullptr).Csv();
    std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout);
    return 0;
}
