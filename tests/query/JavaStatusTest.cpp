#include <gtest/gtest.h>

#include <optional>

#include "ReplyLayouts.h"
#include "query/protocols/JavaFamily.h"
#include "query/protocols/JavaStatusReply.h"

// Java servers' status replies as they send them, read as a connection delivers them: whole, or
// a few bytes at a time.
namespace qv {
namespace {

using test::JavaStatusFrame;
using test::LegacyKick;

// A byte string with its zero bytes.
#define BYTES(literal) QByteArray(literal, sizeof(literal) - 1)

const QString Section = QStringLiteral("\u00A7");

struct StatusCase {
    const char* name;
    QByteArray reply;
    QString shown;
    int players;
    int maxPlayers;
    QString version;
    std::optional<std::vector<QString>> names;  // empty: the reply does not say who plays
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class JavaStatuses : public ::testing::TestWithParam<StatusCase> {};

TEST_P(JavaStatuses, ReadWholeOrInPieces) {
    const StatusCase& c = GetParam();
    for (const qsizetype piece : {c.reply.size(), qsizetype{7}}) {
        const auto exchange = Java().Exchange(QueryKind::Info);
        ReplyVerdict verdict = ReplyVerdict::Fragment;
        for (qsizetype at = 0; at < c.reply.size(); at += piece) {
            ASSERT_EQ(verdict, ReplyVerdict::Fragment) << "an answer before the last piece";
            verdict = exchange->Take(c.reply.mid(at, piece));
        }
        ASSERT_EQ(verdict, ReplyVerdict::Answer) << "in pieces of " << piece;
        const ServerInfo& info = exchange->Info();
        EXPECT_EQ(info.name, c.shown);
        EXPECT_EQ(info.players, c.players);
        EXPECT_EQ(info.maxPlayers, c.maxPlayers);
        EXPECT_EQ(info.version, c.version);
        ASSERT_EQ(info.playerList.has_value(), c.names.has_value());
        if (!c.names) continue;
        std::vector<QString> names;
        for (const PlayerInfo& p : *info.playerList) names.push_back(p.name);
        EXPECT_EQ(names, *c.names);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, JavaStatuses,
    ::testing::Values(
        // Vanilla 1.8: a plain string, nobody on, no sample.
        StatusCase{"StringDescription",
                   JavaStatusFrame(R"({"description":"A Minecraft Server","players":{"max":20,)"
                                   R"("online":0},"version":{"name":"1.8.9","protocol":47}})"),
                   "A Minecraft Server", 0, 20, "1.8.9", std::vector<QString>{}},
        // Paper: a chat component with nested extras, a sample, and a favicon never read.
        StatusCase{
            "ObjectDescriptionWithSample",
            JavaStatusFrame(
                R"({"version":{"name":"Paper 1.17.1","protocol":756},"players":{"max":20,)"
                R"("online":2,"sample":[{"name":"Ann","id":"4566e69f-c907-48ee-8d71-d7ba5aa00d20"},)"
                R"({"name":"\u00a76Bob","id":"00000000-0000-0000-0000-000000000000"}]},)"
                R"("description":{"text":"","extra":[{"text":"My ","color":"gold"},)"
                R"({"text":"Server","bold":true,"extra":[{"text":" \u00a7cNow"}]}]},)"
                R"("favicon":"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAEAAAABA"})"),
            "My Server Now", 2, 20, "Paper 1.17.1", std::vector<QString>{"Ann", "Bob"}},
        // Players on and no sample: the server does not say who they are.
        StatusCase{"NoSample",
                   JavaStatusFrame(R"({"description":{"text":"Quiet"},"players":{"max":10,)"
                                   R"("online":5},"version":{"name":"1.20.4","protocol":765}})"),
                   "Quiet", 5, 10, "1.20.4", std::nullopt},
        // Two centred lines with colour codes, as the game's list shows them.
        StatusCase{
            "TwoLinesWithCodes",
            JavaStatusFrame(R"({"description":"   \u00a7aLine one\n  \u00a7l\u00a7bLine two",)"
                            R"("players":{"max":8,"online":0},"version":{"name":"1.12.2"}})"),
            "Line one Line two", 0, 8, "1.12.2", std::vector<QString>{}},
        StatusCase{"ArrayDescription",
                   JavaStatusFrame(R"({"description":["Sky",{"text":"Block"}],"version":{}})"),
                   "SkyBlock", 0, 0, "", std::vector<QString>{}},
        // An empty description names nothing; the reply is still whole.
        StatusCase{"EmptyDescription",
                   JavaStatusFrame(R"({"description":"","players":{"max":5,"online":0}})"), "", 0,
                   5, "", std::vector<QString>{}},
        // Before 1.7: the legacy kick packet, from 1.4 on and before it.
        StatusCase{"LegacyFromOneFour",
                   LegacyKick(Section + QStringLiteral("1") + QChar(0) + "51" + QChar(0) + "1.4.7" +
                              QChar(0) + Section + "eOld " + Section + "rTimes" + QChar(0) + "3" +
                              QChar(0) + "20"),
                   "Old Times", 3, 20, "1.4.7", std::nullopt},
        StatusCase{
            "LegacyBeforeOneFour",
            LegacyKick("A " + Section + "4Minecraft Server" + Section + "0" + Section + "20"),
            "A Minecraft Server", 0, 20, "", std::vector<QString>{}}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    QByteArray reply;
    ReplyVerdict verdict;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadJavaReplies : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadJavaReplies, AreNoAnswer) {
    EXPECT_EQ(Java().Exchange(QueryKind::Info)->Take(GetParam().reply), GetParam().verdict);
}

QByteArray Nested(int depth) {
    QByteArray json = R"({"description":)";
    for (int i = 0; i < depth; ++i) json += R"({"extra":[)";
    json += R"("deep")";
    for (int i = 0; i < depth; ++i) json += "]}";
    return json + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadJavaReplies,
    ::testing::Values(
        // A frame longer than 64 KiB is refused as soon as its length is read.
        BadCase{"FrameOverSixtyFourKiB", test::VarInt(64 * 1024 + 1) + BYTES("\x00"),
                ReplyVerdict::Oversized},
        BadCase{"SixByteVarInt", BYTES("\xFF\xFF\xFF\xFF\xFF\x01"), ReplyVerdict::Garbage},
        BadCase{"VarIntBeyondThirtyTwoBits", BYTES("\xFF\xFF\xFF\xFF\x1F"), ReplyVerdict::Garbage},
        BadCase{"EmptyFrame", BYTES("\x00"), ReplyVerdict::Garbage},
        BadCase{"AnotherPacket", BYTES("\x03\x01\x01{"), ReplyVerdict::Garbage},
        BadCase{"StringLongerThanItsFrame", BYTES("\x04\x00\x09{}\x00"), ReplyVerdict::Garbage},
        BadCase{"NoJson", JavaStatusFrame("Hello"), ReplyVerdict::Garbage},
        BadCase{"JsonArray", JavaStatusFrame("[1,2]"), ReplyVerdict::Garbage},
        BadCase{"ObjectOfSomethingElse", JavaStatusFrame(R"({"jsonrpc":"2.0"})"),
                ReplyVerdict::Garbage},
        // Deeper than any server writes, though Qt's own limit would let it through.
        BadCase{"NestedTooDeep", JavaStatusFrame(Nested(40)), ReplyVerdict::Garbage},
        // Another service's text on the port.
        BadCase{"SshBanner", BYTES("SSH-2.0-OpenSSH_9.2p1\r\n"), ReplyVerdict::Garbage}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// A reply's texts and its list are bounded however much a server sends.
TEST(JavaStatusBounds, LongTextsAndSamplesAreCut) {
    QByteArray sample;
    for (int i = 0; i < 300; ++i) {
        sample += (i == 0 ? "" : ",") + QByteArray(R"({"name":"Player)") + QByteArray::number(i) +
                  QByteArray(130, 'x') + R"(","id":"0"})";
    }
    const auto exchange = Java().Exchange(QueryKind::Players);
    ASSERT_EQ(exchange->Take(JavaStatusFrame(R"({"description":")" + QByteArray(5000, 'M') +
                                             R"(","players":{"max":300,"online":300,"sample":[)" +
                                             sample + "]}}")),
              ReplyVerdict::Answer);
    ASSERT_TRUE(exchange->Info().playerList);
    EXPECT_EQ(exchange->Info().playerList->size(), std::size_t(MaxPlayersListed));
    EXPECT_EQ(exchange->Info().playerList->front().name.size(), MaxPlayerNameLength);
    EXPECT_TRUE(exchange->Info().name.isEmpty()) << "a players ask keeps the list alone";

    const auto status = Java().Exchange(QueryKind::Info);
    ASSERT_EQ(status->Take(JavaStatusFrame(R"({"description":")" + QByteArray(5000, 'M') + "\"}")),
              ReplyVerdict::Answer);
    EXPECT_EQ(status->Info().name.size(), 256);
}

// The request: the handshake and the status request in one write, as the protocol's own example
// writes it for protocol 47, and with -1 as a program that only looks asks.
TEST(JavaStatusRequest, IsTheHandshakeAndTheStatusRequest) {
    EXPECT_EQ(JavaStatusRequest(0x7F000001, 25565, 47), BYTES("\x0F\x00\x2F\x09"
                                                              "127.0.0.1\x63\xDD\x01\x01\x00"));
    const auto exchange = Java().Exchange(QueryKind::Info);
    exchange->AskingAt(0x0A000005, 25570);
    EXPECT_EQ(exchange->Request(), BYTES("\x12\x00\xFF\xFF\xFF\xFF\x0F\x08"
                                         "10.0.0.5\x63\xE2\x01\x01\x00"));
}

// A server before 1.7 kicks the handshake, or never answers it once connected: the exchange asks
// again with the legacy ping, once.
TEST(JavaOlderServers, AreAskedAgainWithTheLegacyPing) {
    const QByteArray status = LegacyKick(Section + "1" + QChar(0) + "61" + QChar(0) + "1.5.2" +
                                         QChar(0) + "Classic" + QChar(0) + "1" + QChar(0) + "10");
    const QByteArray legacyPing = BYTES("\xFE\x01");

    const auto kicked = Java().Exchange(QueryKind::Info);
    ASSERT_EQ(kicked->Take(LegacyKick("Outdated server! I'm still on 1.5.2")),
              ReplyVerdict::Challenge);
    EXPECT_EQ(kicked->Request(), legacyPing);
    ASSERT_EQ(kicked->Take(status), ReplyVerdict::Answer);
    EXPECT_EQ(kicked->Info().name, "Classic");

    const auto silent = Java().Exchange(QueryKind::Info);
    ASSERT_EQ(silent->StreamEnded(), ReplyVerdict::Challenge);
    EXPECT_EQ(silent->Request(), legacyPing);
    EXPECT_EQ(silent->StreamEnded(), ReplyVerdict::Garbage) << "one legacy ask, never two";

    // A reply cut short is no reason to ask the older way.
    const auto cut = Java().Exchange(QueryKind::Info);
    ASSERT_EQ(cut->Take(JavaStatusFrame(R"({"description":"x"})").chopped(2)),
              ReplyVerdict::Fragment);
    EXPECT_EQ(cut->StreamEnded(), ReplyVerdict::Truncated);
}

}  // namespace
}  // namespace qv
