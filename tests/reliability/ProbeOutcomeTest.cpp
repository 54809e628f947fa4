#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>
#include <vector>

#include "net/EpollProbeSet.h"
#include "tests/scanner/Listeners.h"

namespace qv {
namespace {

// The outcomes that finish an attempt before the scan gets round to looking at it, on loopback
// (no root needed): the event loop runs only after the server has already acted, the way it does
// when a busy scan lets events run once per address.
class LateLook : public ::testing::Test {
protected:
    // Lets the kernel deliver what the server did, then runs the event loop for a while.
    void LookLate() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    EpollProbeSet set;
    std::vector<ProbeIndex> connected;
};

// A server that accepts and resets at once did accept: the handshake completed before the reset,
// so the probe reports itself even when the reset is all there is left to read.
TEST_F(LateLook, AcceptedAndResetBeforeTheLoopRunsStillConnects) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000901);  // 127.0.9.1
    socklen_t length = sizeof at;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    const std::uint16_t port = ntohs(at.sin_port);
    set.onConnect = [this](ProbeIndex k) { connected.push_back(k); };
    set.Load(1);
    set.Connect(1, "127.0.9.1", QString::number(port));
    const int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    const linger abort{1, 0};
    setsockopt(accepted, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(accepted);
    close(listener);
    LookLate();
    EXPECT_EQ(connected, std::vector<ProbeIndex>{1});
    EXPECT_EQ(set.RemoteHostIP(1), "127.0.9.1");
}

// A refused attempt read late is still only refused: no Connect event, descriptor given back.
TEST_F(LateLook, RefusedBeforeTheLoopRunsStaysSilent) {
    set.onConnect = [this](ProbeIndex k) { connected.push_back(k); };
    set.Load(1);
    set.Connect(1, "127.0.9.2", QString::number(test::ClosedPort()));
    LookLate();
    EXPECT_TRUE(connected.empty());
    EXPECT_EQ(set.AttemptsInFlight(), 0);
}

}  // namespace
}  // namespace qv
