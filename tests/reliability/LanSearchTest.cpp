#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "LanLab.h"
#include "NetLab.h"
#include "tests/query/FakeGameServer.h"
#include "tests/query/ReplyLayouts.h"

// Finding the servers of a LAN on a bridge of namespaces, a host each: the broadcast reaches the
// servers bound to every address, and the sweep after it finds the one bound to its own address,
// which never hears a broadcast. Each server is listed once, under the game its answer names,
// with the port it answered on.
namespace qv {
namespace {

using test::FakeGameServer;
using test::InNamespace;
using test::LanLab;

struct Row {
    QString game;
    int port = 0;
    int queryPort = 0;
    QString name;
};

class LanSearch : public ::testing::Test {
protected:
    void SetUp() override {
        MakeLab({"10.233.0.10", "10.233.0.20", "10.233.0.30", "10.233.0.40"});
        if (!lab) return;
        // A server box with two Counter Strike servers, a Half-Life 2 Deathmatch server and a
        // Battlefield 1942 server, each bound to every address of its host; and a Counter Strike
        // server started for its own address only.
        Serve("10.233.0.10", "0.0.0.0", 27015, Source("Box one", "cstrike"));
        Serve("10.233.0.10", "0.0.0.0", 27017, Source("Box two", "cstrike"));
        Serve("10.233.0.20", "0.0.0.0", 27015, Source("Deathmatch", "hl2mp"));
        Serve("10.233.0.30", "0.0.0.0", 23000,
              test::AnswerStatus(test::GameSpyStatus({"Wake", "wake", 4, 64, 0})));
        Serve("10.233.0.40", "10.233.0.40", 27015, Source("Bound", "cstrike"));
    }

    // The bridge with a host for each address; none, the test skipped or failed, when the
    // machine gives no namespaces or the lab cannot be made.
    void MakeLab(std::initializer_list<const char*> hosts) {
        const QString why = test::NetLab::Unavailable();
        if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        auto made = std::make_unique<LanLab>();
        ASSERT_TRUE(made->ok()) << made->error().toStdString();
        for (const char* host : hosts) {
            ASSERT_TRUE(made->AddHost(host)) << made->error().toStdString();
        }
        lab = std::move(made);
    }

    void TearDown() override {
        servers.clear();
        lab.reset();
    }

    static FakeGameServer::Respond Source(const QByteArray& name, const QByteArray& folder) {
        test::Fields fields{name, "de_dust2", 3, 16, 0};
        fields.folder = folder;
        return test::AnswerInfo({test::SourceInfo(fields)});
    }

    void Serve(const QString& host, const QString& bind, std::uint16_t port,
               FakeGameServer::Respond respond) {
        InNamespace inHost(lab->HostName(host));
        ASSERT_TRUE(inHost.ok());
        servers.push_back(std::make_unique<FakeGameServer>(bind, std::move(respond), false, port));
    }

    // The command in the scanner's namespace, its rows by "address:port".
    std::map<QString, Row> Scan(const QStringList& arguments) {
        QProcess scan;
        scan.start(QStringLiteral("ip"),
                   QStringList{QStringLiteral("netns"), QStringLiteral("exec"), lab->ScannerName(),
                               QStringLiteral(QV_SCAN_COMMAND)} +
                       arguments + games + QStringList{"--format", "json"});
        EXPECT_TRUE(scan.waitForFinished(120000));
        EXPECT_EQ(scan.exitCode(), 0) << scan.readAllStandardError().toStdString();
        std::map<QString, Row> rows;
        const QByteArray out = scan.readAllStandardOutput();
        for (const QJsonValue& value : QJsonDocument::fromJson(out).array()) {
            const QJsonObject row = value.toObject();
            const QString key = row["ip"].toString() + QLatin1Char(':') +
                                QString::number(row["query_port"].toInt());
            EXPECT_EQ(rows.count(key), 0u) << "listed twice: " << key.toStdString();
            rows[key] = {row["game"].toString(), row["port"].toInt(), row["query_port"].toInt(),
                         row["name"].toString()};
        }
        return rows;
    }

    std::unique_ptr<LanLab> lab;
    std::vector<std::unique_ptr<FakeGameServer>> servers;
    QStringList games{"--game",      "Counter Strike", "--game",
                      "Half-Life 2", "--game",         "Battlefield 1942"};
};

TEST_F(LanSearch, TheSweepFindsEveryServerOnceUnderItsOwnGame) {
    const auto rows = Scan({"10.233.0.0/24", "--find-by-query"});
    ASSERT_EQ(rows.size(), 5u);
    const std::map<QString, Row> expected{
        {"10.233.0.10:27015", {"Counter Strike", 27015, 27015, "Box one"}},
        {"10.233.0.10:27017", {"Counter Strike", 27017, 27017, "Box two"}},
        {"10.233.0.20:27015", {"Half-Life \u00B2", 27015, 27015, "Deathmatch"}},
        {"10.233.0.30:23000", {"Battlefield 1942", 14567, 23000, "Wake"}},
        {"10.233.0.40:27015", {"Counter Strike", 27015, 27015, "Bound"}},
    };
    for (const auto& [key, row] : expected) {
        ASSERT_EQ(rows.count(key), 1u) << key.toStdString();
        const Row& got = rows.at(key);
        EXPECT_EQ(got.game, row.game) << key.toStdString();
        EXPECT_EQ(got.port, row.port) << key.toStdString();
        EXPECT_EQ(got.name, row.name) << key.toStdString();
    }
}

TEST_F(LanSearch, LanListsTheServersThatHearTheBroadcast) {
    const auto rows = Scan({"--lan"});
    EXPECT_EQ(rows.size(), 4u);
    for (const char* key :
         {"10.233.0.10:27015", "10.233.0.10:27017", "10.233.0.20:27015", "10.233.0.30:23000"}) {
        EXPECT_EQ(rows.count(key), 1u) << key;
    }
    EXPECT_EQ(rows.count("10.233.0.40:27015"), 0u) << "bound to its own address, it never hears";
}

FakeGameServer::Respond AnswerQuake(const QByteArray& name, const QByteArray& gamename) {
    const QByteArray status = test::QuakeStatus(
        "\\sv_hostname\\" + name + "\\mapname\\m\\gamename\\" + gamename + "\\sv_maxclients\\8");
    return [status](const QByteArray& request) {
        return request.endsWith("getstatus") ? std::vector<QByteArray>{status}
                                             : std::vector<QByteArray>{};
    };
}

// One server of each family on a host of its own, each where that family's LAN list looks: a
// Team Fortress 2 server on the second port of the Steam block, a Quake III server on the second
// of its block, a Call of Duty 4 server on its base port, an Unreal Tournament server whose query
// port is off its default and known only to its beacon, and an Unreal Tournament 2004 server.
class LanFamilies : public LanSearch {
protected:
    void SetUp() override {
        MakeLab({"10.233.0.11", "10.233.0.12", "10.233.0.13", "10.233.0.14", "10.233.0.15"});
        if (!lab) return;
        test::Fields fortress{"Fortress", "ctf_2fort", 2, 24, 0};
        fortress.folder = "tf";
        fortress.appId = 440;
        Serve("10.233.0.11", "0.0.0.0", 27016, test::AnswerInfo({test::SourceInfo(fortress)}));
        Serve("10.233.0.12", "0.0.0.0", 27961, AnswerQuake("Arena", "baseq3"));
        Serve("10.233.0.13", "0.0.0.0", 28960, AnswerQuake("Crash", "Call of Duty 4"));
        Serve("10.233.0.14", "0.0.0.0", 7790,
              test::AnswerStatus({"\\gamename\\ut\\hostname\\Deck\\hostport\\7789\\numplayers"
                                  "\\0\\maxplayers\\16\\queryid\\1.1\\final\\"}));
        Serve("10.233.0.14", "0.0.0.0", 8777, [](const QByteArray& request) {
            return request == "REPORTQUERY" ? std::vector<QByteArray>{"ut 7790"}
                                            : std::vector<QByteArray>{};
        });
        Serve("10.233.0.15", "0.0.0.0", 7778, [](const QByteArray& request) {
            return request == QByteArray("\x79\x00\x00\x00\x00", 5)
                       ? std::vector<QByteArray>{test::UnrealInfo("Torlan", "ONS-Torlan",
                                                                  "ONSOnslaughtGame", 0, 32)}
                       : std::vector<QByteArray>{};
        });
    }
};

TEST_F(LanFamilies, LanFindsOneServerOfEachFamilyUnderItsOwnGame) {
    const std::map<QString, Row> expected{
        {"10.233.0.11:27016", {"Team Fortress 2", 27016, 27016, "Fortress"}},
        {"10.233.0.12:27961", {"Quake III Arena", 27961, 27961, "Arena"}},
        {"10.233.0.13:28960", {"Call of Duty 4", 28960, 28960, "Crash"}},
        {"10.233.0.14:7790", {"Unreal Tournament", 7789, 7790, "Deck"}},
        {"10.233.0.15:7778", {"Unreal Tournament 2004", 7777, 7778, "Torlan"}},
    };
    // The five games named, then every game: the same five, each once.
    for (const QStringList& named : {QStringList{"--game", "tf2", "--game", "q3", "--game", "cod4",
                                                 "--game", "ut99", "--game", "ut2004"},
                                     QStringList{}}) {
        games = named;
        const auto rows = Scan({"--lan"});
        EXPECT_EQ(rows.size(), expected.size()) << named.join(' ').toStdString();
        for (const auto& [key, row] : expected) {
            ASSERT_EQ(rows.count(key), 1u) << key.toStdString();
            const Row& got = rows.at(key);
            EXPECT_EQ(got.game, row.game) << key.toStdString();
            EXPECT_EQ(got.port, row.port) << key.toStdString();
            EXPECT_EQ(got.name, row.name) << key.toStdString();
        }
    }
}

// A Minecraft: Java Edition server on a host of its own: it takes connections on its port and
// answers the status ask of each with `json`, and it announces itself to the LAN the way a world
// opened to LAN does, more often than the game (every 200 ms) so that a listen hears it early.
class JavaWorld {
public:
    JavaWorld(const QString& ns, const char* address, const QByteArray& json) {
        test::InNamespace inHost(ns);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, address, &at.sin_addr);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(listener_, 8);
        socklen_t length = sizeof at;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
        announcer_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        setsockopt(announcer_, IPPROTO_IP, IP_MULTICAST_IF, &at.sin_addr, sizeof at.sin_addr);
        const QByteArray reply = test::JavaStatusFrame(json);
        const QByteArray announcement =
            "[MOTD]Steve - Hilltop[/MOTD][AD]" + QByteArray::number(port_) + "[/AD]";
        thread_ = std::thread([this, reply, announcement] { Serve(reply, announcement); });
    }
    ~JavaWorld() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
        ::close(announcer_);
    }
    std::uint16_t Port() const { return port_; }

private:
    void Serve(const QByteArray& reply, const QByteArray& announcement) {
        sockaddr_in group{};
        group.sin_family = AF_INET;
        group.sin_port = htons(4445);
        inet_pton(AF_INET, "224.0.2.60", &group.sin_addr);
        while (!stop_) {
            ::sendto(announcer_, announcement.constData(),
                     static_cast<std::size_t>(announcement.size()), 0,
                     reinterpret_cast<const sockaddr*>(&group), sizeof group);
            pollfd wait{listener_, POLLIN, 0};
            if (::poll(&wait, 1, 200) <= 0) continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // The handshake and the status request end in "01 00"; then the answer, and done.
            QByteArray asked;
            char buffer[512];
            pollfd more{client, POLLIN, 0};
            while (!asked.endsWith(QByteArray("\x01\x00", 2)) && ::poll(&more, 1, 2000) > 0) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                asked.append(buffer, static_cast<qsizetype>(n));
            }
            (void)!::send(client, reply.constData(), static_cast<std::size_t>(reply.size()),
                          MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int listener_ = -1;
    int announcer_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A LAN search for Minecraft hears a world opened to LAN announce itself from another host and
// asks it over TCP where the announcement says, and finds a Bedrock server by broadcast; each is
// listed once, under its own game.
class LanMinecraft : public LanSearch {
protected:
    void SetUp() override { MakeLab({"10.233.0.21", "10.233.0.22"}); }
};

TEST_F(LanMinecraft, LanHearsAWorldAndFindsABedrockServer) {
    if (!lab) return;
    JavaWorld world(lab->HostName("10.233.0.21"), "10.233.0.21",
                    R"({"version":{"name":"1.20.4","protocol":765},)"
                    R"("players":{"max":8,"online":1,"sample":[{"name":"Steve","id":"0"}]},)"
                    R"("description":{"text":"Hilltop"}})");
    Serve("10.233.0.22", "0.0.0.0", 19132,
          test::AnswerPing(test::BedrockPong("MCPE;Island;390;1.20.1;2;10;7;Island;Survival;1;")));
    games = {"--game", "minecraft", "--game", "bedrock"};
    const auto rows = Scan({"--lan"});
    EXPECT_EQ(rows.size(), 2u);
    const QString java = QStringLiteral("10.233.0.21:%1").arg(world.Port());
    ASSERT_EQ(rows.count(java), 1u) << java.toStdString();
    EXPECT_EQ(rows.at(java).game, "Minecraft");
    EXPECT_EQ(rows.at(java).name, "Hilltop");
    ASSERT_EQ(rows.count("10.233.0.22:19132"), 1u);
    EXPECT_EQ(rows.at("10.233.0.22:19132").game, "Minecraft: Bedrock Edition");
}

}  // namespace
}  // namespace qv
