#pragma once

#include <cstdint>

namespace qv {

// A colour as the button stores and persists it: either 0x00BBGGRR (red in the low byte) or
// 0x80000000 plus a system-colour number that is looked up only where the colour is drawn.
using OleColor = std::uint32_t;

constexpr OleColor Rgb(int red, int green, int blue) {
    return static_cast<OleColor>(red & 0xFF) | (static_cast<OleColor>(green & 0xFF) << 8) |
           (static_cast<OleColor>(blue & 0xFF) << 16);
}

constexpr OleColor SystemColorFlag = 0x80000000u;

constexpr bool IsSystemColor(OleColor colour) {
    return (colour & SystemColorFlag) != 0;
}

constexpr OleColor SystemColor(int number) {
    return SystemColorFlag | static_cast<OleColor>(number);
}

// System colour numbers the program uses by name.
constexpr int ColorWindow = 5;
constexpr int ColorWindowFrame = 6;
constexpr int ColorWindowText = 8;
constexpr int ColorButtonFace = 15;
constexpr int ColorButtonText = 18;

}  // namespace qv
