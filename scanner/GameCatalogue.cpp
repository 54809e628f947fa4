#include "scanner/GameCatalogue.h"

namespace qv {

const std::array<GameFacts, GameCount>& GameCatalogue() {
    // Counter Strike, Half-Life and Half-Life ² run on Valve's engines, which answer A2S_INFO on
    // the game port; Battlefield 1942 answers GameSpy's query on a port of its own, 23000 unless
    // its server was started with another.
    //
    // Counter Strike's folder is "cstrike" on both engines (and "czero" for Condition Zero);
    // Half-Life's deathmatch is "valve", Half-Life 2's "hl2mp". The Source engine's servers are
    // looked for on 27015 to 27020, as the games' own LAN lists do.
    constexpr PortRange SourceLanPorts{27015, 27020};
    // Steam joins a server of any of its games by address; Battlefield 1942 has no such link.
    const QString steamConnect = QStringLiteral("steam://connect/%1");
    static const std::array<GameFacts, GameCount> games{{
        {QStringLiteral("Counter Strike"), QStringLiteral("27015"), QueryProtocol::Source,
         std::nullopt, QStringLiteral("Counter Strike"),
         QStringList{QStringLiteral("cstrike"), QStringLiteral("czero"), QStringLiteral("csgo")},
         std::nullopt, SourceLanPorts, steamConnect},
        {QStringLiteral("Battlefield 1942"), QStringLiteral("14567"), QueryProtocol::GameSpy,
         std::uint16_t{23000}, QStringLiteral("Battlefield 1942"),
         QStringList{QStringLiteral("bfield1942")}, std::nullopt, std::nullopt, QString()},
        {QStringLiteral("Half-Life"), QStringLiteral("6003"), QueryProtocol::Source, std::nullopt,
         QStringLiteral("Half-Life"), QStringList{QStringLiteral("valve")}, ReplyEngine::HalfLife,
         SourceLanPorts, steamConnect},
        // Ends in U+00B2 SUPERSCRIPT TWO, never the digit 2; typed with the digit on a keyboard.
        {QStringLiteral("Half-Life \u00B2"), QStringLiteral("27015"), QueryProtocol::Source,
         std::nullopt, QStringLiteral("Half-Life 2"), QStringList{QStringLiteral("hl2mp")},
         ReplyEngine::Source, SourceLanPorts, steamConnect},
    }};
    return games;
}

std::optional<int> FindGame(const QString& name) {
    const QString wanted = name.simplified();
    for (std::size_t i = 0; i < GameCount; ++i) {
        const GameFacts& game = GameCatalogue()[i];
        for (const QString& known : {game.caption, game.commandName}) {
            if (known.compare(wanted, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

std::optional<int> GameOfReply(QueryProtocol protocol, const QString& name, ReplyEngine engine) {
    const QString folder = name.trimmed();
    std::optional<int> onlyGame;
    int gamesOfProtocol = 0;
    for (std::size_t i = 0; i < GameCount; ++i) {
        const GameFacts& game = GameCatalogue()[i];
        if (game.query != protocol) continue;
        ++gamesOfProtocol;
        onlyGame = static_cast<int>(i);
        if (!folder.isEmpty() && game.replyNames.contains(folder, Qt::CaseInsensitive)) {
            return static_cast<int>(i);
        }
    }
    if (protocol == QueryProtocol::Source) {
        for (std::size_t i = 0; i < GameCount; ++i) {
            if (GameCatalogue()[i].modsOfEngine == engine) return static_cast<int>(i);
        }
        return std::nullopt;
    }
    // GameSpy serves Battlefield 1942 alone here: another gamename is another game, no name is
    // still the one game asked.
    if (folder.isEmpty() && gamesOfProtocol == 1) return onlyGame;
    return std::nullopt;
}

}  // namespace qv
