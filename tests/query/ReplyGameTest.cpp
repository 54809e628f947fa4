#include <gtest/gtest.h>

#include <optional>

#include "ReplyLayouts.h"
#include "query/GameCatalogue.h"
#include "query/protocols/A2sFamily.h"
#include "query/protocols/GameSpyFamily.h"
#include "query/protocols/QuakeFamily.h"
#include "query/protocols/UnrealFamily.h"

namespace qv {
namespace {

// A byte string with its zero bytes, as servers send them.
#define BYTES(literal) QByteArray(literal, sizeof(literal) - 1)

constexpr int CounterStrike = 0;
constexpr int Battlefield = 1;
constexpr int HalfLife = 2;
constexpr int HalfLife2 = 3;

// A game of the catalogue by its caption, or the game of an unnamed game's caption.
int Game(const char* caption) {
    return GameOfCaption(QString::fromUtf8(caption)).value_or(-1);
}

const int TeamFortress2 = Game("Team Fortress 2");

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
                        "Panic\0zps_cinema\0zps\0Zombie Panic! Source\0\x00\x00\x01\x10\x00"),
                  HalfLife2},
        // A game the catalogue knows is named as itself, asked or not: Team Fortress 2 is no
        // mod of Half-Life 2, and Garry's Mod no longer taken for one.
        ReplyCase{"TeamFortress2IsNoHalfLife2", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x11"
                        "2fort\0ctf_2fort\0tf\0TF2x10 v1.3.9\0\xB8\x01\x01\x18\x00"),
                  TeamFortress2},
        ReplyCase{"GarrysModIsNoHalfLife2", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x11"
                        "Build\0gm_flatgrass\0garrysmod\0Sandbox\0\xA0\x0F\x01\x10\x00"),
                  Game("Garry's Mod")},
        // The first engine answering the newer layout says so by its protocol, 48.
        ReplyCase{"CounterStrikeOnTheFirstEngine", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x30"
                        "1.6\0de_inferno\0cstrike\0Counter-Strike\0\x0A\x00\x05\x20\x00"),
                  CounterStrike},
        ReplyCase{"HalfLifeModOnTheFirstEngine", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFI\x30"
                        "Spin\0rc_arena\0ricochet\0Ricochet\0\x3C\x00\x05\x20\x00"),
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

// An A2S_INFO reply of `protocol` (48 on the first engine) naming `folder` and `appId`, with the
// extra data's game id when `gameId` is given.
QByteArray SourceReply(char protocol, const QByteArray& folder, std::uint16_t appId,
                       std::uint32_t gameId = 0) {
    QByteArray out = BYTES("\xFF\xFF\xFF\xFFI");
    out += protocol;
    out += BYTES("Server\0map\0") + folder + BYTES("\0Game\0");
    out += static_cast<char>(appId & 0xFF);
    out += static_cast<char>(appId >> 8);
    out += BYTES(
        "\x01\x10\x00"
        "dl\x00\x01"
        "1.0\0");
    if (gameId == 0) return out;
    out += '\x01';
    for (int i = 0; i < 8; ++i) out += static_cast<char>(i < 4 ? (gameId >> (8 * i)) & 0xFF : 0);
    return out;
}

QByteArray QuakeStatus(const QByteArray& settings) {
    return BYTES("\xFF\xFF\xFF\xFFstatusResponse\n\\sv_hostname\\Q\\sv_maxclients\\8") + settings +
           '\n';
}

class GameOfReplyToEveryGame : public ::testing::TestWithParam<ReplyCase> {};

// With every game asked, as --lan and "Find every game's servers" ask them: each answer under the
// game it names, told apart where games share a folder, and an answer that names no game of the
// catalogue under its family's unnamed game, never dropped and never under a wrong game.
TEST_P(GameOfReplyToEveryGame, TheAnswerNamesItsGame) {
    const ReplyCase& c = GetParam();
    const auto exchange = c.family->Exchange(QueryKind::Info);
    ASSERT_EQ(exchange->Take(c.reply), ReplyVerdict::Answer);
    ReplyNaming naming;
    for (std::size_t g = 0; g < GameCatalogue().size(); ++g) {
        naming.asked.push_back(static_cast<int>(g));
    }
    EXPECT_EQ(GameOfReply(*c.family, exchange->Info(), naming), c.game);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, GameOfReplyToEveryGame,
    ::testing::Values(
        // Both Day of Defeat games say "dod": the app id tells them apart, or without one (the
        // older layout) the engine.
        ReplyCase{"DayOfDefeat", &A2s(), SourceReply('\x30', "dod", 30), Game("Day of Defeat")},
        ReplyCase{"DayOfDefeatSource", &A2s(), SourceReply('\x11', "dod", 300),
                  Game("Day of Defeat: Source")},
        ReplyCase{"DayOfDefeatOlderLayout", &A2s(),
                  BYTES("\xFF\xFF\xFF\xFFm"
                        "10.0.0.2:27015\0DoD\0dod_avalanche\0dod\0Day of Defeat\0\x02\x10\x2F"
                        "dl\x00\x00\x01\x00"),
                  Game("Day of Defeat")},
        // Quake Live says Quake III's folder, with its app id in the game id; a Quake III server
        // says it in the other family.
        ReplyCase{"QuakeLive", &A2s(), SourceReply('\x11', "baseq3", 0, 282440),
                  Game("Quake Live")},
        ReplyCase{"QuakeThreeArena", &Quake(), QuakeStatus("\\gamename\\baseq3"),
                  Game("Quake III Arena")},
        ReplyCase{"CounterStrike2", &A2s(), SourceReply('\x11', "csgo", 730), CounterStrike},
        ReplyCase{"ValheimByItsGameId", &A2s(), SourceReply('\x11', "valheim", 0, 892970),
                  Game("Valheim")},
        ReplyCase{"UnknownSourceFolder", &A2s(), SourceReply('\x11', "zps", 0),
                  Game("Source game")},
        ReplyCase{"UnknownFirstEngineFolder", &A2s(), SourceReply('\x30', "ricochet", 60),
                  Game("GoldSrc game")},
        // A folder of the catalogue with another game's app id is no game of the catalogue.
        ReplyCase{"KnownFolderOtherAppId", &A2s(), SourceReply('\x11', "tf", 0, 243750),
                  Game("Source game")},
        // Enemy Territory's gamename is the mod: its version names it.
        ReplyCase{"EnemyTerritoryMod", &Quake(),
                  QuakeStatus("\\gamename\\jaymod\\version\\ET 2.60b linux-i386"),
                  Game("Wolfenstein: Enemy Territory")},
        ReplyCase{"ReturnToCastleWolfenstein", &Quake(),
                  QuakeStatus("\\gamename\\main\\version\\Wolf 1.41-MP linux-i386"),
                  Game("Return to Castle Wolfenstein")},
        ReplyCase{"CallOfDuty", &Quake(), QuakeStatus("\\gamename\\main\\shortversion\\1.1"),
                  Game("Call of Duty")},
        ReplyCase{"CallOfDuty4", &Quake(),
                  QuakeStatus("\\gamename\\Call of Duty 4\\version\\CoD4 X 1.7a"),
                  Game("Call of Duty 4")},
        ReplyCase{"JediAcademyMod", &Quake(),
                  QuakeStatus("\\gamename\\JA+ Mod v2.4 B7\\version\\JAmp: v1.0.1.0 linux-i386"),
                  Game("Jedi Knight: Jedi Academy")},
        ReplyCase{"UnknownQuakeMod", &Quake(), QuakeStatus("\\gamename\\threewave"),
                  Game("Quake III game")},
        ReplyCase{"UnrealTournament", &GameSpy(),
                  BYTES("\\gamename\\ut\\hostname\\Deck\\numplayers\\0\\maxplayers\\16"
                        "\\queryid\\1.1\\final\\"),
                  Game("Unreal Tournament")},
        ReplyCase{"MedalOfHonor", &GameSpy(),
                  BYTES("\\gamename\\mohaa\\hostname\\Omaha\\numplayers\\0\\maxplayers\\16"
                        "\\final\\\\queryid\\1.1"),
                  Game("Medal of Honor: Allied Assault")},
        ReplyCase{"BattlefieldVietnam", &GameSpy(),
                  BYTES("\\gamename\\bfvietnam\\hostname\\Hue\\numplayers\\4\\maxplayers\\64"
                        "\\final\\\\queryid\\1.1"),
                  Game("GameSpy game")},
        ReplyCase{"UnrealTournament2004", &Unreal(),
                  test::UnrealInfo("Torlan", "ONS-Torlan", "ONSOnslaughtGame", 4, 32),
                  Game("Unreal Tournament 2004")},
        ReplyCase{"KillingFloor", &Unreal(),
                  test::UnrealInfo("Wave 3", "KF-Manor", "KFGameType", 5, 6, 7707),
                  Game("Killing Floor")},
        ReplyCase{"UnknownUnrealGameType", &Unreal(),
                  test::UnrealInfo("Comp", "DM-Rankin", "UTCompGame", 2, 8),
                  Game("Unreal Engine 2 game")}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
