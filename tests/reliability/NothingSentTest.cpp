#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <cstring>
#include <set>

#include "LabScan.h"
#include "LabServers.h"
#include "NetLab.h"
#include "scanner/ProbeTag.h"

namespace qv {
namespace {

using test::Hit;
using test::LabServers;
using test::NetLab;

// Every frame that crosses the scanner's end of the veth pair, in both directions.
class Capture {
public:
    explicit Capture(const QString& scannerNamespace) {
        test::InNamespace inScanner(scannerNamespace);
        fd_ = socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL));
        if (fd_ < 0) return;
        const int buffer = 32 << 20;
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(ETH_P_ALL);
        at.sll_ifindex = static_cast<int>(if_nametoindex("vs"));
        if (bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Capture() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    struct Segment {
        bool fromScanner;
        std::uint8_t flags;
        int payload;
        QString peer;
    };
    // Every TCP segment captured so far.
    std::vector<Segment> Drain() {
        std::vector<Segment> out;
        unsigned char frame[65536];
        for (;;) {
            const ssize_t n = recv(fd_, frame, sizeof frame, 0);
            if (n < 0) break;
            if (n < ETH_HLEN + 20 || frame[12] != 0x08 || frame[13] != 0x00) continue;  // IPv4 only
            // The IP header sits 14 bytes into the frame, off its natural alignment: copy it out.
            iphdr ip{};
            std::memcpy(&ip, frame + ETH_HLEN, sizeof ip);
            if (ip.protocol != IPPROTO_TCP) continue;
            const int ipLength = ip.ihl * 4;
            tcphdr tcp{};
            if (n < ETH_HLEN + ipLength + static_cast<ssize_t>(sizeof tcp)) continue;
            std::memcpy(&tcp, frame + ETH_HLEN + ipLength, sizeof tcp);
            const int payload = ntohs(ip.tot_len) - ipLength - tcp.doff * 4;
            const bool fromScanner = ip.saddr == htonl(0x0AE7FF01);  // 10.231.255.1
            in_addr peer{fromScanner ? ip.daddr : ip.saddr};
            out.push_back({fromScanner, frame[ETH_HLEN + ipLength + 13], payload,
                           QString::fromLatin1(inet_ntoa(peer))});
        }
        return out;
    }

private:
    int fd_ = -1;
};

// The headless command, run inside the scanner namespace, over a routed /24 with servers that
// listen and servers that accept and reset: the capture on the scanner's link shows handshakes,
// closes and resets, and not one byte of payload in either direction.
TEST(NothingSent, ScanCarriesNoPayloadAndListsExactlyTheServers) {
    const QString why = NetLab::Unavailable();
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    NetLab lab;
    ASSERT_TRUE(lab.ok()) << lab.error().toStdString();
    LabServers servers(lab.HostsName());
    const std::array<int, 4> ticks{1, 1, 1, 1};
    std::set<Hit> expected;
    for (int h = 10; h < 250; h += 40) {
        const QString address = QStringLiteral("10.232.7.%1").arg(h);
        const std::uint16_t port = test::GamePort((h / 40) % 3);
        ASSERT_TRUE(
            servers.Add(address, port,
                        h % 80 == 10 ? LabServers::Kind::ResetAtOnce : LabServers::Kind::Listen));
        test::ExpectServer(expected, address, port, ticks);
    }
    servers.Start();
    Capture capture(lab.ScannerName());
    ASSERT_TRUE(capture.ok()) << "cannot open a packet socket";

    QProcess scan;
    scan.start(
        QStringLiteral("ip"),
        {QStringLiteral("netns"), QStringLiteral("exec"), lab.ScannerName(),
         QStringLiteral(QV_SCAN_COMMAND), QStringLiteral("--from"), QStringLiteral("10.232.7.0"),
         QStringLiteral("--to"), QStringLiteral("10.232.7.255"), QStringLiteral("--game"),
         QStringLiteral("Counter Strike"), QStringLiteral("--game"),
         QStringLiteral("Battlefield 1942"), QStringLiteral("--game"), QStringLiteral("Half-Life"),
         QStringLiteral("--game"), QStringLiteral("Half-Life 2"), QStringLiteral("--format"),
         QStringLiteral("csv")});
    ASSERT_TRUE(scan.waitForFinished(60000));
    ASSERT_EQ(scan.exitCode(), 0) << scan.readAllStandardError().toStdString();
    const auto segments = capture.Drain();

    std::set<Hit> found;
    const QStringList lines =
        QString::fromUtf8(scan.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "Name,Type,Players,IP,Port");
    for (qsizetype l = 1; l < lines.size(); ++l) {
        const QStringList cells = lines[l].split(',');
        ASSERT_EQ(cells.size(), 5) << lines[l].toStdString();
        const QString caption = ProbeTagCaption(cells[1]);
        int game = -1;
        for (int g = 0; g < 4; ++g) {
            if (GameTable()[static_cast<std::size_t>(g)].caption == caption) game = g;
        }
        EXPECT_TRUE(found.insert({game, cells[3]}).second)
            << "listed twice: " << lines[l].toStdString();
    }
    EXPECT_EQ(found, expected);

    int syns = 0, synAcks = 0, resets = 0;
    std::set<QString> handshakes;
    for (const auto& s : segments) {
        EXPECT_EQ(s.payload, 0) << "payload " << (s.fromScanner ? "to " : "from ")
                                << s.peer.toStdString();
        EXPECT_EQ(s.flags & ~(TH_SYN | TH_ACK | TH_FIN | TH_RST), 0)
            << "flags " << int(s.flags) << (s.fromScanner ? " to " : " from ")
            << s.peer.toStdString();
        if (s.fromScanner && s.flags == TH_SYN) ++syns;
        if (!s.fromScanner && s.flags == (TH_SYN | TH_ACK)) {
            ++synAcks;
            handshakes.insert(s.peer);
        }
        if (s.flags & TH_RST) ++resets;
    }
    std::printf("[ figures  ] capture: %zu segments, %d SYN, %d SYN-ACK, %d with RST\n",
                segments.size(), syns, synAcks, resets);
    EXPECT_GE(syns, 256 * 4) << "the capture missed the probes";
    EXPECT_EQ(handshakes.size(), 6u) << "every server completed a handshake";
}

}  // namespace
}  // namespace qv
