#include "scanner/GameCatalogue.h"

namespace qv {

const std::array<GameFacts, GameCount>& GameCatalogue() {
    // Counter Strike, Half-Life and Half-Life ² run on Valve's engines, which answer A2S_INFO on
    // the game port; Battlefield 1942 answers GameSpy's query on a port of its own, 23000 unless
    // its server was started with another.
    static const std::array<GameFacts, GameCount> games{{
        {QStringLiteral("Counter Strike"), QStringLiteral("27015"), QueryProtocol::Source,
         std::nullopt, QStringLiteral("Counter Strike")},
        {QStringLiteral("Battlefield 1942"), QStringLiteral("14567"), QueryProtocol::GameSpy,
         std::uint16_t{23000}, QStringLiteral("Battlefield 1942")},
        {QStringLiteral("Half-Life"), QStringLiteral("6003"), QueryProtocol::Source, std::nullopt,
         QStringLiteral("Half-Life")},
        // Ends in U+00B2 SUPERSCRIPT TWO, never the digit 2; typed with the digit on a keyboard.
        {QStringLiteral("Half-Life \u00B2"), QStringLiteral("27015"), QueryProtocol::Source,
         std::nullopt, QStringLiteral("Half-Life 2")},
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

}  // namespace qv
