#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace qv {

// The status query a game's servers answer: the Source engine's A2S_INFO, or GameSpy's \status\.
enum class QueryProtocol : std::uint8_t { Source, GameSpy };

// The engine an A2S_INFO answer came from: the first Half-Life engine (the older reply layout, or
// network protocol 48 in the newer one) or Source. Mods name folders of their own, and the engine
// is what says whose mod an unknown folder is.
enum class ReplyEngine : std::uint8_t { HalfLife, Source };

// A block of ports, both ends included.
struct PortRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    bool operator==(const PortRange&) const = default;
};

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
    // How a server's answer names this game: the Source engine's game folders, or GameSpy's
    // gamename.
    QStringList replyNames;
    // The engine whose mods are listed under this game when their folder is none of the known
    // ones: a mod of Half-Life is a Half-Life server to a player looking for one.
    std::optional<ReplyEngine> modsOfEngine;
    // The ports the games' own LAN lists ask, besides the port box: a server box often runs
    // several servers of one game on consecutive ports.
    std::optional<PortRange> lanPorts;
    // The link a player joins a server of the game with, "%1" standing for "address:port"; empty
    // for a game without a standard one.
    QString joinUrl;
};

inline constexpr std::size_t GameCount = 4;

// The games, in the order the window shows their rows (the row index is the index here).
const std::array<GameFacts, GameCount>& GameCatalogue();

// The game whose caption or command name is `name`, ignoring case and runs of blanks; empty when
// none is.
std::optional<int> FindGame(const QString& name);

// The game a server's answer names: by its game folder (Source protocol) or gamename (GameSpy),
// compared without regard to case. An unknown folder is a mod, listed under the game of its
// engine; an answer that names no game at all is taken for the one game its protocol serves only
// when that protocol serves one game. Empty when the answer names a game of no row.
std::optional<int> GameOfReply(QueryProtocol protocol, const QString& name, ReplyEngine engine);

}  // namespace qv
