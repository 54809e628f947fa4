#pragma once

#include <QString>
#include <array>
#include <cstddef>

namespace qv {

// One row of the window's game table: the caption of its check box, which every probe tag of the
// game copies, and the text of its port box at start, the TCP port its servers accept on.
struct GameRow {
    QString caption;
    QString initialPort;
};

inline constexpr std::size_t GameTableRows = 4;

// The window's game rows in the order they stand, top to bottom (the row index is the index here).
// No caption holds a "|": it separates the caption from the launch tick inside a probe tag. The
// game catalogue begins with these four, so a row index is also the game's index there.
const std::array<GameRow, GameTableRows>& GameTable();

}  // namespace qv
