#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "scanner/GameCatalogue.h"

namespace qv {

// Ports a run asks games on instead of the one their servers answer on unless told otherwise, by
// game index: for servers started with another query port.
using QueryPortChoices = std::array<std::optional<std::uint16_t>, GameCount>;

// How one game is asked for its status: the protocol, and the UDP port its servers answer on.
struct GameQuery {
    QueryProtocol protocol = QueryProtocol::Source;
    std::uint16_t port = 0;
};

// The query of game `game` whose port box holds `gamePortText`: the catalogue's protocol, on the
// port chosen for it, else on the catalogue's own query port, else on the game port. Empty when
// the game port is needed and its text is no port.
std::optional<GameQuery> QueryOfGame(int game, const QString& gamePortText,
                                     const QueryPortChoices& choices = {});

}  // namespace qv
