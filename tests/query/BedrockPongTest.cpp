#include <gtest/gtest.h>

#include <optional>

#include "ReplyLayouts.h"
#include "query/GameCatalogue.h"
#include "query/protocols/BedrockFamily.h"

// Bedrock's pongs as servers send them: the `;` fields in any number, and what the row shows of
// them.
namespace qv {
namespace {

struct PongCase {
    const char* name;
    QByteArray text;
    QString shown;  // the name
    QString level;
    int players;
    int maxPlayers;
    QString version;
    QString mode;
    std::optional<std::uint16_t> gamePort;
};

void PrintTo(const PongCase& c, std::ostream* os) {
    *os << c.name;
}

class BedrockPongs : public ::testing::TestWithParam<PongCase> {};

TEST_P(BedrockPongs, ReadEveryFieldThatIsThere) {
    const PongCase& c = GetParam();
    const auto exchange = Bedrock().Exchange(QueryKind::Info);
    ASSERT_EQ(exchange->Take(test::BedrockPong(c.text)), ReplyVerdict::Answer);
    const ServerInfo& info = exchange->Info();
    EXPECT_EQ(info.name, c.shown);
    EXPECT_EQ(info.map, c.level);
    EXPECT_EQ(info.players, c.players);
    EXPECT_EQ(info.maxPlayers, c.maxPlayers);
    EXPECT_EQ(info.version, c.version);
    EXPECT_EQ(info.mode, c.mode);
    EXPECT_EQ(info.gamePort, c.gamePort);
    EXPECT_FALSE(info.playerList) << "a pong names nobody";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BedrockPongs,
    ::testing::Values(
        // A dedicated server: twelve fields and the trailing ";" that makes a thirteenth.
        PongCase{"ThirteenFields",
                 "MCPE;Dedicated Server;390;1.14.60;0;10;13253860892328930865;Bedrock level;"
                 "Survival;1;19132;19133;",
                 "Dedicated Server - Bedrock level", "Bedrock level", 0, 10, "1.14.60", "Survival",
                 19132},
        // Ten fields, no ports; a negative id; formatting codes in the name.
        PongCase{"TenFieldsNegativeId",
                 "MCPE;\xC2\xA7l\xC2\xA7"
                 "bSky \xC2\xA7"
                 "dIslands;527;1.19.1;3;20;"
                 "-4936258127416052226;Lobby;Creative;1",
                 "Sky Islands - Lobby", "Lobby", 3, 20, "1.19.1", "Creative", std::nullopt},
        // A proxy: no version, an id beyond 64 bits, both lines alike, no IPv6 port.
        PongCase{"EmptyVersionLongId",
                 "MCPE;Geyser;649;;5;100;123456789012345678901234567890;Geyser;Survival;1;19140;-1",
                 "Geyser", "Geyser", 5, 100, "", "Survival", 19140},
        // The edition and the name, nothing else: counts unknown.
        PongCase{"NameOnly", "MCPE;Bare", "Bare", "", 0, 0, "", "", std::nullopt},
        // Counts that are no numbers read as unknown.
        PongCase{"BadCounts", "MCPE;Odd;1;1.20;many;-5;1;Odd world;Adventure;2;0;0",
                 "Odd - Odd world", "Odd world", 0, 0, "1.20", "Adventure", std::nullopt}),
    [](const ::testing::TestParamInfo<PongCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    QByteArray datagram;
    ReplyVerdict verdict;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadPongs : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPongs, AreNoAnswer) {
    EXPECT_EQ(Bedrock().Exchange(QueryKind::Info)->Take(GetParam().datagram), GetParam().verdict);
}

const QByteArray Good = test::BedrockPong("MCPE;Dedicated Server;390;1.14.60;0;10;1;L;Survival");

QByteArray WithByte(QByteArray bytes, qsizetype at, char value) {
    bytes[at] = value;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadPongs,
    ::testing::Values(BadCase{"AnotherPacket", WithByte(Good, 0, 0x1D), ReplyVerdict::Garbage},
                      BadCase{"WrongMagic", WithByte(Good, 21, 0x00), ReplyVerdict::Garbage},
                      BadCase{"CutInsideTheMagic", Good.left(25), ReplyVerdict::Truncated},
                      BadCase{"CutInsideTheText", Good.chopped(3), ReplyVerdict::Truncated},
                      BadCase{"NoEdition", test::BedrockPong(";Nameless;390"),
                              ReplyVerdict::Garbage},
                      BadCase{"NoFields", test::BedrockPong("MCPE"), ReplyVerdict::Garbage},
                      BadCase{"Empty", QByteArray(), ReplyVerdict::Garbage}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(BedrockPlayers, AreAnsweredWithoutAList) {
    const auto exchange = Bedrock().Exchange(QueryKind::Players);
    ASSERT_EQ(exchange->Take(Good), ReplyVerdict::Answer);
    EXPECT_FALSE(exchange->Info().playerList);
}

// Education Edition's servers say "MCEE": no catalogue game, but Bedrock's unnamed one.
TEST(BedrockGame, IsTheEditionsRow) {
    const int bedrock = *FindGame(QStringLiteral("bedrock"));
    for (const auto& [text, caption] :
         {std::pair{QByteArray("MCPE;Server;390;1.14.60;0;10"), "Minecraft: Bedrock Edition"},
          std::pair{QByteArray("MCEE;Classroom;390;1.14.60;0;10"),
                    "Bedrock game (edition MCEE)"}}) {
        const auto exchange = Bedrock().Exchange(QueryKind::Info);
        ASSERT_EQ(exchange->Take(test::BedrockPong(text)), ReplyVerdict::Answer);
        const auto game = GameOfReply(Bedrock(), exchange->Info(), {.asked = {bedrock}});
        ASSERT_TRUE(game) << caption;
        EXPECT_EQ(RowCaption(*game, exchange->Info()), caption);
    }
}

}  // namespace
}  // namespace qv
