#include "scanner/GameTable.h"

namespace qv {

const std::array<GameRow, GameTableRows>& GameTable() {
    static const std::array<GameRow, GameTableRows> rows{{
        {QStringLiteral("Counter Strike"), QStringLiteral("27015")},
        {QStringLiteral("Battlefield 1942"), QStringLiteral("14567")},
        {QStringLiteral("Half-Life"), QStringLiteral("6003")},
        // Ends in U+00B2 SUPERSCRIPT TWO, never the digit 2; typed with the digit on a keyboard.
        {QStringLiteral("Half-Life \u00B2"), QStringLiteral("27015")},
    }};
    return rows;
}

}  // namespace qv
