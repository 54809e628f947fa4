#include "windows/KeyTranslation.h"

#include <QGuiApplication>
#include <array>

namespace qv {
namespace {

// Classic virtual-key codes by name, for the tables below.
enum Vk : std::int16_t {
    VkBack = 0x08,
    VkTab = 0x09,
    VkClear = 0x0C,
    VkReturn = 0x0D,
    VkShift = 0x10,
    VkControl = 0x11,
    VkMenu = 0x12,
    VkPause = 0x13,
    VkCapital = 0x14,
    VkHangul = 0x15,
    VkHanja = 0x19,
    VkEscape = 0x1B,
    VkConvert = 0x1C,
    VkNonConvert = 0x1D,
    VkSpace = 0x20,
    VkPrior = 0x21,
    VkNext = 0x22,
    VkEnd = 0x23,
    VkHome = 0x24,
    VkLeft = 0x25,
    VkUp = 0x26,
    VkRight = 0x27,
    VkDown = 0x28,
    VkSnapshot = 0x2C,
    VkInsert = 0x2D,
    VkDelete = 0x2E,
    VkHelp = 0x2F,
    Vk0 = 0x30,
    VkA = 0x41,
    VkLWin = 0x5B,
    VkRWin = 0x5C,
    VkApps = 0x5D,
    VkSleep = 0x5F,
    VkNumpad0 = 0x60,
    VkMultiply = 0x6A,
    VkAdd = 0x6B,
    VkSeparator = 0x6C,
    VkSubtract = 0x6D,
    VkDecimal = 0x6E,
    VkDivide = 0x6F,
    VkF1 = 0x70,
    VkF13 = 0x7C,
    VkNumLock = 0x90,
    VkScroll = 0x91,
    VkBrowserBack = 0xA6,
    VkBrowserForward = 0xA7,
    VkBrowserRefresh = 0xA8,
    VkBrowserStop = 0xA9,
    VkBrowserSearch = 0xAA,
    VkBrowserFavorites = 0xAB,
    VkBrowserHome = 0xAC,
    VkVolumeMute = 0xAD,
    VkVolumeDown = 0xAE,
    VkVolumeUp = 0xAF,
    VkMediaNextTrack = 0xB0,
    VkMediaPrevTrack = 0xB1,
    VkMediaStop = 0xB2,
    VkMediaPlayPause = 0xB3,
    VkLaunchMail = 0xB4,
    VkOem1 = 0xBA,  // ;:
    VkOemPlus = 0xBB,
    VkOemComma = 0xBC,
    VkOemMinus = 0xBD,
    VkOemPeriod = 0xBE,
    VkOem2 = 0xBF,    // /?
    VkOem3 = 0xC0,    // `~
    VkOem4 = 0xDB,    // [{
    VkOem5 = 0xDC,    // \|
    VkOem6 = 0xDD,    // ]}
    VkOem7 = 0xDE,    // '"
    VkOem102 = 0xE2,  // the extra key beside the left Shift of ISO keyboards
};

// The X keycode is the Linux input code plus 8.
constexpr std::uint32_t XKeycodeOffset = 8;

// Linux input codes of the keypad's digit and decimal keys, whose code depends on NumLock.
constexpr int KeypadDigitCodes[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};  // KP0 .. KP9
constexpr int KeypadDecimalCode = 83;

// Virtual-key codes by Linux input code (linux/input-event-codes.h), for the keys whose code does
// not depend on NumLock. 0: the key has no classic code.
constexpr std::array<std::int16_t, 256> PositionCodes = [] {
    std::array<std::int16_t, 256> t{};
    t[1] = VkEscape;
    for (int i = 0; i < 9; ++i) t[2 + i] = static_cast<std::int16_t>(Vk0 + 1 + i);  // 1 .. 9
    t[11] = Vk0;
    t[12] = VkOemMinus;
    t[13] = VkOemPlus;
    t[14] = VkBack;
    t[15] = VkTab;
    const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const int rowStarts[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i] != '\0'; ++i)
            t[rowStarts[r] + i] = static_cast<std::int16_t>(rows[r][i]);
    t[26] = VkOem4;
    t[27] = VkOem6;
    t[28] = VkReturn;
    t[29] = VkControl;
    t[39] = VkOem1;
    t[40] = VkOem7;
    t[41] = VkOem3;
    t[42] = VkShift;
    t[43] = VkOem5;
    t[51] = VkOemComma;
    t[52] = VkOemPeriod;
    t[53] = VkOem2;
    t[54] = VkShift;
    t[55] = VkMultiply;
    t[56] = VkMenu;
    t[57] = VkSpace;
    t[58] = VkCapital;
    for (int i = 0; i < 10; ++i) t[59 + i] = static_cast<std::int16_t>(VkF1 + i);  // F1 .. F10
    t[69] = VkNumLock;
    t[70] = VkScroll;
    t[74] = VkSubtract;
    t[78] = VkAdd;
    t[86] = VkOem102;
    t[87] = VkF1 + 10;  // F11
    t[88] = VkF1 + 11;  // F12
    t[89] = VkOem102;   // the Japanese "ro" key
    t[92] = VkConvert;
    t[94] = VkNonConvert;
    t[96] = VkReturn;  // keypad Enter
    t[97] = VkControl;
    t[98] = VkDivide;
    t[99] = VkSnapshot;
    t[100] = VkMenu;  // right Alt, AltGr on many layouts
    t[102] = VkHome;
    t[103] = VkUp;
    t[104] = VkPrior;
    t[105] = VkLeft;
    t[106] = VkRight;
    t[107] = VkEnd;
    t[108] = VkDown;
    t[109] = VkNext;
    t[110] = VkInsert;
    t[111] = VkDelete;
    t[113] = VkVolumeMute;
    t[114] = VkVolumeDown;
    t[115] = VkVolumeUp;
    t[119] = VkPause;
    t[121] = VkSeparator;  // keypad comma
    t[122] = VkHangul;
    t[123] = VkHanja;
    t[124] = VkOem5;  // the Japanese yen key
    t[125] = VkLWin;
    t[126] = VkRWin;
    t[127] = VkApps;  // the Menu key
    t[128] = VkBrowserStop;
    t[138] = VkHelp;
    t[139] = VkApps;
    t[142] = VkSleep;
    t[155] = VkLaunchMail;
    t[156] = VkBrowserFavorites;
    t[158] = VkBrowserBack;
    t[159] = VkBrowserForward;
    t[163] = VkMediaNextTrack;
    t[164] = VkMediaPlayPause;
    t[165] = VkMediaPrevTrack;
    t[166] = VkMediaStop;
    t[172] = VkBrowserHome;
    t[173] = VkBrowserRefresh;
    for (int i = 0; i < 12; ++i) t[183 + i] = static_cast<std::int16_t>(VkF13 + i);  // F13 .. F24
    t[217] = VkBrowserSearch;
    return t;
}();

// The code of a key known only by its Qt key, read as a key of a US keyboard: a shifted character
// gives the key it is typed with there.
std::int16_t CodeFromQtKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::int16_t>((keypad ? VkNumpad0 : Vk0) + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::int16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::int16_t>(VkF1 + (key - Qt::Key_F1));
    if (keypad) {
        switch (key) {
            case Qt::Key_Asterisk:
                return VkMultiply;
            case Qt::Key_Plus:
                return VkAdd;
            case Qt::Key_Minus:
                return VkSubtract;
            case Qt::Key_Period:
                return VkDecimal;
            case Qt::Key_Comma:
                return VkSeparator;
            case Qt::Key_Slash:
                return VkDivide;
            default:
                break;
        }
    }
    switch (key) {
        case Qt::Key_Backspace:
            return VkBack;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VkTab;
        case Qt::Key_Clear:
            return VkClear;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VkReturn;
        case Qt::Key_Shift:
            return VkShift;
        case Qt::Key_Control:
            return VkControl;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return VkMenu;
        case Qt::Key_Pause:
            return VkPause;
        case Qt::Key_CapsLock:
            return VkCapital;
        case Qt::Key_Escape:
            return VkEscape;
        case Qt::Key_Space:
            return VkSpace;
        case Qt::Key_PageUp:
            return VkPrior;
        case Qt::Key_PageDown:
            return VkNext;
        case Qt::Key_End:
            return VkEnd;
        case Qt::Key_Home:
            return VkHome;
        case Qt::Key_Left:
            return VkLeft;
        case Qt::Key_Up:
            return VkUp;
        case Qt::Key_Right:
            return VkRight;
        case Qt::Key_Down:
            return VkDown;
        case Qt::Key_Print:
            return VkSnapshot;
        case Qt::Key_Insert:
            return VkInsert;
        case Qt::Key_Delete:
            return VkDelete;
        case Qt::Key_Help:
            return VkHelp;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
            return VkLWin;
        case Qt::Key_Super_R:
            return VkRWin;
        case Qt::Key_Menu:
            return VkApps;
        case Qt::Key_Sleep:
            return VkSleep;
        case Qt::Key_NumLock:
            return VkNumLock;
        case Qt::Key_ScrollLock:
            return VkScroll;
        case Qt::Key_VolumeMute:
            return VkVolumeMute;
        case Qt::Key_VolumeDown:
            return VkVolumeDown;
        case Qt::Key_VolumeUp:
            return VkVolumeUp;
        case Qt::Key_MediaNext:
            return VkMediaNextTrack;
        case Qt::Key_MediaPrevious:
            return VkMediaPrevTrack;
        case Qt::Key_MediaStop:
            return VkMediaStop;
        case Qt::Key_MediaPlay:
        case Qt::Key_MediaTogglePlayPause:
            return VkMediaPlayPause;
        // The US keyboard's punctuation keys, unshifted and shifted.
        case Qt::Key_Exclam:
            return Vk0 + 1;
        case Qt::Key_At:
            return Vk0 + 2;
        case Qt::Key_NumberSign:
            return Vk0 + 3;
        case Qt::Key_Dollar:
            return Vk0 + 4;
        case Qt::Key_Percent:
            return Vk0 + 5;
        case Qt::Key_AsciiCircum:
            return Vk0 + 6;
        case Qt::Key_Ampersand:
            return Vk0 + 7;
        case Qt::Key_Asterisk:
            return Vk0 + 8;
        case Qt::Key_ParenLeft:
            return Vk0 + 9;
        case Qt::Key_ParenRight:
            return Vk0;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return VkOemMinus;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return VkOemPlus;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return VkOem4;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return VkOem6;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return VkOem5;
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return VkOem1;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
            return VkOem7;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return VkOem3;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return VkOemComma;
        case Qt::Key_Period:
        case Qt::Key_Greater:
            return VkOemPeriod;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            return VkOem2;
        default:
            return 0;
    }
}

}  // namespace

std::int16_t VirtualKeyCode(std::uint32_t xKeycode, int qtKey, Qt::KeyboardModifiers modifiers) {
    if (xKeycode < XKeycodeOffset || xKeycode - XKeycodeOffset >= PositionCodes.size())
        return CodeFromQtKey(qtKey, modifiers);
    const int code = static_cast<int>(xKeycode - XKeycodeOffset);
    // The keypad's digit keys type digits while NumLock is on and move the cursor while it is off;
    // the classic codes follow what the key does, which the Qt key tells.
    for (int digit = 0; digit < 10; ++digit) {
        if (code != KeypadDigitCodes[digit]) continue;
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return static_cast<std::int16_t>(VkNumpad0 + digit);
        return CodeFromQtKey(qtKey, {});
    }
    if (code == KeypadDecimalCode) {
        if (qtKey == Qt::Key_Delete) return VkDelete;
        return VkDecimal;  // a point or, on some layouts, a comma
    }
    const std::int16_t byPosition = PositionCodes[static_cast<std::size_t>(code)];
    return byPosition != 0 ? byPosition : CodeFromQtKey(qtKey, modifiers);
}

std::optional<std::int16_t> KeyAsciiOf(const QString& text, std::int16_t virtualKey,
                                       Qt::KeyboardModifiers modifiers) {
    // Alt combinations are system keys: they type nothing.
    if (modifiers.testFlag(Qt::AltModifier)) return std::nullopt;
    if (text.isEmpty() && !modifiers.testFlag(Qt::ControlModifier)) return std::nullopt;
    const char16_t c = text.isEmpty() ? 0 : text.at(0).unicode();
    if (modifiers.testFlag(Qt::ControlModifier)) {
        // Ctrl with a letter types that letter's control code; with anything else, nothing. The
        // letter is the one the layout types where it says so, else the key's place.
        if (c >= 1 && c <= 26) return static_cast<std::int16_t>(c);
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return static_cast<std::int16_t>((c | 0x20) - u'a' + 1);
        if (virtualKey >= VkA && virtualKey <= 'Z')
            return static_cast<std::int16_t>(virtualKey - VkA + 1);
        return std::nullopt;
    }
    if (c == 127) return std::nullopt;  // Delete
    if (c < 32 && c != 8 && c != 9 && c != 13 && c != 27) return std::nullopt;
    return static_cast<std::int16_t>(c);
}

bool PlatformGivesXKeycodes() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

}  // namespace qv
