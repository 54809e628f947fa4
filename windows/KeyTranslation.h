#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>

namespace qv {

// The classic virtual-key code of a key, as the button's KeyDown and KeyUp carry it. The code names
// the key's place on the keyboard, not the character it types: "1" and Shift+"1" are both 49, the
// comma key is VK_OEM_COMMA (188) on every layout, the keypad's digits are VK_NUMPAD0 to
// VK_NUMPAD9 while NumLock is on and its navigation keys while it is off.
//
// `xKeycode` is the X keycode of the key (QKeyEvent::nativeScanCode() on X11: the Linux input code
// + 8), or 0 where the platform gives none (Qt's offscreen platform); then the Qt key, read as a
// key of a US keyboard, stands in. Gives 0 for a key that has no classic code.
std::int16_t VirtualKeyCode(std::uint32_t xKeycode, int qtKey, Qt::KeyboardModifiers modifiers);

// The character code a classic KeyPress carries for a key, or nothing when the key types no
// character there: the printable characters, Backspace (8), Tab (9), Enter (13), Escape (27) and
// Ctrl with a letter (1 to 26). Delete, the other control characters, Ctrl with anything but a
// letter and Alt combinations type none. `text` is what the platform says the key typed;
// `virtualKey` (from VirtualKeyCode) places Ctrl+letter where the text does not.
std::optional<std::int16_t> KeyAsciiOf(const QString& text, std::int16_t virtualKey,
                                       Qt::KeyboardModifiers modifiers);

// True where QKeyEvent::nativeScanCode() is an X keycode: the xcb platform, and Wayland, whose
// keycodes follow the same numbering.
bool PlatformGivesXKeycodes();

}  // namespace qv
