#include <gtest/gtest.h>

#include <optional>

#include "query/GameCatalogue.h"
#include "query/protocols/A2sFamily.h"
#include "query/protocols/GameSpyFamily.h"

namespace qv {
namespace {

// A byte string with its zero bytes, as servers send them.
#define BYTES(literal) QByteArray(literal, sizeof(literal) - 1)

constexpr int CounterStrike = 0;
constexpr int Battlefield = 1;
constexpr int HalfLife = 2;
constexpr int HalfLife2 = 3;

struct ReplyCase {
    const char* name;
    const QueryFamily* family;
    QByteArray reply;
    std::optional<int> game;  // empty: a game of no row
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class GameOfReplyTable : public ::testing::TestWithParam<ReplyCase> {};

// The game a whole answer names, read as the run reads it.
TEST_P(GameOfReplyTable, TheAnswerNamesItsGame) {
    const ReplyCase& c = GetParam();
    const auto exchange = c.family->Exchange(QueryKind::Info);
    ASSERT_EQ(exchange->Take(c.reply), ReplyVerdict::Answer);
    // The window's four games asked, as a sweep of its ticked rows asks them.
    const ReplyNaming naming{.asked = {CounterStrike, Battlefield, HalfLife, HalfLife2},
                             .modsUnderEngineGames = true};
    EXPECT_EQ(GameOfReply(*c.family, exchange->Info(), naming), c.game);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, GameOfReplyTable,
    ::testing::Values(
        // Source servers: protocol 17, then name, map, folder, game, app id, players, max, bots.
        ReplyCase{"CounterStrikeSource", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x11"
                        "Dust\0de_dust2\0cstrike\0Counter-Strike: Source\0\xF0\x00\x03\x10\x00"),
                  CounterStrike},
        ReplyCase{"HalfLife2Deathmatch", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x11"
                        "DM\0dm_lockdown\0hl2mp\0Half-Life 2 Deathmatch\0\x40\x01\x02\x10\x00"),
                  HalfLife2},
        ReplyCase{"FolderInCapitals", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x11"
                        "Dust\0de_dust2\0CStrike\0Counter-Strike\0\xF0\x00\x03\x10\x00"),
                  CounterStrike},
        // An unknown Source mod is a mod of Half-Life 2.
        ReplyCase{"SourceMod", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x11"
                        "Build\0gm_flatgrass\0garrysmod\0Sandbox\0\xA0\x0F\x01\x10\x00"),
                  HalfLife2},
        // The first engine answering the newer layout says so by its protocol, 48.
        ReplyCase{"CounterStrikeOnTheFirstEngine", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x30"
                        "1.6\0de_inferno\0cstrike\0Counter-Strike\0\x0A\x00\x05\x20\x00"),
                  CounterStrike},
        ReplyCase{"HalfLifeModOnTheFirstEngine", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x30"
                        "2fort\0"
                        "2fort\0tfc\0Team Fortress Classic\0\x14\x00\x05\x20\x00"),
                  HalfLife},
        // The older layout: address, name, map, folder, game, players, max, protocol, type,
        // environment, visibility, mod flag, VAC, bots.
        ReplyCase{"OlderHalfLife", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFm"
                        "10.0.0.2:27015\0Crossfire\0crossfire\0valve\0Half-Life\0\x02\x10\x2F"
                        "dl\x00\x00\x01\x00"),
                  HalfLife},
        ReplyCase{"OlderUnknownMod", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFm"
                        "10.0.0.2:27015\0Op4\0op4_bootcamp\0gearbox\0Opposing Force\0\x02\x10\x2F"
                        "dl\x00\x00\x01\x00"),
                  HalfLife},
        ReplyCase{"OlderCounterStrike", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFm"
                        "10.0.0.2:27015\0CS\0de_aztec\0cstrike\0Counter-Strike\0\x02\x10\x2F"
                        "dl\x00\x00\x01\x00"),
                  CounterStrike},
        // GameSpy names its game by gamename; a reply without one is taken for the one game
        // that speaks it here, another game's is no row's.
        ReplyCase{"Battlefield", &GameSpy(),
                  BYTES("\\gamename\\bfield1942\\hostname\\Wake\\numplayers\\4\\maxplayers\\64"
                        "\\final\\\\queryid\\1.1"),
                  Battlefield},
        ReplyCase{"GameSpyWithoutGamename", &GameSpy(),
                  BYTES("\\hostname\\Wake\\numplayers\\4\\maxplayers\\64\\final\\\\queryid\\1.1"),
                  Battlefield},
        ReplyCase{"AnotherGameSpyGame", &GameSpy(),
                  BYTES("\\gamename\\bfvietnam\\hostname\\Hue\\numplayers\\4\\maxplayers\\64"
                        "\\final\\\\queryid\\1.1"),
                  std::nullopt}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
