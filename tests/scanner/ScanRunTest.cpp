#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <set>

#include "FakeForms.h"
#include "Listeners.h"
#include "ManualClock.h"
#include "net/EpollProbeSet.h"
#include "platform/ReportList.h"
#include "scanner/Scanner.h"

namespace qv {
namespace {

// One scanner with real sockets, a real report list and in-memory controls.
class ScanRun : public ::testing::Test {
protected:
    ScanRun() : scanner(forms, probes, list, clock) {
        forms.onChange = [this] { scanner.BuildAddressList(); };
    }

    // Lets late Connect events arrive until the list has stopped growing for a moment.
    void SettleRows() {
        QElapsedTimer quiet;
        quiet.start();
        int last = list.Count();
        while (quiet.elapsed() < 150) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (list.Count() != last) {
                last = list.Count();
                quiet.restart();
            }
        }
    }

    // The rows as (caption, address), the tick cut off the tag after checking its form.
    std::multiset<std::pair<QString, QString>> Rows() const {
        std::multiset<std::pair<QString, QString>> rows;
        for (int r = 1; r <= list.Count(); ++r) {
            EXPECT_EQ(list.Text(r), "..");
            EXPECT_EQ(list.SubItem(r, 2), "..");
            // The whole tag: the caption, "|" and the launch tick in decimal.
            const QString tag = list.SubItem(r, 1);
            const qsizetype bar = tag.indexOf('|');
            bool numeric = false;
            tag.mid(bar + 1).toLongLong(&numeric);
            EXPECT_TRUE(bar > 0 && numeric) << tag.toStdString();
            rows.insert({tag.left(bar), list.SubItem(r, 3)});
        }
        return rows;
    }

    test::FakeForms forms;
    EpollProbeSet probes;
    ReportList list;
    test::ManualClock clock;
    Scanner scanner;
    test::Listeners listeners;
};

const QString CounterStrike = "Counter Strike";
const QString Battlefield = "Battlefield 1942";
const QString HalfLife2 = "Half-Life \u00B2";

TEST_F(ScanRun, ListsExactlyTheListenersOncePerTickedGameOnTheirPort) {
    const std::uint16_t shared = listeners.Add("127.0.4.3");
    const std::uint16_t other = listeners.Add("127.0.4.17");
    // Counter Strike and Half-Life ² share a port, as they do out of the box.
    forms.ports = {QString::number(shared), QString::number(other), "6003",
                   QString::number(shared)};
    forms.ticks = {1, 1, 2, 1};  // a greyed box (2) selects nothing
    forms.Range("127.0.4.1", "127.0.4.30");

    scanner.Refresh();
    SettleRows();

    const std::multiset<std::pair<QString, QString>> expected{
        {CounterStrike, "127.0.4.3"}, {HalfLife2, "127.0.4.3"}, {Battlefield, "127.0.4.17"}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(forms.label1, "30 IP-adresses scanned");
    EXPECT_EQ(forms.label10, "90 connections");
    EXPECT_FALSE(scanner.ScanBusy);

    // Quick refresh probes each listed address once per row, with the games ticked now.
    forms.ticks = {1, 0, 0, 1};
    scanner.QuickRefresh();
    SettleRows();
    const std::multiset<std::pair<QString, QString>> again{{CounterStrike, "127.0.4.3"},
                                                           {CounterStrike, "127.0.4.3"},
                                                           {HalfLife2, "127.0.4.3"},
                                                           {HalfLife2, "127.0.4.3"}};
    EXPECT_EQ(Rows(), again);
    EXPECT_EQ(forms.label1, "3 IP-adresses scanned");
    EXPECT_EQ(scanner.addressList.UBound(), 30) << "the range list comes back";
}

TEST_F(ScanRun, EmptyListAndNoGameTicked) {
    forms.label1 = "before";
    forms.label10 = "before";
    list.Add("stale");
    probes.Load(1);
    forms.Range("127.0.5.1", "127.0.5.0");  // from > to
    scanner.Refresh();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(probes.UBound(), 0);
    EXPECT_EQ(forms.label1, "before");
    EXPECT_FALSE(scanner.ScanBusy);

    forms.Range("127.0.5.1", "127.0.5.7");
    scanner.Refresh();
    EXPECT_EQ(forms.label1, "7 IP-adresses scanned");
    EXPECT_EQ(forms.label10, "0 connections");

    // Quick refresh on an empty list does nothing at all.
    forms.label1 = "kept";
    scanner.QuickRefresh();
    EXPECT_EQ(forms.label1, "kept");
}

TEST_F(ScanRun, EntriesOutsideTheOctetRangeAreCountedButStartNoAttempt) {
    const std::uint16_t port = listeners.Add("127.0.5.20");
    forms.ticks = {1, 0, 0, 0};
    forms.ports[0] = QString::number(port);
    forms.Range("127.0.5.-1", "127.0.5.20");  // 22 entries; "127.0.5.-1" is no address
    scanner.Refresh();
    SettleRows();
    EXPECT_EQ(forms.label1, "22 IP-adresses scanned");
    EXPECT_EQ(forms.label10, "22 connections");
    EXPECT_EQ(probes.Tag(1).left(15), "Counter Strike|");
    EXPECT_EQ(probes.RemoteHostIP(1), "") << "the first entry started no attempt";
    EXPECT_EQ(probes.RemoteHostIP(2), "127.0.5.0");
    EXPECT_EQ(Rows(), (std::multiset<std::pair<QString, QString>>{{CounterStrike, "127.0.5.20"}}));
}

TEST_F(ScanRun, CancelStopsBeforeThePositionAndTheNextRunStartsAfresh) {
    forms.ticks = {1, 0, 0, 0};
    forms.ports[0] = QString::number(test::ClosedPort());
    forms.Range("127.0.6.1", "127.0.6.50");
    forms.onDoEvents = [&](long long n) {
        if (n == 10) scanner.Cancel();
        // A second Refresh inside the run is ignored.
        if (n == 5) scanner.Refresh();
    };
    scanner.Refresh();
    EXPECT_EQ(forms.label1, "9 IP-adresses scanned");
    EXPECT_EQ(probes.UBound(), 9);
    EXPECT_TRUE(scanner.CancelRequested);

    forms.onDoEvents = nullptr;
    scanner.Refresh();
    EXPECT_EQ(forms.label1, "50 IP-adresses scanned");
    EXPECT_FALSE(scanner.CancelRequested);
}

TEST_F(ScanRun, ProbeAcceptedAfterTheRunStillAddsItsRow) {
    const std::uint16_t port = listeners.Add("127.0.6.200");
    forms.ticks = {1, 0, 0, 0};
    forms.ports[0] = QString::number(port);
    forms.Range("127.0.6.191", "127.0.6.200");  // the listener is the last position
    scanner.Refresh();
    EXPECT_EQ(list.Count(), 0) << "no event step runs after the last launch";
    SettleRows();
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.SubItem(1, 3), "127.0.6.200");
}

TEST_F(ScanRun, OctetEditDuringTheRunAppliesFromTheNextPositionAndNeverReadsPastTheEnd) {
    forms.ticks = {1, 0, 0, 0};
    forms.ports[0] = QString::number(test::ClosedPort());
    forms.Range("127.0.8.1", "127.0.8.40");
    forms.onDoEvents = [&](long long n) {
        if (n == 5) forms.SetOctetBoxText(OctetBox::Text1, "3");  // the list shrinks to 3 entries
    };
    scanner.Refresh();
    EXPECT_EQ(forms.label1, "40 IP-adresses scanned") << "the end stays fixed";
    EXPECT_EQ(probes.UBound(), 4) << "positions past the new end launch nothing";
}

TEST_F(ScanRun, SweepBoundaryAndCounterWraps) {
    struct Case {
        const char* name;
        std::uint32_t launched;
        std::uint32_t swept;
        bool stays;
    } cases[] = {
        {"exactly the time-out", 1000, 6000, true},
        {"one past the time-out", 1000, 6001, false},
        {"across the signed limit", 0x7FFFFFFFu - 999, 0x7FFFFFFFu + 1001, true},
        {"across the wrap to 0", 0xFFFFFFFFu - 999, 1000, true},
        {"long past, across the wrap", 0xFFFFFFFFu - 999, 5000, false},
    };
    for (const Case& c : cases) {
        scanner.UnloadAllProbes();
        probes.Load(1);
        clock.now = c.launched;
        probes.SetTag(1, "Half-Life|" + QString::number(clock.GetTickCount()));
        probes.Load(2);
        probes.SetTag(2, "Half-Life|" + QString::number(clock.GetTickCount()));
        scanner.SweepFrom = 1;
        clock.now = c.swept;
        scanner.SweepTimedOutProbes();
        EXPECT_EQ(probes.Exists(1), c.stays) << c.name;
        EXPECT_EQ(probes.Exists(2), c.stays) << c.name;
        // Either the oldest probe stopped the sweep, or the set is empty and index 1 comes next.
        EXPECT_EQ(scanner.SweepFrom, 1) << c.name;
    }
}

TEST_F(ScanRun, SweepsEveryHundredPositions) {
    // Ten seconds pass at every position, so each sweep destroys every probe but the newest.
    clock.now = 0;
    forms.onDoEvents = [&](long long) { *clock.now += 10000; };
    forms.ticks = {1, 0, 0, 0};
    forms.ports[0] = QString::number(test::ClosedPort());
    const std::pair<int, ProbeIndex> cases[] = {{99, 1}, {100, 100}, {250, 200}};
    for (const auto& [positions, oldestLeft] : cases) {
        forms.Range("127.0.9.1", "127.0.9." + QString::number(positions));
        scanner.Refresh();
        ProbeIndex oldest = 1;
        while (!probes.Exists(oldest) && oldest <= probes.UBound()) ++oldest;
        EXPECT_EQ(oldest, oldestLeft) << positions << " positions";
        EXPECT_EQ(probes.UBound(), positions);
    }
}

TEST_F(ScanRun, SweepThatEmptiesTheSetPointsAtTheNextProbe) {
    clock.now = 0;
    forms.ports[0] = QString::number(test::ClosedPort());
    forms.Range("127.0.9.1", "127.0.9.250");
    // Probes on the first 50 positions, then none: the sweep at 100 finds them all timed out.
    forms.ticks = {1, 0, 0, 0};
    forms.onDoEvents = [&](long long n) {
        *clock.now += 1000;
        if (n == 51) forms.ticks = {0, 0, 0, 0};
        if (n == 150) forms.ticks = {1, 0, 0, 0};
    };
    scanner.Refresh();
    // The sweep at 100 emptied the set, so the probes of positions 150 on took indices from 1
    // again, and the sweep at 200 still reached them: position p launched at p seconds, so those
    // before position 195 (index 46) were older than five seconds there.
    EXPECT_EQ(probes.UBound(), 101);
    EXPECT_FALSE(probes.Exists(45));
    EXPECT_TRUE(probes.Exists(46));
    EXPECT_EQ(scanner.SweepFrom, 46);
}

}  // namespace
}  // namespace qv
