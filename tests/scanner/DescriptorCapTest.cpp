#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <random>
#include <set>

#include "FakeForms.h"
#include "Listeners.h"
#include "net/EpollProbeSet.h"
#include "net/SystemTickClock.h"
#include "platform/ReportList.h"
#include "scanner/ProbeTag.h"
#include "scanner/Scanner.h"

namespace qv {
namespace {

// Servers in a child process, so that their descriptors do not count against the scanner's
// lowered limit. Tarpits are listeners whose accept queue is full: the kernel drops further
// SYNs, so a probe to one stays in flight, holding a descriptor, until the sweep destroys it.
class ServerProcess {
public:
    struct Server {
        QString address;
        int game;
    };

    ServerProcess(const std::vector<Server>& servers, const std::vector<QString>& tarpits) {
        int ports[2];
        int release[2];
        if (pipe(ports) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ports[0]);
            ::close(release[1]);
            std::uint16_t gamePorts[4] = {};
            test::Listeners listeners;
            std::vector<int> fillers;
            for (int g = 0; g < 4; ++g) gamePorts[g] = test::ClosedPort();
            for (const Server& s : servers) listeners.Add(s.address, gamePorts[s.game]);
            for (const QString& t : tarpits) {
                listeners.Add(t, gamePorts[0], 0);
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(gamePorts[0]);
                inet_pton(AF_INET, t.toLatin1().constData(), &to.sin_addr);
                ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
                fillers.push_back(fd);
            }
            (void)!::write(ports[1], gamePorts, sizeof gamePorts);
            char byte;
            (void)!::read(release[0], &byte, 1);
            _exit(0);
        }
        ::close(ports[1]);
        ::close(release[0]);
        release_ = release[1];
        if (::read(ports[0], gamePorts_, sizeof gamePorts_) != sizeof gamePorts_) {
            throw std::runtime_error("server process");
        }
        ::close(ports[0]);
    }
    ~ServerProcess() {
        ::close(release_);
        waitpid(pid_, nullptr, 0);
    }
    std::uint16_t Port(int game) const { return gamePorts_[game]; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    std::uint16_t gamePorts_[4] = {};
};

TEST(DescriptorCap, SlashSixteenWithFourGamesUnderALowLimitFindsEveryServer) {
    // 300 tarpits at the start of the range and 60 servers spread over it, each on one game's port.
    std::mt19937 random(1942);
    std::vector<QString> tarpits;
    for (int h = 1; h <= 300; ++h)
        tarpits.push_back(QStringLiteral("127.2.%1.%2").arg(h / 256).arg(h % 256));
    std::vector<ServerProcess::Server> servers;
    std::set<std::pair<int, QString>> expected;
    while (servers.size() < 60) {
        const QString address =
            QStringLiteral("127.2.%1.%2").arg(2 + random() % 254).arg(random() % 256);
        const int game = static_cast<int>(random() % 4);
        if (!expected.insert({game, address}).second) continue;
        servers.push_back({address, game});
    }
    ServerProcess serverProcess(servers, tarpits);

    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    test::FakeForms forms;
    EpollProbeSet probes;
    ReportList list;
    const SystemTickClock clock;
    Scanner scanner(forms, probes, list, clock);
    forms.onChange = [&] { scanner.BuildAddressList(); };
    forms.ticks = {1, 1, 1, 1};
    for (int g = 0; g < 4; ++g) forms.ports[g] = QString::number(serverProcess.Port(g));
    forms.Range("127.2.0.0", "127.2.255.255");

    std::int64_t peakInFlight = 0;
    ProbeIndex highestIndex = 0;
    forms.onDoEvents = [&](long long) {
        peakInFlight = std::max(peakInFlight, probes.AttemptsInFlight());
        highestIndex = std::max(highestIndex, probes.UBound());
    };
    scanner.Refresh();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    EXPECT_EQ(forms.label1, "65536 IP-adresses scanned");
    // The label shows the set's highest index. When every element of the set timed out at once
    // (a burst of tarpit attempts all swept together after the five-second wait) the set was
    // empty and the next probe took index 1 again, so the count may end below 262144; the
    // indices still run far past 32767.
    EXPECT_EQ(forms.label10, QStringLiteral("%1 connections").arg(probes.UBound()));
    EXPECT_GT(highestIndex, 32767) << "indices past 32767 keep counting";
    EXPECT_EQ(peakInFlight, probes.AttemptCapacity()) << "the tarpits fill the allowance";
    std::set<std::pair<int, QString>> found;
    const QString captions[4] = {"Counter Strike", "Battlefield 1942", "Half-Life",
                                 "Half-Life \u00B2"};
    for (int r = 1; r <= list.Count(); ++r) {
        const QString caption = ProbeTagCaption(list.SubItem(r, 1));
        const int game = static_cast<int>(std::find(captions, captions + 4, caption) - captions);
        EXPECT_TRUE(found.insert({game, list.SubItem(r, 3)}).second) << "duplicate row " << r;
    }
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace qv
