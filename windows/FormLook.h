#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

#include "platform/SystemColors.h"

namespace qv {

// Colours of the windows that are not system colours.
inline constexpr OleColor FormBackColor = Rgb(255, 255, 255);  // under the background picture
inline constexpr OleColor SplashBackColor = Rgb(0, 0, 0);      // under the splash picture
// The splash picture's ground: pixels of exactly this colour are not drawn.
inline constexpr OleColor SplashColourKey = Rgb(255, 255, 255);
// The light blue of the skin: the game check boxes' ground, so that they blend with the picture.
inline constexpr OleColor SkinColor = Rgb(125, 191, 219);

// A stored colour (0x00BBGGRR or a system colour) as the QColor to paint with. System colours go
// through the program's one mapping onto the Qt palette: window -> Base, window text -> Text,
// window frame -> WindowText (black, as Qt has no frame role); the default control text of labels
// and check boxes is the palette's WindowText, which Qt's labels and check boxes draw with anyway.
inline QColor ToQColor(OleColor colour) {
    return QColor::fromRgb(ResolveColor(colour));
}

// "MS Sans Serif" 8.25 pt regular, the window's font. Where it is missing, the one stand-in that
// the buttons' captions use too (SubstituteFamily: Liberation Sans, whose widths at 11 px match
// the layout's: "Range" is 32 px wide, "." 3 px, as designed).
// Sizes are 96-dpi pixels (8.25 pt = 11 px), so the layout does not depend on the display's DPI.
QFont MsSansSerifFont();
// The octet boxes are 19 px wide for three digits. A frameless Qt line edit keeps 2 px of margin
// on each side, which leaves 15 px; Liberation Sans digits are 6 px wide at 11 px ("255" is
// 18 px) and would scroll the first digit out of sight, so the boxes take the narrow cut of the
// same family, whose "255" is 15 px.
QFont OctetBoxFont();
// "Verdana" 11.25 pt bold for the title, 15 px. DejaVu Sans (from Bitstream Vera, drawn in the
// same wide, open style) stands in, and sets the title 183 x 18 against the designed 189 x 18.
QFont VerdanaBoldFont();

// The first of the families that is installed; the last one when none is.
QString FirstInstalledFamily(const QStringList& families);

}  // namespace qv
