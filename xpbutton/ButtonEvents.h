#pragma once

#include <cstdint>

namespace qv {

// The nine events of the button, identified to the host by these numbers.
enum class ButtonEvent : int {
    Click = 1,
    MouseDown = 2,
    MouseMove = 3,
    MouseUp = 4,
    KeyPress = 5,
    KeyDown = 6,
    KeyUp = 7,
    MouseOver = 8,
    MouseOut = 9,
};

// The arguments of an event, handed to the host by reference: they are the very arguments of the
// notification being handled, so a container that changes them changes what the host sees. The
// control never reads them back after raising the event.
struct EventArgs {
    std::int16_t Button = 0;  // mask: 1 left, 2 right, 4 middle
    std::int16_t Shift = 0;   // 1 Shift, 2 Ctrl, 4 Alt
    float X = 0;
    float Y = 0;
    std::int16_t KeyAscii = 0;
    std::int16_t KeyCode = 0;
};

// Virtual key codes the button acts on.
constexpr std::int16_t KeyCodeEnter = 13;
constexpr std::int16_t KeyCodeSpace = 32;
constexpr std::int16_t KeyCodeLeft = 37;
constexpr std::int16_t KeyCodeUp = 38;
constexpr std::int16_t KeyCodeRight = 39;
constexpr std::int16_t KeyCodeDown = 40;

constexpr std::int16_t ButtonLeft = 1;
constexpr std::int16_t ButtonRight = 2;
constexpr std::int16_t ButtonMiddle = 4;

}  // namespace qv
