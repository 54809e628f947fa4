#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace qv {

// The status query a game's servers answer: the Source engine's A2S_INFO, or GameSpy's \status\.
enum class QueryProtocol : std::uint8_t { Source, GameSpy };

// Everything the program knows about one game it can look for. The window's game rows, the probe
// tags, the status queries and the headless command's options and help all read it from here, so
// a changed port or another game is one edit in GameCatalogue.cpp.
struct GameFacts {
    // The caption of the game's check box, copied into every probe tag of the game. Never holds a
    // "|": it separates the caption from the launch tick inside a tag.
    QString caption;
    // The text of the game's port box at start: the TCP port its servers accept on.
    QString initialPort;
    // How its servers are asked for their name and players.
    QueryProtocol query;
    // The UDP port the query goes to when the server was not started with another; empty when
    // the servers answer on their game port.
    std::optional<std::uint16_t> queryPort;
    // The name the headless command shows and takes for the game, in any case, as a user can type
    // it on any keyboard; the caption is taken as well.
    QString commandName;
};

inline constexpr std::size_t GameCount = 4;

// The games, in the order the window shows their rows (the row index is the index here).
const std::array<GameFacts, GameCount>& GameCatalogue();

// The game whose caption or command name is `name`, ignoring case and runs of blanks; empty when
// none is.
std::optional<int> FindGame(const QString& name);

}  // namespace qv
