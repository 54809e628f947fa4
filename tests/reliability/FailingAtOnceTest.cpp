#include <gtest/gtest.h>
#include <malloc.h>

#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "NetLab.h"
#include "net/EpollProbeSet.h"
#include "net/SystemTickClock.h"
#include "net/UdpDatagramSocket.h"
#include "platform/ReportList.h"
#include "query/StatusQueryService.h"
#include "scanner/GameTable.h"
#include "scanner/ProbeTag.h"
#include "scanner/Scanner.h"
#include "tests/scanner/FakeForms.h"
#include "tests/scanner/ManualClock.h"

// Addresses with no route: the lab's scanner namespace knows a way only to 10.231.0.0/16 and
// 10.232.0.0/16, so every connect and every send to 10.0.0.0/15 fails at once, as on a machine
// whose network is down. The scan and the sweep must still cost next to nothing and keep the
// event loop turning.
namespace qv {
namespace {

using test::InNamespace;

// Bytes the allocator has handed out and not taken back. Empty when it does not keep that count
// (a sanitizer's allocator keeps its own books): a megabyte taken must show.
std::optional<std::int64_t> HeapInUse() {
    auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
    };
    constexpr std::size_t Probe = 1 << 20;
    const std::int64_t before = inUse();
    char* volatile block = static_cast<char*>(std::malloc(Probe));
    std::memset(block, 1, Probe);
    const std::int64_t with = inUse();
    std::free(block);
    if (with - before < static_cast<std::int64_t>(Probe)) return std::nullopt;
    return inUse();
}

using FailingAtOnce = test::LabTest;

// A scan of 131,072 addresses for two games with an hour's time-out: nothing is swept during the
// run, so every attempt is still kept at its end. None holds a descriptor, each is still there
// with its tag for the sweep, and all of them together take a few bytes each, where a slot of
// their own took 40 and more. The clock moves a millisecond every 50 addresses, about the pace
// of such a scan, so the result does not depend on how busy the machine is.
TEST_F(FailingAtOnce, ScanAttemptsHoldNoDescriptorAndAlmostNoMemoryUntilSwept) {
    InNamespace inScanner(lab->ScannerName());
    ASSERT_TRUE(inScanner.ok());
    test::FakeForms forms;
    EpollProbeSet probes;
    ReportList list;
    test::ManualClock clock;
    clock.now = 1000;
    Scanner scanner(forms, probes, list, clock);
    forms.onChange = [&scanner] { scanner.BuildAddressList(); };
    forms.ticks = {1, 1, 0, 0};
    forms.Range(QStringLiteral("10.0.0.0"), QStringLiteral("10.1.255.255"));
    constexpr std::int32_t TimeoutSeconds = 3600;
    scanner.ProbeTimeoutSeconds = TimeoutSeconds;
    std::int64_t mostInFlight = 0;
    forms.onDoEvents = [&](long long position) {
        if (position % 50 == 0) ++*clock.now;
        mostInFlight = std::max(mostInFlight, probes.AttemptsInFlight());
    };

    const std::optional<std::int64_t> before = HeapInUse();
    scanner.Refresh();
    const std::optional<std::int64_t> after = HeapInUse();

    constexpr ProbeIndex Attempts = 2 * 131072;
    ASSERT_EQ(forms.label1, "131072 IP-adresses scanned");
    ASSERT_EQ(probes.UBound(), Attempts);
    EXPECT_EQ(mostInFlight, 0) << "an attempt that failed at once kept its descriptor";
    EXPECT_TRUE(list.Count() == 0);
    for (ProbeIndex k = 1; k <= Attempts; ++k) {
        ASSERT_TRUE(probes.Exists(k)) << k;
        ASSERT_EQ(ProbeTagCaption(probes.Tag(k)), GameTable()[(k - 1) % 2].caption) << k;
    }
    if (before && after) {
        const double perAttempt = static_cast<double>(*after - *before) / Attempts;
        std::printf("[ figures  ] %lld attempts kept in %lld bytes, %.2f bytes each\n",
                    static_cast<long long>(Attempts), static_cast<long long>(*after - *before),
                    perAttempt);
        EXPECT_LT(perAttempt, 4.0);
    } else {
        std::printf("[ figures  ] the allocator keeps no count here: memory not measured\n");
    }

    // Once the time-out has passed, the sweep retires them all.
    *clock.now += TimeoutSeconds * 1000 + 1;
    scanner.SweepTimedOutProbes();
    EXPECT_EQ(probes.UBound(), 0);
}

// A status-query sweep of 16,384 addresses at the default pace, every send failing at once. The
// failed sends take their turn of the pace, so the sweep lasts more than a second and a half, and
// the event loop turns between its steps meanwhile: a timer on the same loop sees the sweep's
// progress at many points on the way, where before the whole sweep ran in one step without one.
TEST_F(FailingAtOnce, QuerySweepLetsTheEventLoopTurn) {
    InNamespace inScanner(lab->ScannerName());
    ASSERT_TRUE(inScanner.ok());
    test::FakeForms forms;
    forms.ticks = {1, 0, 0, 0};
    ReportList list;
    const SystemTickClock clock;
    StatusQueryService service(forms, list, clock,
                               [] { return std::make_unique<UdpDatagramSocket>(); });
    constexpr std::int64_t Addresses = 16384;
    std::set<std::int64_t> seenOnTheWay;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const std::int64_t done = service.AddressesDone();
        if (service.Running() && done > 0 && done < Addresses) seenOnTheWay.insert(done);
    });
    watcher.start(10);
    QEventLoop loop;
    QObject::connect(&service, &StatusQueryService::Finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    service.Sweep(AddressList::FromRange({10, 0, 0, 0}, {10, 0, 63, 255}), TickedGames(forms),
                  QuerySettings{});
    loop.exec();

    ASSERT_FALSE(service.Running()) << "the sweep did not end in two minutes";
    const QueryCounts& counts = service.Counts();
    EXPECT_EQ(counts.notSentNoRoute, Addresses);
    EXPECT_EQ(counts.sent, 0);
    std::printf("[ figures  ] the sweep's progress was seen at %zu points on the way\n",
                seenOnTheWay.size());
    EXPECT_GE(seenOnTheWay.size(), 10u) << "the event loop hardly turned while the sweep ran";
}

}  // namespace
}  // namespace qv
