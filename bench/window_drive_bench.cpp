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

#include "BenchOptions.h"
#include "headless/ResultWriter.h"
#include "headless/ScanOptions.h"
#include "net/DescriptorLimit.h"
#include "platform/ReportList.h"
#include "scanner/AddressRange.h"
#include "scanner/Scanner.h"
#include "windows/Form1.h"
#include "windows/XpButtonWidget.h"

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
    const std::optional<qv::ScanOptions> options = qv::BenchRangeOptions("bench-window-drive");
    if (!options) return 2;
    const qv::ScanOptions& o = *options;
    qv::Form1 form1;
    form1.Show();
    QApplication::processEvents();
    const qv::Form1Layout& ui = form1.Controls();

    for (int octet = 0; octet < 4; ++octet) {
        TypeInto(ui.Box(qv::FromBox[octet]), QString::number((*o.from)[octet]));
        TypeInto(ui.Box(qv::ToBox[octet]), QString::number((*o.to)[octet]));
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
    form1.Scanner1().WaitForOutstandingProbes();
    const QByteArray csv = qv::ResultWriter(form1.ListItems(), form1).Csv();
    std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout);
    return 0;
}
