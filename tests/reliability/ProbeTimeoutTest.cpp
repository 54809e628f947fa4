#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "LabServers.h"
#include "NetLab.h"
#include "net/EpollProbeSet.h"
#include "net/SystemTickClock.h"
#include "platform/ReportList.h"
#include "scanner/Scanner.h"
#include "tests/scanner/FakeForms.h"

// Attempts that the sweep never reaches: those of a cancelled run, and those of a run's last
// positions, which no later position sweeps. Only the kernel can end them then, so it has to give
// each one up at the probe time-out, as the sweep would.
namespace qv {
namespace {

using test::InNamespace;
using test::LabServers;

using ProbeTimeout = test::LabTest;

// Sockets of the calling thread's namespace that are still sending SYNs to `port`.
int SynSentTo(std::uint16_t port) {
    QFile table(QStringLiteral("/proc/thread-self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return -1;
    const QString remotePort = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    int count = 0;
    table.readLine();  // the heading
    while (!table.atEnd()) {
        // sl local_address rem_address st ...; state 02 is SYN-SENT.
        const QStringList fields =
            QString::fromLatin1(table.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() > 3 && fields[2].endsWith(remotePort) && fields[3] == "02") ++count;
    }
    return count;
}

// Lets events run, as the window's loop does between runs, until `done` holds or `milliseconds`
// have passed; gives whether it held.
template <typename Done>
bool RunEventsUntil(EpollProbeSet& probes, Done done, qint64 milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= milliseconds) return false;
        probes.WaitForActivity(20);
        QCoreApplication::processEvents();
    }
    return true;
}

// Whether a non-blocking connect has been accepted.
bool Accepted(int fd) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1 || (p.revents & (POLLERR | POLLHUP)) != 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    return error == 0;
}

// A routed block whose every SYN is dropped, scanned with a two-second time-out and cancelled
// after 30 of its 40 addresses; the window then only lets events run, as it does after a run.
// Every attempt must be given up by the kernel at the time-out: no socket left sending SYNs, every
// descriptor back. A server that the block lets through after that must never become a row.
TEST_F(ProbeTimeout, CancelledAttemptsAreGivenUpAtTheTimeOut) {
    constexpr std::int32_t TimeoutSeconds = 2;
    constexpr int Addresses = 40;
    constexpr int Launched = 30;
    const QString server = QStringLiteral("10.232.5.7");
    constexpr std::uint16_t GamePort = 27015;  // Counter Strike, the only game ticked
    // A port no game is looked for on, for the test's own attempt (see below).
    constexpr std::uint16_t WitnessPort = 14568;

    LabServers servers(lab->HostsName());
    ASSERT_TRUE(servers.Add(server, GamePort)) << servers.error().toStdString();
    ASSERT_TRUE(servers.Add(server, WitnessPort)) << servers.error().toStdString();
    QStringList silent;
    for (int a = 0; a < Addresses; ++a) silent << QStringLiteral("10.232.5.%1").arg(a);
    ASSERT_TRUE(lab->Nft(QStringLiteral("table inet lab {\n"
                                        " set silent { type ipv4_addr; elements = { %1 } }\n"
                                        " chain input {\n"
                                        "  type filter hook input priority 0;\n"
                                        "  ip daddr @silent tcp flags & (syn | ack) == syn drop\n"
                                        " }\n}\n")
                             .arg(silent.join(QStringLiteral(", ")))))
        << lab->error().toStdString();

    InNamespace inScanner(lab->ScannerName());
    ASSERT_TRUE(inScanner.ok());
    test::FakeForms forms;
    EpollProbeSet probes;
    ReportList list;
    const SystemTickClock clock;
    Scanner scanner(forms, probes, list, clock);
    forms.onChange = [&scanner] { scanner.BuildAddressList(); };
    forms.ticks = {1, 0, 0, 0};
    forms.Range(QStringLiteral("10.232.5.0"), QStringLiteral("10.232.5.%1").arg(Addresses - 1));
    scanner.ProbeTimeoutSeconds = TimeoutSeconds;
    // Each position lets events run once before it launches: Cancel arrives in the step of the
    // position after the last one to launch.
    forms.onDoEvents = [&](long long step) {
        if (step == Launched + 1) scanner.Cancel();
    };

    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    scanner.Refresh();
    ASSERT_EQ(probes.UBound(), Launched);
    const int synSentAtCancel = SynSentTo(GamePort);

    // The test's own attempt to the server, left to the kernel's own retries. The block lets the
    // server through later on; this attempt's next SYN then reaches it, and by then a probe's
    // would have too, had it still been trying: probes started just before this and resend on the
    // same schedule.
    const int witness = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(witness, 0);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeWitness{witness};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(WitnessPort);
    inet_pton(AF_INET, server.toLatin1().constData(), &to.sin_addr);
    ::connect(witness, reinterpret_cast<const sockaddr*>(&to), sizeof to);

    // Generous against a busy machine: the kernel gives up at the time-out itself.
    constexpr int DeadlineMilliseconds = (TimeoutSeconds + 10) * 1000;
    const bool givenUp = RunEventsUntil(
        probes, [&] { return SynSentTo(GamePort) == 0 && probes.AttemptsInFlight() == 0; },
        DeadlineMilliseconds - sinceLaunch.elapsed());
    const double givenUpAfter = sinceLaunch.elapsed() / 1000.0;
    std::printf(
        "[ figures  ] %d attempts sending SYNs at Cancel; %d still after %.2f s, %lld "
        "holding a descriptor\n",
        synSentAtCancel, SynSentTo(GamePort), givenUpAfter,
        static_cast<long long>(probes.AttemptsInFlight()));
    EXPECT_TRUE(givenUp) << "attempts outlived a " << TimeoutSeconds << " s time-out";
    EXPECT_EQ(SynSentTo(GamePort), 0);
    EXPECT_EQ(probes.AttemptsInFlight(), 0);
    EXPECT_EQ(probes.UBound(), Launched) << "the elements stay until the sweep or the next run";

    ASSERT_TRUE(lab->Nft(QStringLiteral("delete element inet lab silent { %1 }\n").arg(server)))
        << lab->error().toStdString();
    ASSERT_TRUE(RunEventsUntil(
        probes, [&] { return Accepted(witness); }, 120000))
        << "the server never answered the test's own attempt";
    // An accepted probe is reported on a later pass of the event loop.
    RunEventsUntil(
        probes, [&] { return list.Count() > 0 || probes.AttemptsInFlight() == 0; }, 5000);
    EXPECT_EQ(list.Count(), 0) << "a server answered after the time-out and became a row";
}

}  // namespace
}  // namespace qv
