#pragma once

#include <QColor>
#include <QFont>

#include "platform/SystemColors.h"

namespace qv {

// Colours of the windows that are not system colours.
inline constexpr OleColor FormBackColor = Rgb(255, 255, 255);    // under the background picture
inline constexpr OleColor SplashBackColor = Rgb(0, 0, 0);        // under the splash picture
// The splash picture's ground: pixels of exactly this colour are not drawn.
inline constexpr OleColor SplashColourKey = Rgb(255, 255, 255);

// A stored colour (0x00BBGGRR or a system colour) as the QColor to paint with. System colours go
// through the program's one mapping onto the Qt palette: window -> Base, window text -> Text,
// window frame -> Shadow; the default control text of labels and check boxes is the palette's
// WindowText, which Qt's labels and check boxes draw with anyway.
inline QColor ToQColor(OleColor colour) { return QColor::fromRgb(ResolveColor(colour)); }

// "MS Sans Serif" 8.25 pt regular, the window's font, and "Verdana" 11.25 pt bold, the title's.
// Both go through the same face substitution and 96-dpi pixel sizing as the button's captions
// (8.25 pt = 11 px, 11.25 pt = 15 px), so the whole window uses one choice of stand-in faces and
// its layout does not depend on the display's DPI.
QFont MsSansSerifFont();
QFont VerdanaBoldFont();

}  // namespace qv
