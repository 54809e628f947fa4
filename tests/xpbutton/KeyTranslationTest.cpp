// Keys as the button's KeyDown, KeyUp and KeyPress see them: the classic code of the key's place,
// and the character a classic KeyPress carries.

#include <gtest/gtest.h>

#include "windows/KeyTranslation.h"

namespace qv::test {
namespace {

constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Keypad = Qt::KeypadModifier;

TEST(KeyTranslation, CodeComesFromTheKeysPlace) {
    // X keycodes of a pc105 keyboard (Linux input code + 8), with the Qt key the layout gives.
    const struct Case {
        const char* what;
        std::uint32_t keycode;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int code;
    } cases[] = {
        {"1", 10, Qt::Key_1, None, '1'},
        {"Shift+1 is still the 1 key", 10, Qt::Key_Exclam, Shift, '1'},
        {"French 1 key types &", 10, Qt::Key_Ampersand, None, '1'},
        {"French 2 key types e acute", 11, Qt::Key_Eacute, None, '2'},
        {"0", 19, Qt::Key_0, None, '0'},
        {"minus", 20, Qt::Key_Minus, None, 0xBD},
        {"equals", 21, Qt::Key_Equal, None, 0xBB},
        {"Shift+equals", 21, Qt::Key_Plus, Shift, 0xBB},
        {"A", 38, Qt::Key_A, None, 'A'},
        {"French A on the Q place", 24, Qt::Key_A, None, 'Q'},
        {"Z", 52, Qt::Key_Z, None, 'Z'},
        {"M", 58, Qt::Key_M, None, 'M'},
        {"left bracket", 34, Qt::Key_BracketLeft, None, 0xDB},
        {"right bracket", 35, Qt::Key_BracketRight, None, 0xDD},
        {"semicolon", 47, Qt::Key_Semicolon, None, 0xBA},
        {"apostrophe", 48, Qt::Key_Apostrophe, None, 0xDE},
        {"grave", 49, Qt::Key_QuoteLeft, None, 0xC0},
        {"backslash", 51, Qt::Key_Backslash, None, 0xDC},
        {"comma", 59, Qt::Key_Comma, None, 0xBC},
        {"Shift+comma", 59, Qt::Key_Less, Shift, 0xBC},
        {"period", 60, Qt::Key_Period, None, 0xBE},
        {"slash", 61, Qt::Key_Slash, None, 0xBF},
        {"ISO key beside left Shift", 94, Qt::Key_Less, None, 0xE2},
        {"Escape", 9, Qt::Key_Escape, None, 27},
        {"Backspace", 22, Qt::Key_Backspace, None, 8},
        {"Tab", 23, Qt::Key_Tab, None, 9},
        {"Enter", 36, Qt::Key_Return, None, 13},
        {"Space", 65, Qt::Key_Space, None, 32},
        {"left Shift", 50, Qt::Key_Shift, Shift, 16},
        {"right Shift", 62, Qt::Key_Shift, Shift, 16},
        {"left Ctrl", 37, Qt::Key_Control, None, 17},
        {"right Ctrl", 105, Qt::Key_Control, None, 17},
        {"left Alt", 64, Qt::Key_Alt, None, 18},
        {"AltGr", 108, Qt::Key_AltGr, None, 18},
        {"Caps Lock", 66, Qt::Key_CapsLock, None, 20},
        {"F1", 67, Qt::Key_F1, None, 112},
        {"F10", 76, Qt::Key_F10, None, 121},
        {"F11", 95, Qt::Key_F11, None, 122},
        {"F12", 96, Qt::Key_F12, None, 123},
        {"NumLock", 77, Qt::Key_NumLock, None, 144},
        {"Scroll Lock", 78, Qt::Key_ScrollLock, None, 145},
        {"keypad 0, NumLock on", 90, Qt::Key_0, Keypad, 0x60},
        {"keypad 1, NumLock on", 87, Qt::Key_1, Keypad, 0x61},
        {"keypad 5, NumLock on", 84, Qt::Key_5, Keypad, 0x65},
        {"keypad 9, NumLock on", 81, Qt::Key_9, Keypad, 0x69},
        {"keypad 7, NumLock off", 79, Qt::Key_Home, Keypad, 36},
        {"keypad 5, NumLock off", 84, Qt::Key_Clear, Keypad, 12},
        {"keypad 0, NumLock off", 90, Qt::Key_Insert, Keypad, 45},
        {"keypad point, NumLock on", 91, Qt::Key_Period, Keypad, 0x6E},
        {"keypad comma of a German layout", 91, Qt::Key_Comma, Keypad, 0x6E},
        {"keypad point, NumLock off", 91, Qt::Key_Delete, Keypad, 46},
        {"keypad multiply", 63, Qt::Key_Asterisk, Keypad, 0x6A},
        {"keypad minus", 82, Qt::Key_Minus, Keypad, 0x6D},
        {"keypad plus", 86, Qt::Key_Plus, Keypad, 0x6B},
        {"keypad divide", 106, Qt::Key_Slash, Keypad, 0x6F},
        {"keypad Enter", 104, Qt::Key_Enter, Keypad, 13},
        {"Home", 110, Qt::Key_Home, None, 36},
        {"Up", 111, Qt::Key_Up, None, 38},
        {"Page Up", 112, Qt::Key_PageUp, None, 33},
        {"Left", 113, Qt::Key_Left, None, 37},
        {"Right", 114, Qt::Key_Right, None, 39},
        {"End", 115, Qt::Key_End, None, 35},
        {"Down", 116, Qt::Key_Down, None, 40},
        {"Page Down", 117, Qt::Key_PageDown, None, 34},
        {"Insert", 118, Qt::Key_Insert, None, 45},
        {"Delete", 119, Qt::Key_Delete, None, 46},
        {"Pause", 127, Qt::Key_Pause, None, 19},
        {"Print", 107, Qt::Key_Print, None, 44},
        {"left Super", 133, Qt::Key_Super_L, None, 0x5B},
        {"right Super", 134, Qt::Key_Super_R, None, 0x5C},
        {"Menu", 135, Qt::Key_Menu, None, 0x5D},
        {"volume up", 123, Qt::Key_VolumeUp, None, 0xAF},
        {"F13", 191, Qt::Key_F13, None, 124},
        // No X keycode (Qt's offscreen platform): the Qt key, as on a US keyboard.
        {"no keycode: comma", 0, Qt::Key_Comma, None, 0xBC},
        {"no keycode: Shift+1", 0, Qt::Key_Exclam, Shift, '1'},
        {"no keycode: Shift+9", 0, Qt::Key_ParenLeft, Shift, '9'},
        {"no keycode: question mark", 0, Qt::Key_Question, Shift, 0xBF},
        {"no keycode: tilde", 0, Qt::Key_AsciiTilde, Shift, 0xC0},
        {"no keycode: keypad 3", 0, Qt::Key_3, Keypad, 0x63},
        {"no keycode: keypad plus", 0, Qt::Key_Plus, Keypad, 0x6B},
        {"no keycode: plus", 0, Qt::Key_Plus, Shift, 0xBB},
        {"no keycode: Menu", 0, Qt::Key_Menu, None, 0x5D},
        {"no keycode: Meta", 0, Qt::Key_Meta, None, 0x5B},
        {"no keycode: NumLock", 0, Qt::Key_NumLock, None, 144},
        {"no keycode: Delete", 0, Qt::Key_Delete, None, 46},
        {"no keycode: F24", 0, Qt::Key_F24, None, 135},
        {"no keycode: a key without a classic code", 0, Qt::Key_Launch0, None, 0},
        {"unknown keycode: the Qt key decides", 255 + 8, Qt::Key_Comma, None, 0xBC},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyCode(c.keycode, c.qtKey, c.modifiers), c.code) << c.what;
}

TEST(KeyTranslation, KeyPressCarriesPrintableCharactersAndTheClassicControlCodes) {
    constexpr auto Ctrl = Qt::ControlModifier;
    constexpr auto Alt = Qt::AltModifier;
    const struct Case {
        const char* what;
        const char16_t* text;
        int virtualKey;
        Qt::KeyboardModifiers modifiers;
        int keyAscii;  // -1: no KeyPress
    } cases[] = {
        {"letter", u"a", 'A', None, 'a'},
        {"Shift+letter", u"A", 'A', Shift, 'A'},
        {"Shift+1", u"!", '1', Shift, '!'},
        {"comma", u",", 0xBC, None, ','},
        {"space", u" ", 32, None, 32},
        {"e acute", u"\u00e9", '2', None, 0xE9},
        {"Backspace", u"\b", 8, None, 8},
        {"Tab", u"\t", 9, None, 9},
        {"Enter", u"\r", 13, None, 13},
        {"Escape", u"\x1b", 27, None, 27},
        {"Delete", u"\x7f", 46, None, -1},
        {"Shift alone", u"", 16, Shift, -1},
        {"Ctrl+A as X types it", u"\x01", 'A', Ctrl, 1},
        {"Ctrl+Z with a letter as text", u"z", 'Z', Ctrl, 26},
        {"Ctrl+letter with no text", u"", 'C', Ctrl, 3},
        {"Ctrl+1", u"1", '1', Ctrl, -1},
        {"Ctrl+backslash", u"\x1c", 0xDC, Ctrl, -1},
        {"Alt+r", u"r", 'R', Alt, -1},
        {"other control character", u"\x1f", 0xBD, None, -1},
    };
    for (const Case& c : cases) {
        const std::optional<std::int16_t> got = KeyAsciiOf(
            QString::fromUtf16(c.text), static_cast<std::int16_t>(c.virtualKey), c.modifiers);
        EXPECT_EQ(got.has_value() ? *got : -1, c.keyAscii) << c.what;
    }
}

}  // namespace
}  // namespace qv::test
