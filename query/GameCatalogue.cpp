#include "query/GameCatalogue.h"

#include <algorithm>
#include <iterator>

#include "query/protocols/A2sFamily.h"
#include "query/protocols/BedrockFamily.h"
#include "query/protocols/GameSpyFamily.h"
#include "query/protocols/QueryFamily.h"
#include "scanner/GameTable.h"

namespace qv {
namespace {

// The longest piece of what an answer names that an unnamed game's caption shows.
constexpr qsizetype LongestNamedPart = 48;

const GameRow& Row(std::size_t index) {
    return GameTable()[index];
}

}  // namespace

std::span<const GameFacts> GameCatalogue() {
    // The window's four rows: Counter Strike, Half-Life and Half-Life ² run on Valve's engines,
    // which answer A2S_INFO on the game port; Battlefield 1942 answers GameSpy's query on a port of
    // its own, 23000 unless its server was started with another. Counter Strike's folder is
    // "cstrike" on both engines ("czero" for Condition Zero, "csgo" for Global Offensive);
    // Half-Life's deathmatch is "valve", Half-Life 2's "hl2mp".
    static const GameFacts games[] = {
        {.caption = Row(0).caption,
         .initialPort = Row(0).initialPort,
         .family = &A2s(),
         .identity = {.names = {QStringLiteral("cstrike"), QStringLiteral("czero"),
                                QStringLiteral("csgo")}}},
        {.caption = Row(1).caption,
         .initialPort = Row(1).initialPort,
         .family = &GameSpy(),
         .queryPort = 23000,
         .identity = {.names = {QStringLiteral("bfield1942")}}},
        {.caption = Row(2).caption,
         .initialPort = Row(2).initialPort,
         .family = &A2s(),
         .identity = {.names = {QStringLiteral("valve")}},
         .modsOfEngine = ReplyEngine::HalfLife},
        {.caption = Row(3).caption,
         .initialPort = Row(3).initialPort,
         .family = &A2s(),
         .commandNames = {QStringLiteral("Half-Life 2")},
         .identity = {.names = {QStringLiteral("hl2mp")}},
         .modsOfEngine = ReplyEngine::Source},
        // Beyond the window's rows. Minecraft: Bedrock Edition answers RakNet's ping on the port
        // it accepts players on. Every Bedrock server says edition "MCPE" but Education
        // Edition's, "MCEE", which the ordinary game cannot join: that one is an unnamed Bedrock
        // game.
        {.caption = QStringLiteral("Minecraft: Bedrock Edition"),
         .initialPort = QStringLiteral("19132"),
         .family = &Bedrock(),
         .commandNames = {QStringLiteral("bedrock")},
         .identity = {.names = {QStringLiteral("MCPE")}}},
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

// How many of the identity's marks the answer shows; -1 when it shows one the game cannot have.
int Fit(const GameIdentity& identity, const ServerInfo& info) {
    int fits = 0;
    const QString name = info.folder.trimmed();
    if (!identity.names.isEmpty() && !name.isEmpty()) {
        if (!identity.names.contains(name, Qt::CaseInsensitive)) return -1;
        ++fits;
    }
    if (!identity.appIds.empty() && info.appId) {
        if (std::find(identity.appIds.begin(), identity.appIds.end(), *info.appId) ==
            identity.appIds.end()) {
            return -1;
        }
        ++fits;
    }
    if (!identity.versions.isEmpty() && !info.version.isEmpty()) {
        const bool any = std::any_of(
            identity.versions.begin(), identity.versions.end(),
            [&](const QString& v) { return info.version.startsWith(v, Qt::CaseInsensitive); });
        if (!any) return -1;
        ++fits;
    }
    if (identity.engine && *identity.engine != info.engine) return -1;
    return fits;
}

}  // namespace

std::optional<int> GameOfReply(const QueryFamily& family, const ServerInfo& info,
                               const ReplyNaming& naming) {
    std::optional<int> best;
    int bestFits = 0;
    for (std::size_t g = 0; g < GameCatalogue().size(); ++g) {
        const GameFacts& game = GameCatalogue()[g];
        if (game.family != &family) continue;
        const int fits = Fit(game.identity, info);
        if (fits > bestFits) {
            best = static_cast<int>(g);
            bestFits = fits;
        }
    }
    if (best) return best;
    if (info.folder.trimmed().isEmpty()) {
        // Nothing named: the game asked there, when there was one of this family.
        std::optional<int> only;
        int askedOfFamily = 0;
        for (const int g : naming.asked) {
            if (IsGame(g) && GameAt(g).family == &family) {
                only = g;
                ++askedOfFamily;
            }
        }
        if (askedOfFamily == 1) return only;
    }
    if (naming.modsUnderEngineGames) {
        for (std::size_t g = 0; g < GameCatalogue().size(); ++g) {
            const GameFacts& game = GameCatalogue()[g];
            if (game.family == &family && game.modsOfEngine == info.engine) {
                return static_cast<int>(g);
            }
        }
        return std::nullopt;
    }
    for (std::size_t u = 0; u < UnnamedGames().size(); ++u) {
        const GameFacts& game = UnnamedGames()[u];
        if (game.family == &family && Fit(game.identity, info) >= 0) {
            return static_cast<int>(GameCatalogue().size() + u);
        }
    }
    return std::nullopt;
}

std::uint16_t QueryPortOfGame(int game, std::uint16_t gamePort) {
    const GameFacts& facts = GameAt(game);
    return facts.queryPort ? *facts.queryPort : facts.family->QueryPortOf(gamePort);
}

}  // namespace qv
