#include "query/QueryGames.h"

#include "query/GameSpyReply.h"
#include "query/SourceReply.h"

namespace qv {

std::optional<GameQuery> QueryOfGame(const QString& caption, std::uint16_t gamePort) {
    // Counter Strike, Half-Life and Half-Life ² all run on Valve's engines, which answer A2S_INFO
    // on the game port.
    if (caption == QLatin1String("Counter Strike") || caption == QLatin1String("Half-Life") ||
        caption == QStringLiteral("Half-Life \u00B2")) {
        return GameQuery{QueryProtocol::Source, gamePort};
    }
    if (caption == QLatin1String("Battlefield 1942")) {
        return GameQuery{QueryProtocol::GameSpy, Battlefield1942QueryPort};
    }
    return std::nullopt;
}

QByteArray FirstRequest(QueryProtocol protocol) {
    return protocol == QueryProtocol::Source ? SourceInfoRequest() : GameSpyStatusRequest();
}

}  // namespace qv
