#include <gtest/gtest.h>
#include <signal.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

#include "FakeGameServer.h"
#include "ReplyLayouts.h"
#include "tests/EventuallyTrue.h"
#include "tests/headless/CommandRunner.h"

namespace qv {
namespace {

using test::FakeGameServer;

// What a fake says to its n-th ask (from 1): nothing for a players count below 0.
using Script = std::function<int(int ask)>;

// A Source server whose players follow a script, ask by ask: with one ask a round (no retries),
// ask n is round n.
FakeGameServer ScriptedServer(const QString& address, Script script,
                              test::Fields fields = {"Scripted", "de_dust2", 0, 16, 0}) {
    auto asks = std::make_shared<std::atomic<int>>(0);
    return FakeGameServer(
        address,
        [asks, script, fields](const QByteArray&) mutable {
            const int players = script(++*asks);
            if (players < 0) return std::vector<QByteArray>{};
            fields.players = players;
            return std::vector<QByteArray>{test::SourceInfo(fields)};
        },
        false);
}

std::vector<QJsonObject> JsonLines(const std::string& out) {
    std::vector<QJsonObject> lines;
    for (const QByteArray& line : QByteArray::fromStdString(out).split('\n')) {
        if (line.isEmpty()) continue;
        QJsonParseError error{};
        lines.push_back(QJsonDocument::fromJson(line, &error).object());
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    }
    return lines;
}

QStringList WatchArguments(const QString& range, std::uint16_t port) {
    return {range,
            "--find-by-query",
            "--watch",
            "0.1",
            "--format",
            "jsonl",
            "--retries",
            "0",
            "--game",
            "Counter Strike=" + QString::number(port),
            "--query-timeout",
            "0.1"};
}

// A server comes up, its players change, it falls silent for three rounds and comes back: one
// event each, in that order, and nothing for the rounds that change nothing. --rounds ends the
// watch after its rounds, one ask each.
TEST(Watch, UpChangedDownAndBackInOrder) {
    FakeGameServer server = ScriptedServer("127.0.98.1", [](int ask) {
        if (ask <= 2) return 3;
        if (ask == 3) return 5;
        return ask <= 6 ? -1 : 5;
    });
    const test::CommandResult result = test::RunCommand(
        WatchArguments("127.0.98.1-2", server.Port()) + QStringList{"--rounds", "7"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<QJsonObject> events = JsonLines(result.out);
    ASSERT_EQ(events.size(), 4u) << result.out;
    const QStringList expected{"up", "changed", "down", "back"};
    const QRegularExpression utc(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const QJsonObject& e = events[i];
        EXPECT_EQ(e["event"].toString(), expected[static_cast<qsizetype>(i)]) << result.out;
        EXPECT_TRUE(utc.match(e["time"].toString()).hasMatch())
            << e["time"].toString().toStdString();
        EXPECT_EQ(e["ip"].toString(), "127.0.98.1");
        EXPECT_EQ(e["port"].toInt(), server.Port());
        EXPECT_EQ(e["game"].toString(), "Counter Strike");
    }
    EXPECT_EQ(events[0]["players"].toInt(), 3);
    EXPECT_EQ(events[0]["name"].toString(), "Scripted");
    EXPECT_EQ(events[0]["query"].toString(), "answered");
    // Only what moved: the players, in both the field and the list's cell.
    EXPECT_EQ(events[1].keys(),
              (QStringList{"Players", "event", "game", "ip", "players", "port", "time"}));
    EXPECT_EQ(events[1]["players"].toInt(), 5);
    EXPECT_TRUE(utc.match(events[2]["since"].toString()).hasMatch()) << result.out;
    EXPECT_LE(events[2]["since"].toString(), events[2]["time"].toString());
    EXPECT_EQ(events[3]["players"].toInt(), 5);
    EXPECT_EQ(server.Received().size(), 7u) << "one ask a round, seven rounds";
}

// After every round the metrics file holds each server's figures, as Prometheus' own checker
// accepts them, with its labels escaped.
TEST(Watch, MetricsFileHoldsTheServersFigures) {
    test::Fields odd{"Say \"hi\" \\ bye", "de_dust2", 0, 24, 2};
    FakeGameServer first = ScriptedServer(
        "127.0.98.11", [](int) { return 7; }, odd);
    FakeGameServer second{"127.0.98.12",
                          test::AnswerInfo({test::SourceInfo({"Second", "cs_office", 4, 12, 0})}),
                          false, first.Port()};
    QTemporaryDir folder;
    const QString path = folder.filePath("quorvalinth.prom");
    const test::CommandResult result =
        test::RunCommand(WatchArguments("127.0.98.11-12", first.Port()) +
                         QStringList{"--rounds", "2", "--metrics-file", path});
    ASSERT_EQ(result.status, 0) << result.err;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString port = QString::number(first.Port());
    const QString firstLabels = QStringLiteral(
                                    "{game=\"Counter Strike\",address=\"127.0.98.11\",port=\"%1\","
                                    "name=\"Say \\\"hi\\\" \\\\ bye\"}")
                                    .arg(port);
    const QString secondLabels =
        QStringLiteral(
            "{game=\"Counter Strike\",address=\"127.0.98.12\",port=\"%1\",name=\"Second\"}")
            .arg(port);
    for (const QString& sample : {"quorvalinth_server_up" + firstLabels + " 1",
                                  "quorvalinth_server_players" + firstLabels + " 7",
                                  "quorvalinth_server_max_players" + firstLabels + " 24",
                                  "quorvalinth_server_bots" + firstLabels + " 2",
                                  "quorvalinth_server_up" + secondLabels + " 1",
                                  "quorvalinth_server_players" + secondLabels + " 4",
                                  "quorvalinth_server_max_players" + secondLabels + " 12"}) {
        EXPECT_TRUE(text.contains(sample + "\n")) << sample.toStdString() << "\n"
                                                  << text.toStdString();
    }
    EXPECT_TRUE(
        text.contains(QRegularExpression("\nquorvalinth_server_latency_seconds\\{game=\"Counter "
                                         "Strike\",address=\"127.0.98.12\"[^\n]* [0-9.e-]+\n")))
        << text.toStdString();

    const QString promtool = QStandardPaths::findExecutable("promtool");
    if (promtool.isEmpty()) GTEST_SKIP() << "promtool (Debian's prometheus) is not installed";
    QProcess check;
    check.setStandardInputFile(path);
    check.start(promtool, {"check", "metrics"});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

// SIGTERM in the middle of a round ends the command at once with status 0, every line written
// whole.
TEST(Watch, SigtermMidRoundEndsWithCompleteLines) {
    FakeGameServer answering = ScriptedServer("127.0.98.21", [](int) { return 1; });
    // A server that never answers keeps each round open for its whole time-out.
    FakeGameServer silent{"127.0.98.22",
                          [](const QByteArray&) { return std::vector<QByteArray>{}; }, false,
                          answering.Port()};
    QProcess command;
    QStringList arguments = WatchArguments("127.0.98.21-22", answering.Port());
    arguments.replace(arguments.indexOf("0.1", arguments.indexOf("--query-timeout")), "3");
    command.start(QStringLiteral(QV_SCAN_BINARY), arguments);
    ASSERT_TRUE(command.waitForStarted());
    // The answering server's event comes as it answers; the silent one holds the round open for
    // its whole time-out meanwhile.
    ASSERT_TRUE(test::EventuallyTrue([&] { return command.canReadLine(); }, 30000));
    ASSERT_TRUE(test::EventuallyTrue([&] { return !silent.Received().empty(); }, 30000));
    ::kill(static_cast<pid_t>(command.processId()), SIGTERM);
    ASSERT_TRUE(command.waitForFinished(30000));
    EXPECT_EQ(command.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    const QByteArray out = command.readAllStandardOutput();
    EXPECT_TRUE(out.endsWith('\n')) << out.toStdString();
    const std::vector<QJsonObject> events = JsonLines(out.toStdString());
    ASSERT_EQ(events.size(), 1u) << out.toStdString();
    EXPECT_EQ(events[0]["event"].toString(), "up");
    EXPECT_EQ(silent.Received().size(), 1u) << "no retry and no round after the signal";
}

}  // namespace
}  // namespace qv
