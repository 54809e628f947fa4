#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <map>
#include <memory>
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

}  // namespace
}  // namespace qv
