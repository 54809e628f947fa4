#include "query/GameCatalogue.h"

#include "query/protocols/A2sFamily.h"
#include "query/protocols/BedrockFamily.h"
#include "query/protocols/GameSpyFamily.h"
#include "query/protocols/JavaFamily.h"
#include "query/protocols/QuakeFamily.h"
#include "query/protocols/QueryFamily.h"
#include "query/protocols/UnrealFamily.h"
#include "scanner/GameTable.h"

namespace qv {
namespace {

// The longest piece of what an answer names that an unnamed game's caption shows.
constexpr qsizetype LongestNamedPart = 48;

const GameRow& Row(std::size_t index) {
    return GameTable()[index];
}

QStringList Names(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names) list << QLatin1String(name);
    return list;
}

// The blocks the Quake III engine's LAN lists ask from their base port: four ports on most games,
// five on Warsow's.
PortRange Block(std::uint16_t first, int ports = 4) {
    return {first, static_cast<std::uint16_t>(first + ports - 1)};
}

}  // namespace

std::span<const GameFacts> GameCatalogue() {
    static const GameFacts games[] = {
        // The window's four rows: Counter Strike, Half-Life and Half-Life ² run on Valve's
        // engines, which answer A2S_INFO on the game port; Battlefield 1942 answers GameSpy's
        // query on a port of its own, 23000 unless its server was started with another. Counter
        // Strike's folder is "cstrike" on both engines ("czero" for Condition Zero, "csgo" for
        // Global Offensive and for Counter-Strike 2, which kept the folder); Half-Life's
        // deathmatch is "valve", Half-Life 2's "hl2mp".
        {.caption = Row(0).caption,
         .initialPort = Row(0).initialPort,
         .family = &A2s(),
         .commandNames = Names({"cs", "cs2", "csgo", "css"}),
         .identity = {.names = Names({"cstrike", "czero", "csgo"})}},
        {.caption = Row(1).caption,
         .initialPort = Row(1).initialPort,
         .family = &GameSpy(),
         .queryPort = 23000,
         .commandNames = Names({"bf1942"}),
         .identity = {.names = Names({"bfield1942"})}},
        {.caption = Row(2).caption,
         .initialPort = Row(2).initialPort,
         .family = &A2s(),
         .commandNames = Names({"hl", "hldm"}),
         .identity = {.names = Names({"valve"})},
         .modsOfEngine = ReplyEngine::HalfLife},
        {.caption = Row(3).caption,
         .initialPort = Row(3).initialPort,
         .family = &A2s(),
         .commandNames = Names({"Half-Life 2", "hl2", "hl2dm"}),
         .identity = {.names = Names({"hl2mp"})},
         .modsOfEngine = ReplyEngine::Source},

        // Valve's A2S. A folder and the Steam app id name the game; most newer games say app id
        // 0 in the short field and their own in the game id of the extra data. Their servers
        // answer on the game port unless a row says otherwise, and the LAN lists ask 27015-27020.
        {.caption = QStringLiteral("Team Fortress 2"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"tf2"}),
         .identity = {.names = Names({"tf"}), .appIds = {440}}},
        {.caption = QStringLiteral("Garry's Mod"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"gmod"}),
         .identity = {.names = Names({"garrysmod"}), .appIds = {4000}}},
        {.caption = QStringLiteral("Left 4 Dead"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"l4d"}),
         .identity = {.names = Names({"left4dead"}), .appIds = {500}}},
        {.caption = QStringLiteral("Left 4 Dead 2"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"l4d2"}),
         .identity = {.names = Names({"left4dead2"}), .appIds = {550}}},
        // The two Day of Defeat games share their folder; the app id, or failing it the engine,
        // tells them apart.
        {.caption = QStringLiteral("Day of Defeat"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"dod"}),
         .identity = {.names = Names({"dod"}), .appIds = {30}, .engine = ReplyEngine::HalfLife}},
        {.caption = QStringLiteral("Day of Defeat: Source"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"dods"}),
         .identity = {.names = Names({"dod"}), .appIds = {300}, .engine = ReplyEngine::Source}},
        // No other game says "tfc": the folder alone names it, whatever app id a server reports.
        {.caption = QStringLiteral("Team Fortress Classic"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"tfc"}),
         .identity = {.names = Names({"tfc"})}},
        {.caption = QStringLiteral("Sven Co-op"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"svencoop"}),
         .identity = {.names = Names({"svencoop"}), .appIds = {225840}}},
        {.caption = QStringLiteral("Insurgency"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"ins"}),
         .identity = {.names = Names({"insurgency"}), .appIds = {222880}}},
        {.caption = QStringLiteral("Insurgency: Sandstorm"),
         .initialPort = QStringLiteral("27102"),
         .family = &A2s(),
         .queryPort = 27131,
         .commandNames = Names({"sandstorm"}),
         .identity = {.names = Names({"sandstorm"}), .appIds = {581320}}},
        {.caption = QStringLiteral("Killing Floor 2"),
         .initialPort = QStringLiteral("7777"),
         .family = &A2s(),
         .queryPort = 27015,
         .commandNames = Names({"kf2"}),
         .identity = {.names = Names({"kf2"}), .appIds = {232090}}},
        // Valheim answers on the game port + 1, and only when started public.
        {.caption = QStringLiteral("Valheim"),
         .initialPort = QStringLiteral("2456"),
         .family = &A2s(),
         .queryPortOffset = 1,
         .commandNames = Names({"vh"}),
         .identity = {.names = Names({"valheim"}), .appIds = {892970}}},
        // Rust servers answer on the game port; server managers often set 28017 for the query,
        // which a LAN search asks too.
        {.caption = QStringLiteral("Rust"),
         .initialPort = QStringLiteral("28015"),
         .family = &A2s(),
         .identity = {.names = Names({"rust"}), .appIds = {252490}},
         .lanPorts = {{28017, 28017}}},
        {.caption = QStringLiteral("ARK: Survival Evolved"),
         .initialPort = QStringLiteral("7777"),
         .family = &A2s(),
         .queryPort = 27015,
         .commandNames = Names({"ark"}),
         .identity = {.names = Names({"ark_survival_evolved"}), .appIds = {346110}}},
        {.caption = QStringLiteral("7 Days to Die"),
         .initialPort = QStringLiteral("26900"),
         .family = &A2s(),
         .commandNames = Names({"7dtd"}),
         .identity = {.names = Names({"7DTD"}), .appIds = {251570}}},
        // Unturned's servers were seen answering on the game port + 1; a LAN search asks the game
        // port too, inside the block every Steam game's LAN list asks.
        {.caption = QStringLiteral("Unturned"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .queryPortOffset = 1,
         .identity = {.names = Names({"Unturned"}), .appIds = {304930}}},
        {.caption = QStringLiteral("Project Zomboid"),
         .initialPort = QStringLiteral("16261"),
         .family = &A2s(),
         .commandNames = Names({"zomboid", "pz"}),
         .identity = {.names = Names({"zomboid"}), .appIds = {108600}}},
        {.caption = QStringLiteral("Squad"),
         .initialPort = QStringLiteral("7787"),
         .family = &A2s(),
         .queryPort = 27165,
         .identity = {.names = Names({"squad"}), .appIds = {393380}}},
        {.caption = QStringLiteral("Arma 3"),
         .initialPort = QStringLiteral("2302"),
         .family = &A2s(),
         .queryPortOffset = 1,
         .commandNames = Names({"arma3"}),
         .identity = {.names = Names({"Arma3"}), .appIds = {107410}}},
        {.caption = QStringLiteral("Space Engineers"),
         .initialPort = QStringLiteral("27016"),
         .family = &A2s(),
         .commandNames = Names({"se"}),
         .identity = {.names = Names({"Space Engineers"}), .appIds = {244850}}},
        {.caption = QStringLiteral("Conan Exiles"),
         .initialPort = QStringLiteral("7777"),
         .family = &A2s(),
         .queryPort = 27015,
         .commandNames = Names({"conan"}),
         .identity = {.names = Names({"conanexiles"}), .appIds = {440900}}},
        // Quake Live says Quake III's folder; its app id tells it apart.
        {.caption = QStringLiteral("Quake Live"),
         .initialPort = QStringLiteral("27960"),
         .family = &A2s(),
         .commandNames = Names({"ql"}),
         .identity = {.names = Names({"baseq3"}), .appIds = {282440}}},
        {.caption = QStringLiteral("Black Mesa"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"bms"}),
         .identity = {.names = Names({"bms"}), .appIds = {362890}}},
        {.caption = QStringLiteral("No More Room in Hell"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"nmrih"}),
         .identity = {.names = Names({"nmrih"}), .appIds = {224260}}},
        {.caption = QStringLiteral("Fistful of Frags"),
         .initialPort = QStringLiteral("27015"),
         .family = &A2s(),
         .commandNames = Names({"fof"}),
         .identity = {.names = Names({"fof"}), .appIds = {265630}}},

        // The Quake III engine's games answer getstatus on the game port; their LAN lists ask a
        // block of ports from the game's base port. Some name their game by gamename, others by
        // version text, since their gamename is the mod a server runs.
        {.caption = QStringLiteral("Quake III Arena"),
         .initialPort = QStringLiteral("27960"),
         .family = &Quake(),
         .commandNames = Names({"q3", "quake3"}),
         .identity = {.names = Names({"baseq3", "missionpack", "osp", "cpma", "defrag"})},
         .lanPorts = {Block(27960)}},
        {.caption = QStringLiteral("OpenArena"),
         .initialPort = QStringLiteral("27960"),
         .family = &Quake(),
         .commandNames = Names({"oa"}),
         .identity = {.names = Names({"baseoa"})},
         .lanPorts = {Block(27960)}},
        {.caption = QStringLiteral("Wolfenstein: Enemy Territory"),
         .initialPort = QStringLiteral("27960"),
         .family = &Quake(),
         .commandNames = Names({"et", "etl"}),
         .identity = {.versions = Names({"ET"})},
         .lanPorts = {Block(27960)}},
        // Before Call of Duty: both may say gamename "main", and the version tells them apart
        // only when a server reports one.
        {.caption = QStringLiteral("Return to Castle Wolfenstein"),
         .initialPort = QStringLiteral("27960"),
         .family = &Quake(),
         .commandNames = Names({"rtcw"}),
         .identity = {.versions = Names({"Wolf", "iortcw"})},
         .lanPorts = {Block(27960)}},
        {.caption = QStringLiteral("Urban Terror"),
         .initialPort = QStringLiteral("27960"),
         .family = &Quake(),
         .commandNames = Names({"urt"}),
         .identity = {.names = Names({"q3ut4", "q3urt41", "q3urt42", "q3urt43"})},
         .lanPorts = {Block(27960)}},
        {.caption = QStringLiteral("Jedi Knight: Jedi Academy"),
         .initialPort = QStringLiteral("29070"),
         .family = &Quake(),
         .commandNames = Names({"jka"}),
         .identity = {.versions = Names({"JAmp", "OpenJK"})},
         .lanPorts = {Block(29070)}},
        {.caption = QStringLiteral("Jedi Knight II: Jedi Outcast"),
         .initialPort = QStringLiteral("28070"),
         .family = &Quake(),
         .commandNames = Names({"jk2"}),
         .identity = {.versions = Names({"JK2MP"})},
         .lanPorts = {Block(28070)}},
        {.caption = QStringLiteral("Call of Duty"),
         .initialPort = QStringLiteral("28960"),
         .family = &Quake(),
         .commandNames = Names({"cod"}),
         .identity = {.names = Names({"main"})},
         .lanPorts = {Block(28960)}},
        {.caption = QStringLiteral("Call of Duty: United Offensive"),
         .initialPort = QStringLiteral("28960"),
         .family = &Quake(),
         .commandNames = Names({"coduo"}),
         .identity = {.names = Names({"CoD:United Offensive"})},
         .lanPorts = {Block(28960)}},
        {.caption = QStringLiteral("Call of Duty 2"),
         .initialPort = QStringLiteral("28960"),
         .family = &Quake(),
         .commandNames = Names({"cod2"}),
         .identity = {.names = Names({"Call of Duty 2"})},
         .lanPorts = {Block(28960)}},
        {.caption = QStringLiteral("Call of Duty 4"),
         .initialPort = QStringLiteral("28960"),
         .family = &Quake(),
         .commandNames = Names({"cod4"}),
         .identity = {.names = Names({"Call of Duty 4"})},
         .lanPorts = {Block(28960)}},
        {.caption = QStringLiteral("Warsow"),
         .initialPort = QStringLiteral("44400"),
         .family = &Quake(),
         .commandNames = Names({"wsw"}),
         .identity = {.names = Names({"Warsow"})},
         .lanPorts = {Block(44400, 5)}},
        {.caption = QStringLiteral("Soldier of Fortune II"),
         .initialPort = QStringLiteral("20100"),
         .family = &Quake(),
         .commandNames = Names({"sof2"}),
         .identity = {.names = Names({"sof2mp"})}},

        // GameSpy's first protocol, beside Battlefield 1942. Unreal Tournament's query port is
        // its game port + 1, and its LAN list finds servers by their beacon.
        {.caption = QStringLiteral("Unreal Tournament"),
         .initialPort = QStringLiteral("7777"),
         .family = &GameSpy(),
         .queryPortOffset = 1,
         .commandNames = Names({"ut99", "ut"}),
         .identity = {.names = Names({"ut"})},
         .beacon = LanBeacon{.request = QByteArrayLiteral("REPORTQUERY"),
                             .ports = {8777, 8786},
                             .portAfter = QByteArrayLiteral("ut ")}},
        {.caption = QStringLiteral("Medal of Honor: Allied Assault"),
         .initialPort = QStringLiteral("12203"),
         .family = &GameSpy(),
         .queryPort = 12300,
         .commandNames = Names({"mohaa"}),
         .identity = {.names = Names({"mohaa"})}},

        // Unreal Engine 2's own query, on the game port + 1: the game type names the game.
        {.caption = QStringLiteral("Unreal Tournament 2004"),
         .initialPort = QStringLiteral("7777"),
         .family = &Unreal(),
         .commandNames = Names({"ut2004", "ut2k4"}),
         .identity = {.names = Names({"xDeathMatch", "xTeamGame", "xCTFGame", "xBombingRun",
                                      "xDoubleDom", "xLastManStandingGame", "xMutantGame",
                                      "xVehicleCTFGame", "ONSOnslaughtGame", "ASGameInfo",
                                      "Invasion"})}},
        {.caption = QStringLiteral("Killing Floor"),
         .initialPort = QStringLiteral("7707"),
         .family = &Unreal(),
         .commandNames = Names({"kf"}),
         .identity = {.names = Names({"KFGameType"})}},

        // Minecraft: Java Edition answers its status over a TCP connection of its own on the port
        // it accepts players on; a world opened to LAN announces itself by multicast. Every answer
        // is Minecraft's: none names another game.
        {.caption = QStringLiteral("Minecraft"),
         .initialPort = QStringLiteral("25565"),
         .family = &Java(),
         .commandNames = Names({"minecraft", "mc"})},
        // Minecraft: Bedrock Edition answers RakNet's ping on the port it accepts players on.
        // Every Bedrock server says edition "MCPE" but Education Edition's, "MCEE", which the
        // ordinary game cannot join: that one is an unnamed Bedrock game.
        {.caption = QStringLiteral("Minecraft: Bedrock Edition"),
         .initialPort = QStringLiteral("19132"),
         .family = &Bedrock(),
         .commandNames = Names({"bedrock"}),
         .identity = {.names = Names({"MCPE"})}},
    };
    return games;
}

std::span<const GameFacts> UnnamedGames() {
    static const GameFacts games[] = {
        {.caption = QStringLiteral("GoldSrc game"),
         .family = &A2s(),
         .identity = {.engine = ReplyEngine::HalfLife}},
        {.caption = QStringLiteral("Source game"),
         .family = &A2s(),
         .identity = {.engine = ReplyEngine::Source}},
        {.caption = QStringLiteral("GameSpy game"), .family = &GameSpy()},
        {.caption = QStringLiteral("Quake III game"), .family = &Quake()},
        {.caption = QStringLiteral("Unreal Engine 2 game"), .family = &Unreal()},
        {.caption = QStringLiteral("Bedrock game"), .family = &Bedrock()},
    };
    return games;
}

bool IsGame(int game) {
    return game >= 0 &&
           static_cast<std::size_t>(game) < GameCatalogue().size() + UnnamedGames().size();
}

const GameFacts& GameAt(int game) {
    const auto index = static_cast<std::size_t>(game);
    const std::size_t named = GameCatalogue().size();
    return index < named ? GameCatalogue()[index] : UnnamedGames()[index - named];
}

std::optional<int> FindGame(const QString& name) {
    const QString wanted = name.simplified();
    for (std::size_t i = 0; i < GameCatalogue().size(); ++i) {
        const GameFacts& game = GameCatalogue()[i];
        if (game.caption.compare(wanted, Qt::CaseInsensitive) == 0 ||
            game.commandNames.contains(wanted, Qt::CaseInsensitive)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

QString RowCaption(int game, const ServerInfo& info) {
    const GameFacts& facts = GameAt(game);
    if (static_cast<std::size_t>(game) < GameCatalogue().size()) return facts.caption;
    // What the server said goes into a tag: no "|", one line, and not the whole of a long name.
    QString named = facts.family->WhatItNames(info).simplified();
    named.replace(QLatin1Char('|'), QLatin1Char('/'));
    if (named.size() > LongestNamedPart) named = named.left(LongestNamedPart - 1) + QChar(0x2026);
    return named.isEmpty() ? facts.caption : facts.caption + QStringLiteral(" (") + named + ')';
}

std::optional<int> GameOfCaption(const QString& caption) {
    // The caption exactly as the game's row or the answer's game gave it: no looser match.
    for (std::size_t g = 0; g < GameCatalogue().size(); ++g) {
        if (GameCatalogue()[g].caption == caption) return static_cast<int>(g);
    }
    for (std::size_t u = 0; u < UnnamedGames().size(); ++u) {
        const QString& own = UnnamedGames()[u].caption;
        if (caption == own || (caption.startsWith(own + QStringLiteral(" (")) &&
                               caption.endsWith(QLatin1Char(')')))) {
            return static_cast<int>(GameCatalogue().size() + u);
        }
    }
    return std::nullopt;
}

namespace {

// How far a game's query port lies from its game port, by its own rule or its family's.
int QueryPortOffsetOf(const GameFacts& facts) {
    return facts.queryPortOffset.value_or(facts.family->QueryPortOffset());
}

}  // namespace

std::uint16_t QueryPortOfGame(int game, std::uint16_t gamePort) {
    const GameFacts& facts = GameAt(game);
    if (facts.queryPort) return *facts.queryPort;
    return static_cast<std::uint16_t>(gamePort + QueryPortOffsetOf(facts));
}

std::optional<std::uint16_t> GamePortOfGame(int game, std::uint16_t queryPort) {
    const GameFacts& facts = GameAt(game);
    if (facts.queryPort) return std::nullopt;
    const int port = queryPort - QueryPortOffsetOf(facts);
    if (port < 1 || port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

}  // namespace qv
