#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "FakeGameServer.h"
#include "ReplyLayouts.h"
#include "tests/headless/CommandRunner.h"

namespace qv {
namespace {

using test::FakeGameServer;
using test::Fields;

std::map<QString, QJsonObject> RowsByAddress(const std::string& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    std::map<QString, QJsonObject> rows;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject row = value.toObject();
        rows[row["ip"].toString()] = row;
    }
    return rows;
}

QString Port(std::uint16_t port) {
    return QString::number(port);
}

// One fake server per case on 127.0.93.x, each on a port of its own, every one listening on TCP
// too so that the scan finds it first.
class QueryAfterScan : public ::testing::Test {
protected:
    QStringList Arguments(const char* format) const {
        return {"--from",
                "127.0.93.1",
                "--to",
                "127.0.93.9",
                "--format",
                format,
                "--query",
                "--query-timeout",
                "0.3",
                "--game",
                "Counter Strike=" + Port(plain.Port()),
                "--game",
                "Half-Life 2=" + Port(challenged.Port()),
                "--game",
                "Half-Life=" + Port(older.Port()),
                "--game",
                "Battlefield 1942=" + Port(bfGamePort),
                "--query-port",
                "Battlefield 1942=" + Port(battlefield.Port())};
    }

    FakeGameServer plain{"127.0.93.1",
                         test::AnswerInfo({test::SourceInfo({"Plain", "de_dust2", 7, 16, 2})})};
    FakeGameServer challenged{
        "127.0.93.2",
        test::AnswerAfterChallenge(test::Challenge(0x5EED),
                                   {test::SourceInfo({"Asks first", "cs_office", 3, 24, 1})})};
    FakeGameServer older{"127.0.93.3",
                         test::AnswerInfo({test::OlderInfo({"Old timer", "crossfire", 5, 12, 0})})};
    FakeGameServer battlefield{
        "127.0.93.5",
        test::AnswerStatus(test::GameSpyStatus({"Wake Island (24/7)", "Wake Island", 4, 64}, 3)),
        false};
    std::uint16_t bfGamePort = battlefield.ListenTcpElsewhere();
};

TEST_F(QueryAfterScan, EveryProtocolAndCaseFillsItsRow) {
    const test::CommandResult result = test::RunCommand(Arguments("json"));
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = RowsByAddress(result.out);
    ASSERT_EQ(rows.size(), 4u) << result.out;
    const struct {
        const char* ip;
        const char* name;
        const char* map;
        int players;
        int max;
        QJsonValue bots;
    } expected[] = {
        {"127.0.93.1", "Plain", "de_dust2", 7, 16, 2},
        {"127.0.93.2", "Asks first", "cs_office", 3, 24, 1},
        {"127.0.93.3", "Old timer", "crossfire", 5, 12, 0},
        {"127.0.93.5", "Wake Island (24/7)", "Wake Island", 4, 64, QJsonValue::Null},
    };
    for (const auto& e : expected) {
        const QJsonObject row = rows.at(e.ip);
        EXPECT_EQ(row["query"].toString(), "answered") << e.ip;
        EXPECT_EQ(row["name"].toString(), e.name);
        EXPECT_EQ(row["Name"].toString(), e.name);
        EXPECT_EQ(row["map"].toString(), e.map);
        EXPECT_EQ(row["players"].toInt(), e.players);
        EXPECT_EQ(row["max_players"].toInt(), e.max);
        EXPECT_EQ(row["Players"].toString(), QString("%1/%2").arg(e.players).arg(e.max));
        EXPECT_EQ(row["bots"], e.bots) << e.ip;
    }
    EXPECT_EQ(rows.at("127.0.93.5")["port"].toInt(), bfGamePort);
    EXPECT_EQ(rows.at("127.0.93.5")["query_port"].toInt(), battlefield.Port());
    // One ask each, the challenged server's repeat beside it.
    EXPECT_EQ(plain.Received().size(), 1u);
    EXPECT_EQ(challenged.Received().size(), 2u);
    EXPECT_EQ(battlefield.Received().size(), 1u);
}

TEST_F(QueryAfterScan, WithoutTheOptionNothingIsSentAndTheRowsKeepTheirDots) {
    QStringList arguments = Arguments("csv");
    arguments.removeAll("--query");
    arguments.removeAll("--query-timeout");
    arguments.removeAll("0.3");
    arguments.removeAll("--query-port");
    arguments.removeLast();
    const test::CommandResult result = test::RunCommand(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(QString::fromStdString(result.out).count(",..,"), 4) << result.out;
    for (const FakeGameServer* s : {&plain, &challenged, &older, &battlefield}) {
        EXPECT_TRUE(s->Received().empty());
    }
}

// Servers found by the scan that answer badly or not at all keep "..", and JSON says why.
TEST(QueryAfterScanFaults, SilentAndBadServersKeepTheirDots) {
    FakeGameServer silent{"127.0.94.1",
                          [](const QByteArray&) { return std::vector<QByteArray>{}; }};
    FakeGameServer garbled{
        "127.0.94.2", [](const QByteArray&) {
            return std::vector<QByteArray>{QByteArray("\xFF\xFF\xFF\xFFI\x11no end")};
        }};
    const test::CommandResult result = test::RunCommand(
        {"--from", "127.0.94.1", "--to", "127.0.94.3", "--format", "json", "--query",
         "--query-timeout", "0.2", "--game", "Counter Strike=" + Port(silent.Port()), "--game",
         "Half-Life=" + Port(garbled.Port())});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = RowsByAddress(result.out);
    ASSERT_EQ(rows.size(), 2u) << result.out;
    EXPECT_EQ(rows.at("127.0.94.1")["query"].toString(), "no answer");
    EXPECT_EQ(rows.at("127.0.94.2")["query"].toString(), "bad answer");
    for (const auto& [ip, row] : rows) {
        EXPECT_EQ(row["Name"].toString(), "..") << ip.toStdString();
        EXPECT_EQ(row["Players"].toString(), "..");
        EXPECT_TRUE(row["name"].isNull());
        EXPECT_TRUE(row["players"].isNull());
    }
    // Ask and one retry, never more; what was ignored is counted, for a script reading JSON as
    // one JSON object on standard error.
    EXPECT_EQ(silent.Received().size(), 2u);
    EXPECT_EQ(garbled.Received().size(), 2u);
    QJsonParseError error{};
    const QJsonObject counts =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.err), &error)
            .object()["queries"]
            .toObject();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.err;
    EXPECT_EQ(counts["packets_sent"].toInt(), 4) << result.err;
    EXPECT_EQ(counts["answered"].toInt(-1), 0) << result.err;
    EXPECT_EQ(counts["no_answer"].toInt(), 1) << result.err;
    EXPECT_EQ(counts["bad_answer"].toInt(), 1) << result.err;
    EXPECT_EQ(counts["ignored"]["truncated"].toInt(), 2) << result.err;
}

// Servers that speak only UDP: invisible to the TCP scan, found by the sweep of queries.
TEST(FindByQuery, FindsUdpOnlyServersInTheRange) {
    const std::vector<QByteArray> split = test::Split(
        test::SourceInfo({"Split in three", "de_nuke", 9, 32, 4}), 3, test::SplitLayout::Source);
    FakeGameServer splitServer{"127.0.95.7", test::AnswerInfo(split), false};
    FakeGameServer sameOnAnother{"127.0.95.200", test::AnswerInfo(split), false,
                                 splitServer.Port()};
    FakeGameServer battlefield{
        "127.0.95.30", test::AnswerStatus(test::GameSpyStatus({"Berlin 24/7", "Berlin", 0, 32}, 2)),
        false};
    FakeGameServer outside{"127.0.96.1", test::AnswerInfo(split), false, splitServer.Port()};
    const QStringList games{"--game",       "Counter Strike=" + Port(splitServer.Port()),
                            "--game",       "Battlefield 1942",
                            "--query-port", "Battlefield 1942=" + Port(battlefield.Port())};

    const test::CommandResult tcp = test::RunCommand(
        QStringList{"--from", "127.0.95.1", "--to", "127.0.95.254", "--timeout", "1", "--format",
                    "csv", "--game", "Counter Strike=" + Port(splitServer.Port())});
    ASSERT_EQ(tcp.status, 0) << tcp.err;
    EXPECT_EQ(tcp.out, "Name,Type,Players,IP,Port\n") << "nothing listens on TCP";

    const test::CommandResult result = test::RunCommand(
        QStringList{"--find-by-query", "--from", "127.0.95.1", "--to", "127.0.95.254",
                    "--query-timeout", "0.3", "--rate", "2000", "--format", "json"} +
        games);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = RowsByAddress(result.out);
    ASSERT_EQ(rows.size(), 3u) << result.out;
    EXPECT_EQ(rows.at("127.0.95.7")["Name"].toString(), "Split in three");
    EXPECT_EQ(rows.at("127.0.95.7")["Players"].toString(), "9/32");
    EXPECT_EQ(rows.at("127.0.95.7")["bots"].toInt(), 4);
    EXPECT_TRUE(rows.at("127.0.95.7")["Type"].toString().startsWith("Counter Strike|"));
    EXPECT_EQ(rows.at("127.0.95.200")["map"].toString(), "de_nuke");
    EXPECT_EQ(rows.at("127.0.95.30")["name"].toString(), "Berlin 24/7");
    EXPECT_EQ(rows.at("127.0.95.30")["game"].toString(), "Battlefield 1942");
    EXPECT_EQ(rows.at("127.0.95.30")["query_port"].toInt(), battlefield.Port());
    EXPECT_TRUE(outside.Received().empty()) << "nothing goes outside the range";
}

// What an answer says beside its name, how long it took, and with --players who is on it; a
// server that never answers has none of it.
TEST(QueryDetails, PingFieldsAndPlayersOfAnAnsweredRowOnly) {
    const QByteArray challenge = test::Challenge(0x5A5A0001);
    FakeGameServer answering{
        "127.0.32.1",
        test::AnswerEach(
            {test::AnswerInfo({test::SourceInfo({"Full house", "de_inferno", 2, 16, 0})}),
             test::AnswerPlayers(challenge,
                                 {test::SourcePlayers({{"Ann", 3, 61.5f}, {"Bob", 9, 7.0f}})})})};
    FakeGameServer silent{"127.0.32.2", [](const QByteArray&) { return std::vector<QByteArray>{}; },
                          true, answering.Port()};
    const test::CommandResult result = test::RunCommand(
        {"127.0.32.1-3", "--query", "--players", "--query-timeout", "0.3", "--timeout", "1",
         "--format", "json", "--game", "Counter Strike=" + Port(answering.Port())});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = RowsByAddress(result.out);
    ASSERT_EQ(rows.size(), 2u) << result.out;
    const QJsonObject& full = rows.at("127.0.32.1");
    EXPECT_TRUE(full["ping_ms"].isDouble()) << result.out;
    EXPECT_GE(full["ping_ms"].toInt(-1), 0);
    EXPECT_EQ(full["password"], QJsonValue(false));
    EXPECT_EQ(full["vac"], QJsonValue(true));
    EXPECT_EQ(full["version"].toString(), "1.0.0.71");
    EXPECT_EQ(full["dedicated"], QJsonValue(true));
    EXPECT_EQ(full["os"].toString(), "linux");
    const QJsonArray players = full["players_list"].toArray();
    ASSERT_EQ(players.size(), 2) << result.out;
    EXPECT_EQ(players[0].toObject(), (QJsonObject{{"name", "Ann"}, {"score", 3}, {"seconds", 61}}));
    EXPECT_EQ(players[1].toObject()["name"].toString(), "Bob");
    const QJsonObject& quiet = rows.at("127.0.32.2");
    for (const char* field :
         {"ping_ms", "password", "vac", "version", "dedicated", "os", "players_list"}) {
        EXPECT_TRUE(quiet[field].isNull()) << field;
    }
}

// Servers on a port three ticked games share: each listed once, under the game its answer names,
// and not under the others.
TEST(FindByQuery, EachServerOnceUnderTheGameItsAnswerNames) {
    FakeGameServer counterStrike{
        "127.0.30.1", test::AnswerInfo({test::SourceInfo({"CS", "de_nuke", 1, 8, 0})}), false};
    Fields hl2{"DM", "dm_lockdown", 2, 8, 0};
    hl2.folder = "hl2mp";
    FakeGameServer deathmatch{"127.0.30.2", test::AnswerInfo({test::SourceInfo(hl2)}), false,
                              counterStrike.Port()};
    const QString port = Port(counterStrike.Port());
    const test::CommandResult result = test::RunCommand(
        {"127.0.30.1-3", "--find-by-query", "--query-timeout", "0.3", "--format", "json", "--game",
         "Counter Strike=" + port, "--game", "Half-Life 2=" + port, "--game", "Half-Life=" + port});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = RowsByAddress(result.out);
    ASSERT_EQ(rows.size(), 2u) << result.out;
    EXPECT_EQ(rows.at("127.0.30.1")["game"].toString(), "Counter Strike");
    EXPECT_EQ(rows.at("127.0.30.2")["game"].toString(), "Half-Life \u00B2");
    EXPECT_EQ(rows.at("127.0.30.2")["reply_game"].toString(), "Half-Life \u00B2");
    EXPECT_EQ(rows.at("127.0.30.2")["port"].toInt(), counterStrike.Port());
}

// A server of each family, each on a port of its own: found by the sweep, listed under its own
// game with its family, and with --players who is on it, from the status reply where it lists
// them and from the players ask where it does not.
TEST(FindByQuery, EveryFamilyWithItsPlayers) {
    FakeGameServer quake{"127.0.33.1",
                         [](const QByteArray& request) {
                             if (!request.endsWith("getstatus")) return std::vector<QByteArray>{};
                             return std::vector<QByteArray>{test::QuakeStatus(
                                 "\\sv_hostname\\^1Q3 ^7DM\\mapname\\q3dm6\\gamename\\baseq3"
                                 "\\sv_maxclients\\12",
                                 {"8 20 \"^4Doom\"", "3 0 \"Visor\""})};
                         },
                         false};
    FakeGameServer unreal{
        "127.0.33.2",
        [](const QByteArray& request) {
            if (request == QByteArray("\x79\x00\x00\x00\x00", 5)) {
                return std::vector<QByteArray>{
                    test::UnrealInfo("Torlan", "ONS-Torlan", "ONSOnslaughtGame", 2, 32, 7777)};
            }
            if (request != QByteArray("\x79\x00\x00\x00\x02", 5)) return std::vector<QByteArray>{};
            return std::vector<QByteArray>{
                test::UnrealPlayers({{test::UnrealString("Jakob"), 12}}),
                test::UnrealPlayers({{test::UnrealWideString(QStringLiteral("Z\u00F6e")), 4}})};
        },
        false};
    FakeGameServer tournament{
        "127.0.33.3",
        test::AnswerStatus({"\\gamename\\ut\\hostname\\Deck\\hostport\\7777\\mapname"
                            "\\DM-Deck16][\\numplayers\\1\\maxplayers\\16\\player_0\\Tick"
                            "\\frags_0\\9\\queryid\\23.1\\final\\"}),
        false};
    Fields fortress{"2fort", "ctf_2fort", 1, 24, 0};
    fortress.folder = "tf";
    fortress.appId = 440;
    const QByteArray challenge = test::Challenge(0x7F2);
    FakeGameServer steam{
        "127.0.33.4",
        test::AnswerEach(
            {test::AnswerInfo({test::SourceInfo(fortress)}),
             test::AnswerPlayers(challenge, {test::SourcePlayers({{"Heavy", 30, 9.0f}})})}),
        false};
    const test::CommandResult result = test::RunCommand(
        {"127.0.33.1-9", "--find-by-query", "--players", "--query-timeout", "0.3", "--format",
         "json", "--game", "q3=" + Port(quake.Port()), "--game",
         "ut2004=" + Port(unreal.Port() - 1), "--game", "ut99", "--query-port",
         "ut99=" + Port(tournament.Port()), "--game", "tf2=" + Port(steam.Port())});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = RowsByAddress(result.out);
    ASSERT_EQ(rows.size(), 4u) << result.out;
    const struct {
        const char* ip;
        const char* game;
        const char* family;
        const char* name;
        const char* players;
        QStringList listed;
    } expected[] = {
        {"127.0.33.1", "Quake III Arena", "Quake III", "Q3 DM", "2/12", {"Doom", "Visor"}},
        {"127.0.33.2",
         "Unreal Tournament 2004",
         "Unreal Engine 2",
         "Torlan",
         "2/32",
         {"Jakob", "Z\u00F6e"}},
        {"127.0.33.3", "Unreal Tournament", "GameSpy", "Deck", "1/16", {"Tick"}},
        {"127.0.33.4", "Team Fortress 2", "Valve A2S", "2fort", "1/24", {"Heavy"}},
    };
    for (const auto& e : expected) {
        const QJsonObject& row = rows.at(e.ip);
        EXPECT_EQ(row["game"].toString(), e.game) << e.ip;
        EXPECT_EQ(row["family"].toString(), e.family) << e.ip;
        EXPECT_EQ(row["Name"].toString(), e.name) << e.ip;
        EXPECT_EQ(row["Players"].toString(), e.players) << e.ip;
        QStringList listed;
        for (const QJsonValue& player : row["players_list"].toArray()) {
            listed << player.toObject()["name"].toString();
        }
        EXPECT_EQ(listed, e.listed) << e.ip << ": " << result.out;
    }
    EXPECT_EQ(rows.at("127.0.33.2")["port"].toInt(), 7777) << "the game port its answer names";
    // The Quake III server answers one status ask, which lists its players too.
    EXPECT_EQ(quake.Received().size(), 1u);
}

// --lan asks by broadcast alone: a server bound to every address of the machine hears it on
// loopback's broadcast address and is listed from the address it answers from, after no more
// than the broadcast and its one repeat.
TEST(Lan, ListsTheServersThatHearTheBroadcast) {
    FakeGameServer everywhere{
        "0.0.0.0", test::AnswerInfo({test::SourceInfo({"Anywhere", "de_dust", 3, 12, 0})}), false};
    const test::CommandResult result =
        test::RunCommand({"127.0.0.0/8", "--lan", "--query-timeout", "0.4", "--format", "json",
                          "--game", "Counter Strike=" + Port(everywhere.Port())});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = RowsByAddress(result.out);
    ASSERT_EQ(rows.size(), 1u) << result.out;
    EXPECT_EQ(rows.at("127.0.0.1")["name"].toString(), "Anywhere");
    EXPECT_EQ(rows.at("127.0.0.1")["game"].toString(), "Counter Strike");
    ASSERT_FALSE(everywhere.Received().empty());
    EXPECT_LE(everywhere.Received().size(), 2u);
}

// Bedrock's servers answer only RakNet's ping over UDP, on the port they accept players on: the
// sweep finds them, an Education Edition server under Bedrock's unnamed game, and a players ask
// is answered without a list, since the pong names nobody.
TEST(Bedrock, TheSweepListsEachEditionWithNoPlayerList) {
    FakeGameServer bedrock{
        "127.0.97.5",
        test::AnswerPing(
            test::BedrockPong("MCPE;Dedicated Server;390;1.14.60;3;10;-42;Bedrock level;Survival;1;"
                              "19132;19133;")),
        false};
    FakeGameServer education{"127.0.97.6",
                             test::AnswerPing(test::BedrockPong("MCEE;Classroom;390;1.14.60;1;30")),
                             false, bedrock.Port()};
    const test::CommandResult result =
        test::RunCommand({"127.0.97.1-9", "--find-by-query", "--players", "--query-timeout", "0.3",
                          "--format", "json", "--game", "bedrock=" + Port(bedrock.Port())});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = RowsByAddress(result.out);
    ASSERT_EQ(rows.size(), 2u) << result.out;
    const QJsonObject& server = rows.at("127.0.97.5");
    EXPECT_EQ(server["game"].toString(), "Minecraft: Bedrock Edition");
    EXPECT_EQ(server["Name"].toString(), "Dedicated Server - Bedrock level");
    EXPECT_EQ(server["Players"].toString(), "3/10");
    EXPECT_EQ(server["version"].toString(), "1.14.60");
    EXPECT_EQ(server["port"].toInt(), bedrock.Port());
    EXPECT_EQ(server["players_query"].toString(), "answered");
    EXPECT_TRUE(server["players_list"].isNull()) << result.out;
    EXPECT_EQ(rows.at("127.0.97.6")["game"].toString(), "Bedrock game (edition MCEE)");
}

// The game's own LAN list pings by broadcast: a server bound to every address hears it on
// loopback's broadcast address.
TEST(Bedrock, LanListsTheServerThatHearsTheBroadcast) {
    FakeGameServer everywhere{
        "0.0.0.0",
        test::AnswerPing(test::BedrockPong("MCPE;Home;390;1.14.60;1;8;7;Garden;Creative")), false};
    const test::CommandResult result =
        test::RunCommand({"127.0.0.0/8", "--lan", "--query-timeout", "0.4", "--format", "json",
                          "--game", "bedrock=" + Port(everywhere.Port())});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = RowsByAddress(result.out);
    ASSERT_EQ(rows.size(), 1u) << result.out;
    EXPECT_EQ(rows.at("127.0.0.1")["name"].toString(), "Home - Garden");
    EXPECT_EQ(rows.at("127.0.0.1")["game"].toString(), "Minecraft: Bedrock Edition");
    EXPECT_LE(everywhere.Received().size(), 2u);
}

}  // namespace
}  // namespace qv
