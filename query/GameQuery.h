#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "scanner/GameCatalogue.h"

namespace qv {

// Ports a run asks games on instead of the one their servers answer on unless told otherwise, by
// game index: for servers started with another query port, or a block of servers on consecutive
// ports.
using QueryPortChoices = std::array<std::optional<PortRange>, GameCount>;

// How one game is asked for its status: the protocol, and the UDP ports its servers answer on
// (nearly always one).
struct GameQuery {
    QueryProtocol protocol = QueryProtocol::Source;
    PortRange ports;
};

// The query of game `game` whose port box holds `gamePortText`: the catalogue's protocol, on the
// ports chosen for it, else on the catalogue's own query port, else on the game port. Empty when
// the game port is needed and its text is no port.
std::optional<GameQuery> QueryOfGame(int game, const QString& gamePortText,
                                     const QueryPortChoices& choices = {});

}  // namespace qv
