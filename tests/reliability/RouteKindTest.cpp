#include <gtest/gtest.h>
#include <poll.h>

#include <QCoreApplication>

#include "NetLab.h"
#include "net/EpollProbeSet.h"
#include "net/RouteTable.h"
#include "scanner/IPv4Text.h"

namespace qv {
namespace {

using test::InNamespace;
using test::NetLab;

std::uint32_t Address(const char* text) {
    std::uint32_t a = 0;
    EXPECT_TRUE(ParseIPv4(QString::fromLatin1(text), &a)) << text;
    return a;
}

const char* Name(RouteKind kind) {
    switch (kind) {
        case RouteKind::OnLink:
            return "on-link";
        case RouteKind::Routed:
            return "routed";
        case RouteKind::Local:
            return "local";
    }
    return "?";
}

// Waits until the kernel's change notice is readable, as the probe set's epoll would report it.
bool NoticeArrives(const RouteTable& routes) {
    pollfd p{routes.ChangeDescriptor(), POLLIN, 0};
    return ::poll(&p, 1, 2000) == 1;
}

// The scanner namespace's routes, made for this test on top of the lab's connected /16 and its
// routed /16, with each kind of route a LAN machine may have.
class RouteKindTest : public test::LabTest {
protected:
    void SetUp() override {
        LabTest::SetUp();
        if (!LabReady()) return;
        const QString s = QStringLiteral("ip -n ") + lab->ScannerName() + QLatin1Char(' ');
        for (const char* step : {
                 "route add 10.231.7.0/24 via 10.231.255.2",  // routed, inside the connected /16
                 "route add 10.233.0.7/32 via 10.231.255.2",  // host route through the gateway
                 "route add 10.234.0.9/32 dev vs",            // host route on the link
                 // a link without neighbour lookups, as tunnels and WireGuard are
                 "link add qa type veth peer name qb",
                 "link set qa arp off",
                 "link set qa up",
                 "addr add 10.235.0.1/24 dev qa",
                 // a destination rule choosing a table of its own
                 "route add 10.237.0.0/16 via 10.231.255.2 table 100",
                 "rule add to 10.237.0.0/16 table 100",
             }) {
            ASSERT_TRUE(lab->Run(s + QLatin1String(step))) << lab->error().toStdString();
        }
    }
};

TEST_F(RouteKindTest, EachAddressGoesTheWayTheKernelsRoutesSay) {
    InNamespace inScanner(lab->ScannerName());
    ASSERT_TRUE(inScanner.ok());
    RouteTable routes;
    const struct {
        const char* address;
        RouteKind kind;
        const char* why;
    } cases[] = {
        {"10.231.0.1", RouteKind::OnLink, "connected prefix"},
        {"10.231.6.255", RouteKind::OnLink, "connected prefix, just below a routed /24"},
        {"10.231.7.1", RouteKind::Routed, "routed /24 inside the connected prefix"},
        {"10.231.8.0", RouteKind::OnLink, "connected prefix, just above the routed /24"},
        {"10.232.44.1", RouteKind::Routed, "prefix via a gateway"},
        {"10.233.0.7", RouteKind::Routed, "host route via a gateway"},
        {"10.233.0.8", RouteKind::OnLink, "no route at all: counted on-link to be safe"},
        {"10.234.0.9", RouteKind::OnLink, "host route on the link"},
        {"10.235.0.9", RouteKind::Local, "link without neighbour resolution"},
        {"10.237.3.3", RouteKind::Routed, "table chosen by a destination rule"},
        {"10.231.255.1", RouteKind::Local, "the machine's own address"},
        {"127.0.0.1", RouteKind::Local, "loopback"},
        {"127.45.6.7", RouteKind::Local, "anywhere in 127/8"},
    };
    // Twice, in opposite orders: a cached answer must be the one a first lookup gives.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[pass == 0 ? i : std::size(cases) - 1 - i];
            EXPECT_EQ(Name(routes.Classify(Address(c.address))), std::string(Name(c.kind)))
                << c.address << " (" << c.why << "), pass " << pass + 1;
        }
    }
}

// The kernel is asked once per block of addresses that the same routes cover, never once per
// address; a route change that the kernel announces makes every answer stale.
TEST_F(RouteKindTest, OneLookupPerBlockAndFreshAnswersAfterARouteChange) {
    InNamespace inScanner(lab->ScannerName());
    ASSERT_TRUE(inScanner.ok());
    RouteTable routes;
    for (std::uint32_t a = Address("10.232.0.0"); a <= Address("10.232.255.255"); ++a) {
        ASSERT_EQ(routes.Classify(a), RouteKind::Routed);
    }
    for (std::uint32_t a = Address("10.231.0.0"); a <= Address("10.231.15.255"); ++a) {
        routes.Classify(a);
    }
    // The routed /16, the routed /24, and the connected /16 once for its stretches below and
    // above that /24.
    EXPECT_EQ(routes.KernelLookups(), 3);

    ASSERT_TRUE(lab->Run(
        QStringLiteral("ip -n %1 route replace 10.232.0.0/16 dev vs").arg(lab->ScannerName())))
        << lab->error().toStdString();
    ASSERT_TRUE(NoticeArrives(routes));
    routes.ChangesAnnounced();
    EXPECT_EQ(routes.Classify(Address("10.232.9.9")), RouteKind::OnLink);
    EXPECT_EQ(routes.Classify(Address("10.231.7.1")), RouteKind::Routed);
}

// The probe set hears of the change through its own readiness handling: an attempt launched
// after the event loop has run is counted by the new route.
TEST_F(RouteKindTest, ProbeSetCountsAttemptsByTheRouteInForceAtTheirLaunch) {
    InNamespace inScanner(lab->ScannerName());
    ASSERT_TRUE(inScanner.ok());
    EpollProbeSet set;
    set.Load(1);
    set.Connect(1, "10.232.0.10", "27015");
    EXPECT_EQ(set.AttemptsInFlight(), 1);
    EXPECT_EQ(set.Neighbours().AddressesInFlight(), 0) << "routed: no entry of its own";

    ASSERT_TRUE(lab->Run(
        QStringLiteral("ip -n %1 route replace 10.232.0.0/16 dev vs").arg(lab->ScannerName())))
        << lab->error().toStdString();
    // The kernel queued its notice before `ip` returned: one pass of the event loop hears it.
    QCoreApplication::processEvents();
    set.Load(2);
    set.Connect(2, "10.232.0.11", "27015");
    EXPECT_EQ(set.Neighbours().AddressesInFlight(), 1) << "on-link after the change";
    set.Unload(1);
    EXPECT_EQ(set.Neighbours().AddressesInFlight(), 1)
        << "the attempt launched while routed was never counted, so its end gives nothing back";
    set.Unload(2);
    EXPECT_EQ(set.Neighbours().AddressesInFlight(), 0);
    EXPECT_EQ(set.AttemptsInFlight(), 0);
}

}  // namespace
}  // namespace qv
