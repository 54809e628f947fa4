#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <random>

#include "LabScan.h"
#include "LabServers.h"
#include "NetLab.h"
#include "net/DescriptorLimit.h"

namespace qv {
namespace {

using test::ExpectServer;
using test::GamePort;
using test::Hit;
using test::LabServers;
using test::NetLab;

// Every test builds its own pair of namespaces; where that is impossible it says why and skips.
class NetworkFault : public test::LabTest {
protected:
    void SetUp() override {
        LabTest::SetUp();
        if (!LabReady()) return;
        servers = std::make_unique<LabServers>(lab->HostsName());
    }
    void TearDown() override {
        servers.reset();
        lab.reset();
    }

    void Serve(const QString& address, std::uint16_t port,
               LabServers::Kind kind = LabServers::Kind::Listen) {
        ASSERT_TRUE(servers->Add(address, port, kind)) << servers->error().toStdString();
    }

    // Wall time and recall of a case, in the test log and in the XML report.
    void Record(const char* name, const test::LabScanResult& r, const std::set<Hit>& expected) {
        std::size_t hits = 0;
        for (const Hit& h : expected) hits += r.found.count(h);
        std::printf(
            "[ figures  ] %s: %.2f s, recall %zu/%zu, %zu listed, peak %lld in flight "
            "(capacity %lld), peak %lld on-link addresses (share %lld)\n",
            name, r.seconds, hits, expected.size(), r.found.size(),
            static_cast<long long>(r.peakInFlight), static_cast<long long>(r.capacity),
            static_cast<long long>(r.peakOnLink), static_cast<long long>(r.onLinkAllowance));
        RecordProperty("seconds", QString::number(r.seconds, 'f', 2).toStdString());
        RecordProperty("recall",
                       QStringLiteral("%1/%2").arg(hits).arg(expected.size()).toStdString());
    }

    static void ExpectExactly(const test::LabScanResult& r, const std::set<Hit>& expected) {
        EXPECT_EQ(r.rows, static_cast<int>(r.found.size())) << "a server was listed twice";
        for (const Hit& h : expected) {
            EXPECT_TRUE(r.found.count(h))
                << "lost: game " << h.first << " at " << h.second.toStdString();
        }
        for (const Hit& h : r.found) {
            EXPECT_TRUE(expected.count(h))
                << "not a server: game " << h.first << " at " << h.second.toStdString();
        }
    }

    std::unique_ptr<LabServers> servers;
};

int NeighbourTableLimit() {
    QFile f(QStringLiteral("/proc/sys/net/ipv4/neigh/default/gc_thresh3"));
    if (!f.open(QIODevice::ReadOnly)) return 1024;
    return QString::fromLatin1(f.readAll()).trimmed().toInt();
}

// Most of the range is empty link: every attempt there waits on a neighbour lookup that nobody
// answers, and the range holds four times as many addresses as the kernel keeps neighbour
// entries (at twice, the kernel's retransmissions still got through; at four times, half the
// servers went unlisted while the scanner had every address in flight at once). Servers spread
// over the whole range, the last ones at its end, must all be found.
TEST_F(NetworkFault, EmptyAddressesBeyondTheNeighbourTableLoseNoServer) {
    const int limit = NeighbourTableLimit();
    if (limit > 8192)
        GTEST_SKIP() << "neighbour table limit " << limit << " would need a huge range";
    const int blocks = std::max(16, 4 * limit / 256);  // whole /24s: at least 4096 addresses
    const std::array<int, 4> ticks{1, 1, 1, 1};

    std::set<Hit> expected;
    std::vector<QString> hosts;
    const int step = blocks * 256 / 14;
    for (int n = 1; n <= 14; ++n) {
        const int offset = std::min(n * step, blocks * 256 - 2);
        const QString address = QStringLiteral("10.231.%1.%2").arg(offset / 256).arg(offset % 256);
        hosts.push_back(address);
    }
    ASSERT_TRUE(lab->AddHosts(hosts)) << lab->error().toStdString();
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const std::uint16_t port = GamePort(static_cast<int>(i % 3));
        Serve(hosts[i], port);
        ExpectServer(expected, hosts[i], port, ticks);
    }

    const auto r = test::ScanInLab(*lab, QStringLiteral("10.231.0.0"),
                                   QStringLiteral("10.231.%1.255").arg(blocks - 1), ticks);
    Record("empty link beyond the neighbour table", r, expected);
    EXPECT_EQ(r.label1, QStringLiteral("%1 IP-adresses scanned").arg(blocks * 256));
    ExpectExactly(r, expected);
}

// Hundreds of on-link addresses that nobody answers fail together, three seconds after their
// lookups began. The kernel's unreachable errors to the attempts are rate-limited (about 50 at
// once), so most attempts would resend their SYN and hold a fresh neighbour entry for another
// three seconds; ending them on the table's own failure notice gives every slot back at once.
TEST_F(NetworkFault, UnansweredOnLinkAttemptsEndWhenTheirEntriesFail) {
    test::InNamespace inScanner(lab->ScannerName());
    ASSERT_TRUE(inScanner.ok());
    EpollProbeSet probes;
    // Many more than the kernel's burst of 50 errors, and within the scan's share of the table.
    const int Addresses =
        static_cast<int>(std::min<std::int64_t>(600, probes.Neighbours().Allowance()));
    if (Addresses < 200)
        GTEST_SKIP() << "a neighbour table of " << NeighbourTableLimit()
                     << " entries leaves too little room";
    for (int i = 0; i < Addresses; ++i) {
        probes.Load(i + 1);
        probes.Connect(i + 1, QStringLiteral("10.231.%1.%2").arg(i / 256).arg(i % 256),
                       QStringLiteral("27015"));
    }
    ASSERT_EQ(probes.AttemptsInFlight(), Addresses);
    ASSERT_EQ(probes.Neighbours().AddressesInFlight(), Addresses);
    QElapsedTimer clock;
    clock.start();
    while (probes.AttemptsInFlight() > 0 && clock.elapsed() < 4500) {
        probes.WaitForActivity(20);
        QCoreApplication::processEvents();
    }
    std::printf("[ figures  ] %d unanswered on-link attempts: %lld left after %.2f s\n", Addresses,
                static_cast<long long>(probes.AttemptsInFlight()), clock.elapsed() / 1000.0);
    EXPECT_EQ(probes.AttemptsInFlight(), 0) << "attempts outlived their failed neighbour entries";
    EXPECT_EQ(probes.Neighbours().AddressesInFlight(), 0);
}

// A routed block whose router drops every SYN, as a firewall does, with servers in its holes.
// Routed addresses share the gateway's neighbour entry, so only descriptors and the time-out
// hold the scan: every address can be in flight at once. Held to 512 addresses at a time, as
// when every target counted against the neighbour table, it took 4096 / 512 x 5 s = 40 s.
TEST_F(NetworkFault, SilentRoutedBlockIsHeldByDescriptorsNotByTheNeighbourTable) {
    constexpr int Addresses = 4096;
    RaiseDescriptorLimit();
    const std::int64_t capacity = EpollProbeSet().AttemptCapacity();
    if (capacity < Addresses)
        GTEST_SKIP() << "the descriptor limit leaves room for " << capacity << " attempts, not "
                     << Addresses;
    const std::array<int, 4> ticks{1, 0, 0, 0};
    std::set<Hit> expected;
    const std::vector<QString> holes = {"10.232.0.9", "10.232.7.130", "10.232.15.254"};
    for (const QString& address : holes) {
        Serve(address, GamePort(0));
        ExpectServer(expected, address, GamePort(0), ticks);
    }
    ASSERT_TRUE(lab->Nft(QStringLiteral("table inet lab {\n chain input {\n"
                                        "  type filter hook input priority 0;\n"
                                        "  ip saddr 10.231.255.1 ip daddr != { %1 } "
                                        "tcp flags & (syn | ack) == syn drop\n }\n}\n")
                             .arg(QStringList(holes.begin(), holes.end()).join(", "))))
        << lab->error().toStdString();

    const auto r =
        test::ScanInLab(*lab, QStringLiteral("10.232.0.0"), QStringLiteral("10.232.15.255"), ticks);
    Record("silent routed /20", r, expected);
    ExpectExactly(r, expected);
    EXPECT_GT(r.peakInFlight, 512) << "routed targets were held to the old cap";
    EXPECT_EQ(r.peakOnLink, 0) << "routed targets counted against the neighbour table";
    EXPECT_LT(r.seconds, 20.0) << "the old cap needed 40 s";
}

// One scan over a routed /22 where every address answers, with servers that behave in every way
// a LAN offers: the table says which of them a scan with a five-second time-out must list.
TEST_F(NetworkFault, EachKindOfAnswerIsListedOnlyWhenAccepted) {
    enum class Fault { None, Drop, Reject, Delay1s, Delay7s, ResetAtOnce, FullBacklog };
    struct Case {
        const char* name;
        Fault fault;
        bool listed;
    };
    const Case cases[] = {
        {"listening", Fault::None, true},
        {"firewall drops the attempt", Fault::Drop, false},
        {"firewall answers with a reset", Fault::Reject, false},
        {"answers after 1 s", Fault::Delay1s, true},
        {"answers after 7 s", Fault::Delay7s, false},
        {"accepts and resets at once", Fault::ResetAtOnce, true},
        {"accept queue full", Fault::FullBacklog, false},
    };
    const std::array<int, 4> ticks{1, 1, 1, 1};
    constexpr int PerCase = 4;

    std::vector<QString> drop, reject, delay1, delay7;
    std::vector<std::vector<Hit>> hitsOf(std::size(cases));
    std::set<Hit> expected;
    int next = 17;
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        for (int s = 0; s < PerCase; ++s, next += 37) {
            const QString address = QStringLiteral("10.232.%1.%2").arg(next / 256).arg(next % 256);
            const std::uint16_t port = GamePort(s % 3);  // rows 0 and 3 share the first port
            const Fault f = cases[c].fault;
            Serve(address, port,
                  f == Fault::ResetAtOnce   ? LabServers::Kind::ResetAtOnce
                  : f == Fault::FullBacklog ? LabServers::Kind::FullBacklog
                                            : LabServers::Kind::Listen);
            if (f == Fault::Drop) drop.push_back(address);
            if (f == Fault::Reject) reject.push_back(address);
            if (f == Fault::Delay1s) delay1.push_back(address);
            if (f == Fault::Delay7s) delay7.push_back(address);
            std::set<Hit> mine;
            ExpectServer(mine, address, port, ticks);
            hitsOf[c].insert(hitsOf[c].end(), mine.begin(), mine.end());
            if (cases[c].listed) expected.insert(mine.begin(), mine.end());
        }
    }
    // Only the scanner's attempts are filtered (the full-backlog servers were filled from inside
    // the hosts namespace). The kernel has no netem here, so a late answer is made by dropping an
    // attempt's SYNs for a while after its first one: the first retransmission after that is
    // answered at once. Retransmission times depend on the kernel (newer ones resend every
    // second at first), so the hold is a time, not a count of SYNs.
    auto set = [](const std::vector<QString>& a) {
        return QStringList(a.begin(), a.end()).join(", ");
    };
    const QString key = QStringLiteral("ip saddr . tcp sport . ip daddr");
    const QString firstSyn = QStringLiteral("tcp flags & (syn | ack) == syn");
    QString ruleset = QStringLiteral("table inet lab {\n");
    for (const char* name : {"seen", "hold"}) {
        ruleset += QStringLiteral(
                       "  set %1 { type ipv4_addr . inet_service . ipv4_addr; "
                       "flags dynamic, timeout; timeout 1m; }\n")
                       .arg(QLatin1String(name));
    }
    ruleset += QStringLiteral("  chain input {\n    type filter hook input priority 0;\n");
    ruleset += QStringLiteral("    ip saddr 10.231.255.1 ip daddr { %1 } drop\n").arg(set(drop));
    ruleset += QStringLiteral(
                   "    ip saddr 10.231.255.1 ip daddr { %1 } meta l4proto tcp reject "
                   "with tcp reset\n")
                   .arg(set(reject));
    // Just under a second, so that the retransmission at 1 s gets through.
    const std::pair<const std::vector<QString>*, const char*> holds[] = {{&delay1, "900ms"},
                                                                         {&delay7, "7s"}};
    for (const auto& [addresses, time] : holds) {
        ruleset += QStringLiteral(
                       "    %1 ip daddr { %2 } %3 != @seen add @seen { %3 } "
                       "add @hold { %3 timeout %4 } drop\n")
                       .arg(firstSyn, set(*addresses), key, QLatin1String(time));
    }
    ruleset += QStringLiteral("    %1 %2 @hold drop\n  }\n}\n").arg(firstSyn, key);
    ASSERT_TRUE(lab->Nft(ruleset)) << lab->error().toStdString();
    servers->Start();

    const auto r =
        test::ScanInLab(*lab, QStringLiteral("10.232.0.0"), QStringLiteral("10.232.3.255"), ticks);
    Record("faults on a routed /22", r, expected);
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        std::size_t seen = 0;
        for (const Hit& h : hitsOf[c]) seen += r.found.count(h);
        std::printf("[ figures  ]   %-32s %zu/%zu listed (%s)\n", cases[c].name, seen,
                    hitsOf[c].size(), cases[c].listed ? "all expected" : "none expected");
    }
    ExpectExactly(r, expected);
    EXPECT_GE(servers->Resets(), 1) << "the reset servers never saw an attempt";
}

// A whole routed /16 with all four games under a low descriptor limit. Tarpits (dropped
// attempts) at the start of the range hold more descriptors than the limit allows, so the scan
// has to wait for room; servers spread over the range must all be listed anyway.
class DescriptorLimit : public NetworkFault, public ::testing::WithParamInterface<int> {};

TEST_P(DescriptorLimit, SlashSixteenWithFourGamesLosesNoServer) {
    const std::array<int, 4> ticks{1, 1, 1, 1};
    std::mt19937 random(27015);
    std::set<Hit> expected;
    std::set<QString> used;
    while (used.size() < 40) {
        const QString address =
            QStringLiteral("10.232.%1.%2").arg(1 + random() % 255).arg(random() % 256);
        if (!used.insert(address).second) continue;
        const std::uint16_t port = GamePort(static_cast<int>(random() % 3));
        Serve(address, port);
        ExpectServer(expected, address, port, ticks);
    }

    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(GetParam());
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};
    // Enough tarpits that their attempts alone outnumber the allowance by a quarter.
    const std::int64_t capacity = EpollProbeSet().AttemptCapacity();
    const int tarpits = static_cast<int>((capacity * 5 / 4) / 4 + 1);
    ASSERT_TRUE(lab->Nft(QStringLiteral("table inet lab {\n chain input {\n"
                                        "  type filter hook input priority 0;\n"
                                        "  ip daddr 10.232.0.0-10.232.0.%1 drop\n }\n}\n")
                             .arg(tarpits - 1)))
        << lab->error().toStdString();

    const auto r = test::ScanInLab(*lab, QStringLiteral("10.232.0.0"),
                                   QStringLiteral("10.232.255.255"), ticks);
    Record(GetParam() == 256 ? "routed /16, 4 games, limit 256" : "routed /16, 4 games, limit 1024",
           r, expected);
    EXPECT_EQ(r.label1, "65536 IP-adresses scanned");
    EXPECT_EQ(r.peakInFlight, capacity) << "the tarpits should fill the allowance";
    ExpectExactly(r, expected);
}

INSTANTIATE_TEST_SUITE_P(SoftLimit, DescriptorLimit, ::testing::Values(1024, 256),
                         [](const auto& info) { return "Soft" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
