#pragma once

#include <QColor>
#include <QImage>

namespace qv {

// Draws every picture the program shows. The results are plain QImages; the file writers turn
// them into the exact formats the windows load.
class PictureMaker {
public:
    // The light blue of the window skin.
    static constexpr QRgb SkinColor = 0xFF7DBFDB;  // RGB(125,191,219)
    // Top of the title band's shading.
    static constexpr QRgb BandTop = 0xFFA2D5EA;  // RGB(162,213,234)
    // Glyph colour when the pointer is elsewhere; the hover glyphs use SkinColor.
    static constexpr QRgb GlyphNormal = 0xFF5C8CA1;  // RGB(92,140,161)

    static constexpr int BandHeight = 55;

    // The creature on pure white, 211 x 211, with no pale edge pixels: the splash window keys
    // out exactly RGB(255,255,255), so a light anti-aliased fringe would show as a halo.
    static QImage splash();

    // The creature at `size` x `size`, `margin` pixels in from each edge, on a transparent
    // ground with on/off alpha: the logo and icon formats only know fully transparent or fully
    // opaque pixels.
    static QImage creatureCutout(int size, int margin = 0);

    // The 470 x 302 window skin: outline, shaded title band with rings, flat panel below.
    static QImage background();

    // 20 x 20 glyphs with two palette entries: 0 is the stroke in `colour`, 1 is transparent.
    static QImage closeGlyph(QRgb colour);
    static QImage minimiseGlyph(QRgb colour);
};

}  // namespace qv
