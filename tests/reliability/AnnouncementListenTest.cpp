#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <memory>
#include <vector>

#include "LanLab.h"
#include "NetLab.h"
#include "net/AttachedSubnets.h"
#include "net/MulticastAnnouncementSocket.h"
#include "query/protocols/LanAnnouncement.h"
#include "tests/EventuallyTrue.h"

// Hearing the worlds that announce themselves by multicast, on a bridge of namespaces: a world on
// another host of the LAN is heard from its own address and port, a flood keeps only each
// sender's latest announcement, and the group is joined only where asked, and left at the end.
namespace qv {
namespace {

using test::InNamespace;
using test::LanLab;

constexpr const char* WorldHost = "10.233.0.10";

std::uint32_t Address(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

// A world's announcing socket on its host, sending out of the host's own interface, as a game
// sends where no route for multicast is set.
class World {
public:
    World(const QString& ns, const char* address) {
        InNamespace inHost(ns);
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        in_addr out{};
        inet_pton(AF_INET, address, &out);
        setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr = out;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        socklen_t length = sizeof from;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&from), &length);
        port_ = ntohs(from.sin_port);
    }
    ~World() { ::close(fd_); }
    void Announce(const QByteArray& text) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(LanAnnouncementPort);
        to.sin_addr.s_addr = htonl(LanAnnouncementGroup);
        ::sendto(fd_, text.constData(), static_cast<std::size_t>(text.size()), 0,
                 reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    std::uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

class AnnouncementListen : public ::testing::Test {
protected:
    void SetUp() override {
        const QString why = test::NetLab::Unavailable();
        if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        lab = std::make_unique<LanLab>();
        ASSERT_TRUE(lab->ok()) << lab->error().toStdString();
        ASSERT_TRUE(lab->AddHost(WorldHost)) << lab->error().toStdString();
    }

    // The socket in the scanner's namespace, joined in the subnets attached there that `keep`
    // keeps.
    template <typename Keep>
    std::unique_ptr<MulticastAnnouncementSocket> Listen(Keep keep, std::size_t mostSenders = 256) {
        InNamespace inScanner(lab->ScannerName());
        EXPECT_TRUE(inScanner.ok());
        std::vector<Subnet> subnets;
        for (const Subnet& s : AttachedSubnets()) {
            if (keep(s)) subnets.push_back(s);
        }
        return std::make_unique<MulticastAnnouncementSocket>(subnets, LanAnnouncementGroup,
                                                             LanAnnouncementPort, mostSenders);
    }
    static bool Every(const Subnet&) { return true; }

    // The interfaces of the scanner's namespace that are members of the announcements' group.
    QStringList MemberInterfaces() const {
        QProcess p;
        p.start("ip", {"netns", "exec", lab->ScannerName(), "cat", "/proc/net/igmp"});
        p.waitForFinished(10000);
        QStringList members;
        QString device;
        for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split('\n')) {
            const QStringList words = line.simplified().split(' ');
            if (words.size() >= 2 && !line.startsWith('\t') && words[0] != "Idx") {
                device = words[1];
            } else if (words.value(0) == "3C0200E0") {
                members << device;
            }
        }
        return members;
    }

    std::unique_ptr<LanLab> lab;
};

TEST_F(AnnouncementListen, HearsAWorldOfTheLanFromItsAddressAndPort) {
    const auto socket = Listen(Every);
    ASSERT_GE(socket->Joined(), 2) << "the bridge and loopback";
    const World world(lab->HostName(WorldHost), WorldHost);
    Datagram heard;
    // A world repeats itself, as the game does every 1.5 s: the first may go before the join
    // reached the bridge.
    ASSERT_TRUE(test::EventuallyTrue([&] {
        world.Announce("[MOTD]Steve - New World[/MOTD][AD]38211[/AD]");
        return socket->Receive(&heard);
    }));
    EXPECT_EQ(heard.address, Address(WorldHost));
    EXPECT_EQ(heard.port, world.Port());
    EXPECT_EQ(heard.bytes, "[MOTD]Steve - New World[/MOTD][AD]38211[/AD]");
}

// Three worlds announce a thousand times each while nothing is taken: three wait, each its
// latest; with room for two, the third waits until one is taken.
TEST_F(AnnouncementListen, AFloodKeepsOnlyEachSendersLatest) {
    for (const std::size_t room : {std::size_t{256}, std::size_t{2}}) {
        const auto socket = Listen(Every, room);
        std::vector<std::unique_ptr<World>> worlds;
        for (int w = 0; w < 3; ++w) {
            worlds.push_back(std::make_unique<World>(lab->HostName(WorldHost), WorldHost));
        }
        // Joined once a first announcement of each is heard.
        ASSERT_TRUE(test::EventuallyTrue([&] {
            for (const auto& w : worlds) w->Announce("[MOTD]hello[/MOTD][AD]1[/AD]");
            return socket->Waiting() == std::min<std::size_t>(3, room);
        }));
        // In bursts the socket's queue holds, each read up before the next.
        std::int64_t sent = socket->Heard();
        for (int burst = 0; burst < 40; ++burst) {
            for (int n = 0; n < 25; ++n) {
                for (const auto& w : worlds) {
                    w->Announce("[MOTD]n" + QByteArray::number(burst * 25 + n) +
                                "[/MOTD][AD]1[/AD]");
                    ++sent;
                }
            }
            ASSERT_TRUE(test::EventuallyTrue([&] { return socket->Heard() >= sent; }));
        }
        EXPECT_EQ(socket->Waiting(), std::min<std::size_t>(3, room));
        std::vector<std::uint16_t> ports;
        Datagram latest;
        while (socket->Receive(&latest)) {
            EXPECT_EQ(latest.bytes, "[MOTD]n999[/MOTD][AD]1[/AD]");
            ports.push_back(latest.port);
        }
        EXPECT_EQ(ports.size(), std::min<std::size_t>(3, room));
    }
}

TEST_F(AnnouncementListen, JoinsOnlyWhereAskedAndLeavesAtTheEnd) {
    {
        const auto bridge =
            Listen([](const Subnet& s) { return s.Contains(Address("10.233.0.1")); });
        EXPECT_EQ(bridge->Joined(), 1);
        EXPECT_EQ(MemberInterfaces(), QStringList{"br0"});
    }
    EXPECT_EQ(MemberInterfaces(), QStringList{});
    {
        const auto loopback =
            Listen([](const Subnet& s) { return s.Contains(Address("127.0.0.1")); });
        EXPECT_EQ(MemberInterfaces(), QStringList{"lo"});
    }
    EXPECT_EQ(MemberInterfaces(), QStringList{});
}

}  // namespace
}  // namespace qv
