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

// A stored colour (0x00BBGGRR or a system colour) as the QColor to paint with. System colours go
// through the program's one mapping onto the Qt palette: window -> Base, window text -> Text,
// window frame -> WindowText (black, as Qt has no frame role); the default control text of labels
// and check boxes is the palette's WindowText, which Qt's labels and check boxes draw with anyway.
inline QColor ToQColor(OleColor colour) {
    return QColor::fromRgb(ResolveColor(colour));
}

// "MS Sans Serif" 8.25 pt regular, the window's font. Where it is missing, Liberation Sans (the
// metric twin of Arial) stands in: at 11 px its widths match the layout's ("Range" is 32 px wide,
// "." 3 px, as designed), where DejaVu Sans runs about 15% wider and cuts off captions.
// Sizes are 96-dpi pixels (8.25 pt = 11 px), so the layout does not depend on the display's DPI.
QFont MsSansSerifFont();
// The octet boxes are 19 px wide for three digits of 5 px; Arial-width digits need 18 px and do
// not fit beside the box's inner margins, so the boxes take the narrow cut of the same family,
// whose digits are 5 px wide again.
QFont OctetBoxFont();
// "Verdana" 11.25 pt bold for the title, 15 px. DejaVu Sans (from Bitstream Vera, drawn in the
// same wide, open style) stands in, and sets the title 183 x 18 against the designed 189 x 18.
QFont VerdanaBoldFont();

// The first of the families that is installed; the last one when none is.
QString FirstInstalledFamily(const QStringList& families);

}  // namespace qv
