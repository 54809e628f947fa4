#pragma once

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "NetLab.h"
#include "net/EpollProbeSet.h"
#include "net/SystemTickClock.h"
#include "platform/ReportList.h"
#include "scanner/GameTable.h"
#include "scanner/ProbeTag.h"
#include "scanner/Scanner.h"
#include "tests/scanner/FakeForms.h"

namespace qv::test {

// A found server: (game row, address).
using Hit = std::pair<int, QString>;

struct LabScanResult {
    std::set<Hit> found;
    int rows = 0;  // more rows than found entries means a server was listed twice
    double seconds = 0;
    std::int64_t peakInFlight = 0;
    std::int64_t capacity = 0;
    // Different on-link addresses with attempts in flight at once, and the share they may fill.
    std::int64_t peakOnLink = 0;
    std::int64_t onLinkAllowance = 0;
    QString label1;
};

// One scan run of the real scanner with real sockets, made inside the lab's scanner namespace,
// followed by the wait the headless command makes: events run and sweeps go on until no attempt
// is in flight, so an attempt that is not accepted within the time-out is dropped for good.
inline LabScanResult ScanInLab(const NetLab& lab, const QString& from, const QString& to,
                               const std::array<int, GameTableRows>& ticks) {
    LabScanResult result;
    InNamespace inScanner(lab.ScannerName());
    if (!inScanner.ok()) return result;

    FakeForms forms;
    EpollProbeSet probes;
    ReportList list;
    const SystemTickClock clock;
    Scanner scanner(forms, probes, list, clock);
    forms.onChange = [&scanner] { scanner.BuildAddressList(); };
    forms.ticks = ticks;
    forms.Range(from, to);
    forms.onDoEvents = [&](long long) {
        result.peakInFlight = std::max(result.peakInFlight, probes.AttemptsInFlight());
        result.peakOnLink = std::max(result.peakOnLink, probes.Neighbours().AddressesInFlight());
    };

    QElapsedTimer wall;
    wall.start();
    scanner.Refresh();
    scanner.WaitForOutstandingProbes();
    result.seconds = wall.elapsed() / 1000.0;

    result.capacity = probes.AttemptCapacity();
    result.onLinkAllowance = probes.Neighbours().Allowance();
    result.label1 = forms.label1;
    result.rows = list.Count();
    for (int r = 1; r <= list.Count(); ++r) {
        const QString caption = ProbeTagCaption(list.SubItem(r, 1));
        int game = -1;
        for (std::size_t g = 0; g < GameTable().size(); ++g) {
            if (GameTable()[g].caption == caption) game = static_cast<int>(g);
        }
        result.found.insert({game, list.SubItem(r, 3)});
    }
    return result;
}

// The port of each game row as the table starts: rows 0 and 3 share 27015.
inline std::uint16_t GamePort(int row) {
    return static_cast<std::uint16_t>(
        GameTable()[static_cast<std::size_t>(row)].initialPort.toUInt());
}

// The hits a server listening on `port` must give: one per ticked game with that port.
inline void ExpectServer(std::set<Hit>& expected, const QString& address, std::uint16_t port,
                         const std::array<int, GameTableRows>& ticks) {
    for (int g = 0; g < static_cast<int>(GameTableRows); ++g) {
        if (ticks[static_cast<std::size_t>(g)] == 1 && GamePort(g) == port)
            expected.insert({g, address});
    }
}

}  // namespace qv::test
