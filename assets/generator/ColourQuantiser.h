#pragma once

#include <QImage>

namespace qv {

// Reduces a picture with on/off transparency to a 256-entry palette for GIF and ICO files.
// Indices 0 to 254 hold the figure's colours; index 255 is reserved for the transparent pixels.
class ColourQuantiser {
public:
    static constexpr int TransparentIndex = 255;

    // `cutout` is ARGB32 whose alpha is either 0 or 255. Palette entry 255 gets
    // `transparentColour`, which a viewer ignoring transparency shows instead.
    static QImage toIndexed(const QImage& cutout, QRgb transparentColour);
};

}  // namespace qv
