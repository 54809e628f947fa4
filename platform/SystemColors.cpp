#include "platform/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace qv {
namespace {

struct SystemColorEntry {
    int number;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The classic system colours that have a natural counterpart in a Qt palette. COLOR_WINDOW is the
// background of document-like areas (white on XP), which is Qt's Base, not Qt's Window (that one is
// the dialog grey, COLOR_BTNFACE). The window frame is black on XP; Qt has no frame role, and its
// Shadow is a mid grey in the Fusion palette, so the frame takes the window text colour.
constexpr SystemColorEntry SystemColorTable[] = {
    {0, QPalette::Active, QPalette::Dark},         // scroll bar
    {1, QPalette::Active, QPalette::Window},       // desktop
    {2, QPalette::Active, QPalette::Highlight},    // active caption
    {3, QPalette::Inactive, QPalette::Highlight},  // inactive caption
    {4, QPalette::Active, QPalette::Window},       // menu
    {ColorWindow, QPalette::Active, QPalette::Base},
    {ColorWindowFrame, QPalette::Active, QPalette::WindowText},
    {7, QPalette::Active, QPalette::WindowText},  // menu text
    {ColorWindowText, QPalette::Active, QPalette::Text},
    {9, QPalette::Active, QPalette::HighlightedText},  // caption text
    {13, QPalette::Active, QPalette::Highlight},
    {14, QPalette::Active, QPalette::HighlightedText},
    {ColorButtonFace, QPalette::Active, QPalette::Button},
    {16, QPalette::Active, QPalette::Dark},    // button shadow
    {17, QPalette::Disabled, QPalette::Text},  // grey text
    {ColorButtonText, QPalette::Active, QPalette::ButtonText},
    {20, QPalette::Active, QPalette::Light},     // button highlight
    {21, QPalette::Active, QPalette::Shadow},    // 3D dark shadow
    {22, QPalette::Active, QPalette::Midlight},  // 3D light
    {23, QPalette::Active, QPalette::ToolTipText},
    {24, QPalette::Active, QPalette::ToolTipBase},
};

QPalette CurrentPalette() {
    // Without an application object (a plain command-line test) Qt's built-in palette serves.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                        : QPalette();
}

}  // namespace

QRgb ResolveColor(OleColor colour) {
    if (IsSystemColor(colour)) {
        const int number = static_cast<int>(colour & 0xFF);
        for (const SystemColorEntry& entry : SystemColorTable) {
            if (entry.number == number)
                return CurrentPalette().color(entry.group, entry.role).rgb() | 0xFF000000u;
        }
        // An unknown system colour number has no meaning here; black keeps it visible.
        return qRgb(0, 0, 0);
    }
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

OleColor FromRgb(QRgb pixel) {
    return Rgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

}  // namespace qv
