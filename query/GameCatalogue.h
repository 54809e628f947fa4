#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "query/LanBeacon.h"
#include "query/PortRange.h"
#include "query/ServerInfo.h"

namespace qv {

class QueryFamily;

// How a server's answer names a game, in the terms of the game's family (see ServerInfo::folder).
// An answer fits the game when what it names is one of `names` (in any case), when its app id is
// one of `appIds`, or when its version text begins with one of `versions`; and never when it says
// an app id, an engine or a version the game does not have. Folders are shared (the two Day of
// Defeat games both say "dod"), so the game that fits on the most counts is the one named; of
// games that fit equally, the first in the catalogue.
struct GameIdentity {
    QStringList names{};
    std::vector<int> appIds{};
    QStringList versions{};
    std::optional<ReplyEngine> engine{};
};

// Everything the program knows about one game it can look for. The window's game rows, the probe
// tags, the status queries and the headless command's options, help and game list all read it
// from here, so another game of a known family is one more row in GameCatalogue.cpp.
struct GameFacts {
    // The name the list and the JSON show, copied into the tag of every row of the game. Never
    // holds a "|": it separates the caption from the launch tick inside a tag.
    QString caption{};
    // The port its servers accept players on, as a port box holds it: the TCP port a scan probes,
    // and where the query port is worked out from.
    QString initialPort{};
    // How its servers are asked, read and found on a LAN.
    const QueryFamily* family = nullptr;
    // The UDP port its servers answer the query on when it is a fixed one of the game's own
    // rather than the family's rule from the game port.
    std::optional<std::uint16_t> queryPort{};
    // How far its query port lies from its game port when the game's rule is not its family's
    // (Valheim's servers answer A2S on the game port + 1, most Steam games' on the game port).
    std::optional<int> queryPortOffset{};
    // The names the headless command takes for the game besides its caption, in any case, as a
    // user can type them on any keyboard.
    QStringList commandNames{};
    GameIdentity identity{};
    // The engine whose mods are listed under this game, while only the window's games are asked:
    // a mod of Half-Life is a Half-Life server to a player looking for one.
    std::optional<ReplyEngine> modsOfEngine{};
    // Ports the game's own LAN list asks by broadcast, beside its query port and its family's.
    std::vector<PortRange> lanPorts{};
    // The game's own LAN beacon, where it has one: its servers answer it with their query port.
    std::optional<LanBeacon> beacon{};
};

// The games, the window's rows first in their order (a row index is the game's index here).
std::span<const GameFacts> GameCatalogue();

// The games an answer may name that the catalogue does not know, one for each family (for Valve's
// protocol, one for each engine): a server is listed under the caption and what its answer names,
// "Source game (folder xyz)". Their indices follow the catalogue's.
std::span<const GameFacts> UnnamedGames();

// Any game by index, the catalogue's or an unnamed one; IsGame says whether there is one.
bool IsGame(int game);
const GameFacts& GameAt(int game);

// The game of the catalogue whose caption or command name is `name`, ignoring case and runs of
// blanks; empty when none is.
std::optional<int> FindGame(const QString& name);

// The caption a row of `game` shows for a server whose answer is `info`: the game's own, or for
// an unnamed game its caption with what the answer names.
QString RowCaption(int game, const ServerInfo& info);
// The game a row's caption stands for; empty when it stands for none.
std::optional<int> GameOfCaption(const QString& caption);

// Which games a reply may be listed under: those asked at its place, and whether a mod (an
// answer that names no game of the catalogue) goes under its engine's game. The latter holds while
// a run asks none but the window's games, as it always did; beyond them an unknown folder is an
// unnamed game.
struct ReplyNaming {
    std::vector<int> asked{};
    bool modsUnderEngineGames = false;
};

// The game a server's answer names, of the games of `family`: a game of the catalogue by its
// identity, else a mod under its engine's game (see ReplyNaming), else the unnamed game of its
// family. An answer that names no game at all is the game asked, when one game of the family
// was. Empty when nothing can be told.
std::optional<int> GameOfReply(const QueryFamily& family, const ServerInfo& info,
                               const ReplyNaming& naming);

// The port game `game`'s servers answer the query on when they accept players on `gamePort`.
std::uint16_t QueryPortOfGame(int game, std::uint16_t gamePort);
// The port a server of `game` that answers the query on `queryPort` accepts players on, by the
// game's rule; empty for a game whose query port is a fixed one of its own, which says nothing of
// its game port.
std::optional<std::uint16_t> GamePortOfGame(int game, std::uint16_t queryPort);

}  // namespace qv
