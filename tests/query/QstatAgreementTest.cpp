#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <map>

#include "FakeGameServer.h"
#include "ReplyLayouts.h"
#include "tests/scanner/Listeners.h"

namespace qv {
namespace {

using test::FakeGameServer;

struct Read {
    QString name;
    QString map;
    int players = -1;
    int maxPlayers = -1;
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& r, std::ostream* os) {
    *os << '"' << r.name.toStdString() << "\" on " << r.map.toStdString() << ' ' << r.players << '/'
        << r.maxPlayers;
}

QJsonArray RunJson(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).array();
}

// qstat, a query client nobody here wrote, reads the same fake servers as quorvalinth-scan: the
// fakes speak the protocols as a real client understands them, and the two agree field by field.
// qstat 2.17 reads only the older engine's layout of a split reply (it takes the part number and
// count from one byte), so that is the split case here; the Source layout is checked by the
// parser table and the find-by-query test.
TEST(QstatAgreement, NameMapAndPlayerCountsMatchForEveryCase) {
    const QString quakestat = QStandardPaths::findExecutable(QStringLiteral("quakestat"));
    if (quakestat.isEmpty()) GTEST_SKIP() << "quakestat is not installed (Debian package qstat)";

    FakeGameServer plain{
        "127.0.97.1",
        test::AnswerInfo({test::SourceInfo({"Plain [EU] #1", "de_dust2", 7, 16, 2})})};
    FakeGameServer challenged{
        "127.0.97.2",
        test::AnswerAfterChallenge(test::Challenge(0xC0FFEE),
                                   {test::SourceInfo({"Challenge me", "cs_office", 3, 24, 1})})};
    FakeGameServer older{
        "127.0.97.3",
        test::AnswerInfo({test::OlderInfo({"Old-timer's", "crossfire", 5, 12, 0}, true)})};
    FakeGameServer split{"127.0.97.4",
                         test::AnswerInfo(test::Split(
                             test::SourceInfo({"Split across packets", "de_inferno", 11, 20, 0}), 3,
                             test::SplitLayout::OlderEngine)),
                         true, plain.Port()};
    FakeGameServer battlefield{
        "127.0.97.5",
        test::AnswerStatus(test::GameSpyStatus({"Omaha 24/7 | no rules", "Omaha Beach", 6, 64}, 3)),
        false};
    const std::uint16_t bfGamePort = battlefield.ListenTcpElsewhere();
    // Replies as some real servers send them: the older engine's reply without its bots byte,
    // several kinds of reply to one ask, and GameSpy packets with \final\ arriving in between.
    FakeGameServer noBots{
        "127.0.97.6",
        test::AnswerInfo({test::OlderInfo({"No bots here", "bounce", 2, 10, 0}).chopped(1)}), true,
        older.Port()};
    FakeGameServer severalKinds{
        "127.0.97.7",
        test::AnswerInfo(test::SeveralKinds({"Proxy of a kind", "crossfire", 4, 12, 1})), true,
        plain.Port()};
    FakeGameServer finalBetween{
        "127.0.97.8",
        [](const QByteArray& request) {
            if (request != "\\status\\") return std::vector<QByteArray>{};
            const auto p = test::GameSpyStatus({"Final in between", "El Alamein", 9, 32}, 3, "71");
            return std::vector<QByteArray>{p[1], p[2], p[0]};
        },
        false, battlefield.Port()};
    test::Listeners listeners;
    listeners.Add("127.0.97.8", bfGamePort);

    auto at = [](const FakeGameServer& s, const char* address) {
        return QString::fromLatin1(address) + QLatin1Char(':') + QString::number(s.Port());
    };
    const QJsonArray qstat =
        RunJson(quakestat, {"-json", "-nh", "-a2s", at(plain, "127.0.97.1"), "-a2s",
                            at(challenged, "127.0.97.2"), "-a2s", at(older, "127.0.97.3"), "-a2s",
                            at(split, "127.0.97.4"), "-gps", at(battlefield, "127.0.97.5"), "-a2s",
                            at(noBots, "127.0.97.6"), "-a2s", at(severalKinds, "127.0.97.7"),
                            "-gps", at(finalBetween, "127.0.97.8")});
    std::map<QString, Read> byQstat;
    for (const QJsonValue& v : qstat) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o["status"].toString(), "online") << o["address"].toString().toStdString();
        byQstat[o["address"].toString().section(':', 0, 0)] = {
            o["name"].toString(), o["map"].toString(), o["numplayers"].toInt(-1),
            o["maxplayers"].toInt(-1)};
    }

    const QJsonArray ours =
        RunJson(QStringLiteral(QV_SCAN_BINARY),
                {"--query", "--format", "json", "--from", "127.0.97.1", "--to", "127.0.97.9",
                 "--game", "Counter Strike=" + QString::number(plain.Port()), "--game",
                 "Half-Life 2=" + QString::number(challenged.Port()), "--game",
                 "Half-Life=" + QString::number(older.Port()), "--game",
                 "Battlefield 1942=" + QString::number(bfGamePort), "--query-port",
                 "Battlefield 1942=" + QString::number(battlefield.Port())});
    std::map<QString, Read> byUs;
    for (const QJsonValue& v : ours) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o["query"].toString(), "answered") << o["ip"].toString().toStdString();
        byUs[o["ip"].toString()] = {o["name"].toString(), o["map"].toString(),
                                    o["players"].toInt(-1), o["max_players"].toInt(-1)};
        // Where the reply leaves the bots out, they are unknown, not 0.
        if (o["ip"].toString() == "127.0.97.6") {
            EXPECT_TRUE(o["bots"].isNull());
        }
        if (o["ip"].toString() == "127.0.97.7") {
            EXPECT_EQ(o["bots"].toInt(-1), -1) << "first reply";
        }
    }

    ASSERT_EQ(byQstat.size(), 8u);
    EXPECT_EQ(byUs, byQstat);
}

}  // namespace
}  // namespace qv
