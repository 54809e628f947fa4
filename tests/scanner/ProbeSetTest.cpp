#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <vector>

#include "Listeners.h"
#include "net/EpollProbeSet.h"

namespace qv {
namespace {

// Lets the event loop run until `done` holds or a second has passed.
template <typename Done>
void RunEventsUntil(Done done, int milliseconds = 1000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

TEST(EpollProbeSet, AcceptedProbeRaisesConnectFromTheEventLoopWithTheRemoteAddress) {
    test::Listeners listeners;
    const std::uint16_t port = listeners.Add("127.0.7.9");
    EpollProbeSet set;
    std::vector<ProbeIndex> connected;
    set.onConnect = [&](ProbeIndex k) { connected.push_back(k); };

    set.Load(1);
    set.SetTag(1, "Half-Life \u00B2|42");
    set.Connect(1, "127.0.7.9", QString::number(port));
    // Even when the kernel completes a loopback connect at once, the event waits for the loop.
    EXPECT_TRUE(connected.empty());
    RunEventsUntil([&] { return !connected.empty(); });
    ASSERT_EQ(connected, std::vector<ProbeIndex>{1});
    EXPECT_EQ(set.RemoteHostIP(1), "127.0.7.9");
    EXPECT_EQ(set.Tag(1), "Half-Life \u00B2|42");

    set.Close(1);
    EXPECT_TRUE(set.Exists(1)) << "closing keeps the element with its tag";
    EXPECT_EQ(set.Tag(1), "Half-Life \u00B2|42");
    EXPECT_EQ(set.AttemptsInFlight(), 0);
}

TEST(EpollProbeSet, RefusedProbeRaisesNothingAndGivesItsDescriptorBack) {
    EpollProbeSet set;
    int events = 0;
    set.onConnect = [&](ProbeIndex) { ++events; };
    set.Load(1);
    set.Connect(1, "127.0.7.10", QString::number(test::ClosedPort()));
    RunEventsUntil([&] { return set.AttemptsInFlight() == 0; });
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(set.AttemptsInFlight(), 0);
    EXPECT_TRUE(set.Exists(1));
}

// No address, no port, or an address no server can be at (this network, multicast, the reserved
// block and the broadcast address): no socket is made, and the element keeps its tag until it is
// unloaded, as the sweep needs.
TEST(EpollProbeSet, InvalidHostsAndPortsStartNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.300", "80"},     {"-1.0.0.1", "80"},     {"127.0.0", "80"},
        {"127.0.0.1.1", "80"},     {"localhost", "80"},    {"", "80"},
        {"127.0.0.1", "0"},        {"127.0.0.1", "65536"}, {"127.0.0.1", "abc"},
        {"127.0.0.1", ""},         {"127.0.0.1", "-5"},    {"1 27.0.0.1", "80"},
        {"0.0.0.0", "80"},         {"0.1.2.3", "80"},      {"224.0.0.1", "80"},
        {"239.255.255.250", "80"}, {"240.0.0.1", "80"},    {"255.255.255.255", "80"},
    };
    EpollProbeSet set;
    int events = 0;
    set.onConnect = [&](ProbeIndex) { ++events; };
    ProbeIndex k = 0;
    for (const auto& [host, port] : cases) {
        set.Load(++k);
        set.Connect(k, host, port);
        set.SetTag(k, QStringLiteral("Counter Strike|%1").arg(k));
        EXPECT_EQ(set.AttemptsInFlight(), 0) << host << ":" << port;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
    for (ProbeIndex i = 1; i <= k; ++i) {
        EXPECT_TRUE(set.Exists(i));
        EXPECT_EQ(set.Tag(i), QStringLiteral("Counter Strike|%1").arg(i));
        EXPECT_EQ(set.RemoteHostIP(i), "");
    }
}

TEST(EpollProbeSet, IndicesAndDestroyedElements) {
    test::Listeners listeners;
    const std::uint16_t port = listeners.Add("127.0.7.11");
    EpollProbeSet set;
    int events = 0;
    set.onConnect = [&](ProbeIndex) { ++events; };
    EXPECT_EQ(set.UBound(), 0);
    EXPECT_TRUE(set.Exists(0));
    for (ProbeIndex k = 1; k <= 3; ++k) set.Load(k);
    EXPECT_EQ(set.UBound(), 3);

    // Destroying an element abandons its attempt: no event afterwards.
    set.Connect(2, "127.0.7.11", QString::number(port));
    set.Unload(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(set.Exists(2));
    EXPECT_EQ(set.UBound(), 3);
    set.Unload(3);
    EXPECT_EQ(set.UBound(), 1);
    set.Unload(0);  // element 0 is permanent
    EXPECT_TRUE(set.Exists(0));
    set.Unload(1);
    EXPECT_EQ(set.UBound(), 0);
    // With only element 0 left, new elements take indices from 1 again.
    set.Load(1);
    EXPECT_EQ(set.UBound(), 1);
    // Indices go past the 16-bit limit of the classic control.
    set.Load(40000);
    EXPECT_EQ(set.UBound(), 40000);
    EXPECT_FALSE(set.Exists(39999));
}

}  // namespace
}  // namespace qv
