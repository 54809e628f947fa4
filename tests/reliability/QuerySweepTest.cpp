#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <set>

#include "LabScan.h"
#include "NetLab.h"
#include "net/EpollProbeSet.h"
#include "net/SystemTickClock.h"
#include "net/UdpDatagramSocket.h"
#include "platform/ReportList.h"
#include "query/StatusQueryService.h"
#include "tests/query/FakeGameServer.h"
#include "tests/query/ReplyLayouts.h"
#include "tests/scanner/FakeForms.h"

// The status-query sweep at its default pace on the networks it meets: a routed block that
// drops what it does not serve, an empty link, and a link full of hosts that run no server.
// Each case checks what must hold whatever the machine's speed: every server found, each place
// asked no more often than it needs, and the neighbour table's share never passed.
namespace qv {
namespace {

using test::FakeGameServer;
using test::InNamespace;
using test::NetLab;

constexpr std::uint16_t GamePort = 27015;
// On the link the Source engine's games are also asked on the LAN ports, 27015 to 27020, the
// game's own among them; each is broadcast too, once and once again, in the link's subnet.
constexpr std::int64_t LanAsks = 6;
constexpr std::int64_t LanBroadcasts = 2 * LanAsks;

struct SweepResult {
    std::set<QString> found;  // addresses listed, with the server's own name checked
    QueryCounts counts;
    double seconds = 0;
    std::int64_t peakOnLink = 0;
    std::int64_t onLinkAllowance = 0;
    int ports = 0;
};

QString ServerName(const QString& address) {
    return QStringLiteral("Lab server ") + address;
}

class QuerySweep : public test::LabTest {
protected:
    void TearDown() override {
        servers.clear();
        lab.reset();
    }

    // A server of the hosts namespace that answers only its status query, with a name of its own.
    void Serve(const QString& address) {
        InNamespace inHosts(lab->HostsName());
        ASSERT_TRUE(inHosts.ok());
        const QByteArray name = ServerName(address).toLatin1();
        servers.push_back(std::make_unique<FakeGameServer>(
            address, test::AnswerInfo({test::SourceInfo({name, "de_dust2", 3, 16, 0})}), false,
            GamePort));
    }

    // One sweep of the real service with the default pace, from the scanner namespace.
    SweepResult Sweep(const QString& from, const QString& to,
                      int sendBuffer = UdpDatagramSocket::LargestSendBuffer) {
        SweepResult result;
        InNamespace inScanner(lab->ScannerName());
        EXPECT_TRUE(inScanner.ok());
        test::FakeForms forms;
        forms.ticks = {1, 0, 0, 0};
        forms.ports[0] = QString::number(GamePort);
        forms.Range(from, to);
        ReportList list;
        const SystemTickClock clock;
        UdpDatagramSocket* socket = nullptr;
        StatusQueryService service(forms, list, clock, [&socket, sendBuffer] {
            auto made = std::make_unique<UdpDatagramSocket>(nullptr, sendBuffer);
            socket = made.get();
            return made;
        });
        auto sample = [&] {
            if (socket == nullptr) return;
            result.peakOnLink =
                std::max(result.peakOnLink, socket->Neighbours().AddressesInFlight());
            // The share is read again as others' entries come and go: the largest it was is
            // what the asks may have been admitted under.
            result.onLinkAllowance =
                std::max(result.onLinkAllowance, socket->Neighbours().Allowance());
        };
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, sample);
        sampler.start(2);
        QEventLoop loop;
        QObject::connect(&service, &StatusQueryService::RowEnded, sample);
        QObject::connect(&service, &StatusQueryService::Finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        service.Sweep(AddressList::FromRange(Octets(from), Octets(to)), TickedGames(forms),
                      QuerySettings{});
        loop.exec();
        result.seconds = wall.elapsed() / 1000.0;
        EXPECT_FALSE(service.Running()) << "the sweep did not finish in two minutes";
        result.counts = service.Counts();
        result.ports = socket != nullptr ? socket->KernelSockets() : 0;
        for (int r = 1; r <= list.Count(); ++r) {
            EXPECT_EQ(list.Text(r), ServerName(list.SubItem(r, IPSubItem)));
            result.found.insert(list.SubItem(r, IPSubItem));
        }
        EXPECT_EQ(static_cast<std::size_t>(list.Count()), result.found.size()) << "listed twice";
        std::printf(
            "[ figures  ] %.2f s, %zu found, %lld sent, %lld answered, %lld no answer, %lld no "
            "server there, peak %lld on-link addresses (share %lld)\n",
            result.seconds, result.found.size(), static_cast<long long>(result.counts.sent),
            static_cast<long long>(result.counts.answered),
            static_cast<long long>(result.counts.noAnswer),
            static_cast<long long>(result.counts.noServer),
            static_cast<long long>(result.peakOnLink),
            static_cast<long long>(result.onLinkAllowance));
        return result;
    }

    static std::array<std::int64_t, 4> Octets(const QString& address) {
        std::array<std::int64_t, 4> octets{};
        const QStringList parts = address.split('.');
        for (int o = 0; o < 4; ++o) octets[o] = parts[o].toLongLong();
        return octets;
    }

    std::vector<std::unique_ptr<FakeGameServer>> servers;
};

// A routed block whose router drops every datagram but the servers': only the time-out and the
// retry end the other asks, and no neighbour entry is needed for any of them.
TEST_F(QuerySweep, SilentRoutedBlockFindsEveryServerWithOneRetryEach) {
    const std::set<QString> expected{"10.232.3.7", "10.232.9.200", "10.232.15.254"};
    for (const QString& a : expected) Serve(a);
    ASSERT_TRUE(lab->Nft(QStringLiteral(
        "table inet lab {\n chain input {\n  type filter hook input priority 0;\n"
        "  ip daddr 10.232.0.0/20 ip daddr != { 10.232.3.7, 10.232.9.200, 10.232.15.254 } "
        "udp dport 27015 drop\n }\n}\n")))
        << lab->error().toStdString();

    const SweepResult r = Sweep(QStringLiteral("10.232.0.0"), QStringLiteral("10.232.15.255"));
    EXPECT_EQ(r.found, expected);
    constexpr std::int64_t Addresses = 4096;
    const std::int64_t silent = Addresses - static_cast<std::int64_t>(expected.size());
    EXPECT_EQ(r.counts.noAnswer, silent);
    EXPECT_EQ(r.counts.sent, 2 * silent + static_cast<std::int64_t>(expected.size()))
        << "an ask and one retry to each silent place, one ask to each server";
    EXPECT_EQ(r.peakOnLink, 0) << "routed places need no neighbour entry of their own";
}

// An empty link wider than the neighbour table's share: the asks keep within the share, each
// place is asked once (the link's word that nobody is there ends its ask, with no retry into a
// queue that leads nowhere), and the servers at the far end are found. The datagrams waiting for
// their places to resolve fill send buffers; with small ones (a machine that allows little, a
// user without the right to more) several sockets carry the share between them.
class QuerySweepOnEmptyLink : public QuerySweep, public ::testing::WithParamInterface<int> {};

TEST_P(QuerySweepOnEmptyLink, KeepsWithinTheNeighbourShareAndAsksEachPlaceOnce) {
    std::int64_t allowance = 0;
    {
        InNamespace inScanner(lab->ScannerName());
        allowance = NeighbourTable::Shared()->Allowance();
    }
    // Two and a half shares of addresses, in whole /24 blocks, so that the share must turn over.
    const int blocks =
        static_cast<int>(std::min<std::int64_t>(12, (allowance * 5 / 2 + 255) / 256));
    const QString last = QStringLiteral("10.231.%1.250").arg(blocks - 1);
    const std::set<QString> expected{QStringLiteral("10.231.0.9"), last};
    ASSERT_TRUE(lab->AddHosts({expected.begin(), expected.end()})) << lab->error().toStdString();
    for (const QString& a : expected) Serve(a);

    const SweepResult r = Sweep(QStringLiteral("10.231.0.0"),
                                QStringLiteral("10.231.%1.255").arg(blocks - 1), GetParam());
    EXPECT_EQ(r.found, expected);
    EXPECT_LE(r.peakOnLink, r.onLinkAllowance) << "the neighbour table's share was passed";
    EXPECT_GT(r.peakOnLink, r.onLinkAllowance * 3 / 4)
        << "the share was hardly used, with " << r.ports << " sockets";
    // Every address of the blocks but the link's own network address, which no host holds.
    const std::int64_t addresses = blocks * 256 - 1;
    EXPECT_EQ(r.counts.sent, addresses * LanAsks + LanBroadcasts)
        << "an ask to a place nobody answers was repeated";
    // Every ask but the servers' answered ones ends on the link's word, or the servers' hosts'.
    EXPECT_EQ(r.counts.noServer, addresses * LanAsks - static_cast<std::int64_t>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(SendBuffers, QuerySweepOnEmptyLink,
                         ::testing::Values(UdpDatagramSocket::LargestSendBuffer, 64 << 10),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == UdpDatagramSocket::LargestSendBuffer
                                        ? std::string("LargestSendBuffer")
                                        : std::string("SmallSendBuffers");
                         });

// A link full of hosts that are up and run no server: each answers the ask with the ICMP port
// unreachable, which ends it at once; one ask each per port, and nothing left to wait for.
TEST_F(QuerySweep, HostsWithoutAServerEndTheirAsksAtOnce) {
    std::vector<QString> hosts;
    for (int i = 1; i <= 254; ++i) hosts.push_back(QStringLiteral("10.231.1.%1").arg(i));
    ASSERT_TRUE(lab->AddHosts(hosts)) << lab->error().toStdString();
    // One namespace stands for 254 machines: each would send its one error under its own limit.
    ASSERT_TRUE(
        lab->Run(QStringLiteral("ip netns exec %1 sysctl -qw net.ipv4.icmp_ratelimit=0 "
                                "net.ipv4.icmp_msgs_per_sec=100000 net.ipv4.icmp_msgs_burst=10000")
                     .arg(lab->HostsName())))
        << lab->error().toStdString();
    Serve(QStringLiteral("10.231.1.77"));

    const SweepResult r = Sweep(QStringLiteral("10.231.1.1"), QStringLiteral("10.231.1.254"));
    EXPECT_EQ(r.found, std::set<QString>{QStringLiteral("10.231.1.77")});
    // The sweep ends once every host has said no, which may come before the broadcast's repeat.
    EXPECT_GE(r.counts.sent, 254 * LanAsks + LanBroadcasts / 2) << "one ask to each host and port";
    EXPECT_LE(r.counts.sent, 254 * LanAsks + LanBroadcasts) << "one ask to each host and port";
    EXPECT_EQ(r.counts.noServer, 254 * LanAsks - 1);
    EXPECT_EQ(r.counts.noAnswer, 0);
}

// A scan and a sweep at the same time keep to one share of the table between them: room the
// probes hold is no room for the asks.
TEST_F(QuerySweep, ScanAndSweepShareOneNeighbourShare) {
    InNamespace inScanner(lab->ScannerName());
    ASSERT_TRUE(inScanner.ok());
    EpollProbeSet probes;
    UdpDatagramSocket socket;
    const std::int64_t allowance = socket.Neighbours().Allowance();
    constexpr int Spare = 5;
    const int byProbes = static_cast<int>(allowance) - Spare;
    for (int i = 0; i < byProbes; ++i) {
        probes.Load(i + 1);
        probes.Connect(i + 1, QStringLiteral("10.231.%1.%2").arg(i / 256).arg(i % 256),
                       QStringLiteral("27015"));
    }
    ASSERT_EQ(probes.Neighbours().AddressesInFlight(), byProbes);
    int admitted = 0;
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t address =
            (10u << 24) | (231u << 16) | (20u << 8) | static_cast<std::uint32_t>(i);
        if (!socket.RoomFor(address)) continue;
        socket.AskStarted(address);
        ++admitted;
    }
    EXPECT_EQ(admitted, Spare);
    EXPECT_TRUE(socket.RoomFor((10u << 24) | (232u << 16) | 7u)) << "a routed place needs no room";
}

}  // namespace
}  // namespace qv
