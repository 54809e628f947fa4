#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace qv {

enum class QueryProtocol : std::uint8_t { Source, GameSpy };

// Battlefield 1942 answers its status query on a port of its own, 23000 unless its server was
// started with another; the other games answer on their game port.
inline constexpr std::uint16_t Battlefield1942QueryPort = 23000;

// How the game with this caption is asked for its status: the protocol, and the port its servers
// answer on when the game port is `gamePort`. Empty for a caption no query is known for.
struct GameQuery {
    QueryProtocol protocol;
    std::uint16_t port;
};
std::optional<GameQuery> QueryOfGame(const QString& caption, std::uint16_t gamePort);

// The first request of a protocol's exchange.
QByteArray FirstRequest(QueryProtocol protocol);

}  // namespace qv
