#include "query/GameQuery.h"

#include "scanner/IPv4Text.h"

namespace qv {

std::optional<GameQuery> QueryOfGame(int game, const QString& gamePortText,
                                     const QueryPortChoices& choices) {
    if (game < 0 || game >= static_cast<int>(GameCount)) return std::nullopt;
    const GameFacts& facts = GameCatalogue()[static_cast<std::size_t>(game)];
    if (const auto chosen = choices[static_cast<std::size_t>(game)]) {
        return GameQuery{facts.query, *chosen};
    }
    if (facts.queryPort) return GameQuery{facts.query, {*facts.queryPort, *facts.queryPort}};
    std::uint16_t gamePort = 0;
    if (!ParsePort(gamePortText, &gamePort)) return std::nullopt;
    return GameQuery{facts.query, {gamePort, gamePort}};
}

}  // namespace qv
