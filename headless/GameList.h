#pragma once

#include <QString>

namespace qv {

// What --list-games prints, and what the README's list of games is held to: one line for every
// game of the catalogue, in its order, with a heading line. The columns, each as wide as its
// widest cell: the game's name, the names the command takes for it besides, its protocol family,
// its game port, its query port (a port, or the rule from the game port), what a LAN search
// asks (the ports a broadcast goes to, and the game's own beacon), and what in an answer names
// the game.
QString GameListText();

}  // namespace qv
