#pragma once

#include <QString>
#include <array>

namespace qv {

// One game the scanner can look for: the caption of its check box and the initial text of its
// port box. The index in GameTable is the only link between the two.
struct GameRow {
    QString caption;
    QString initialPort;
};

// The fixed list of games, top to bottom. No caption may contain "|": it separates the caption
// from the launch tick inside a probe tag.
inline const std::array<GameRow, 4>& GameTable() {
    static const std::array<GameRow, 4> rows{{
        {QStringLiteral("Counter Strike"), QStringLiteral("27015")},
        {QStringLiteral("Battlefield 1942"), QStringLiteral("14567")},
        {QStringLiteral("Half-Life"), QStringLiteral("6003")},
        // Ends in U+00B2 SUPERSCRIPT TWO, never the digit 2.
        {QStringLiteral("Half-Life \u00B2"), QStringLiteral("27015")},
    }};
    return rows;
}

// The light blue of the skin, RGB(125,191,219), as 0x00BBGGRR.
inline constexpr unsigned SkinColor = 125u + 256u * 191u + 65536u * 219u;

}  // namespace qv
