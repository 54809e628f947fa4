#pragma once

#include "platform/FontObject.h"
#include "platform/SystemColors.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace qv {

// A rectangle as the classic graphics calls take it: the right column and bottom row are outside.
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr int PenStyleSolid = 0;  // PS_SOLID, the only style the button draws with

struct Pen {
    int Width = 1;
    OleColor Color = 0;
};

struct Brush {
    OleColor Color = 0;
};

inline Pen CreatePen(int /*style: always solid*/, int width, OleColor colour) { return Pen{width, colour}; }
inline Brush CreateSolidBrush(OleColor colour) { return Brush{colour}; }

// DrawText flags, with the values of the classic call.
constexpr unsigned DtCenter = 0x1;
constexpr unsigned DtWordBreak = 0x10;
constexpr unsigned DtCalcRect = 0x400;

// The persistent image a self-painting control draws into, with the pixel rules of the classic
// graphics calls: a line leaves out its end point, a frame paints the outermost columns and rows of
// its rectangle, and everything outside the image is clipped. The image is what the host widget
// puts on the screen; callers never see that it is a QImage except through Image().
//
// Wide pens. Lines are only ever horizontal or vertical here. A pen w pixels wide covers, across
// the line, the offsets -(w/2) .. w-1-(w/2) from it, as the classic rule for even widths does: a
// 4-pixel line at row y covers rows y-2..y+1 and a 2-pixel line at column x covers columns x-1..x.
// Along the line the pen covers exactly the pixels a one-pixel line would (start included, end
// left out, flat ends), so bands drawn four rows apart with the 4-pixel pen meet without gap or
// overlap. A sloped line is drawn one pixel wide with Bresenham's rule; the button draws none.
class DrawingSurface {
public:
    DrawingSurface();

    // The image follows the client size of the window; a new image starts in the background colour.
    void SetSize(int width, int height);
    int ScaleWidth() const { return image_.width(); }
    int ScaleHeight() const { return image_.height(); }

    // Kept for fidelity with the painting steps; the image is always persistent and in pixels.
    void SetAutoRedraw(bool on) { autoRedraw_ = on; }
    bool AutoRedraw() const { return autoRedraw_; }
    void SetScaleMode(int mode) { scaleMode_ = mode; }
    int ScaleMode() const { return scaleMode_; }

    OleColor BackColor() const { return backColor_; }
    void SetBackColor(OleColor colour) { backColor_ = colour; }
    OleColor ForeColor() const { return foreColor_; }
    void SetForeColor(OleColor colour) { foreColor_ = colour; }
    const FontObject& Font() const { return font_; }
    void SetFont(const FontObject& font) { font_ = font; }

    // Every pixel takes the background colour.
    void Cls();

    // Makes the pen current and gives back the one it replaces.
    Pen SelectPen(const Pen& pen);
    void MoveToEx(int x, int y);
    void LineTo(int x, int y);
    void SetPixel(int x, int y, OleColor colour);
    void FillRect(const Rect& rect, const Brush& brush);
    void FrameRect(const Rect& rect, const Brush& brush);

    // Gives back the previous text colour. A system colour resolves through the same table as
    // every other colour, so a stored ForeColor of 0x80000006 draws in the window-frame colour.
    OleColor SetTextColor(OleColor colour);
    OleColor TextColor() const { return textColor_; }

    // Lays out or draws text in the current font. Supported flags: DtCenter, DtWordBreak and
    // DtCalcRect. Lines break between words where the next word would pass the right edge, and at
    // CR-LF (a lone CR or LF breaks too, as with the classic call); "&" underlines the character
    // after it and "&&" draws one "&". With DtCalcRect nothing is drawn: rect's bottom becomes
    // top + height and its right edge left + the widest line. Drawing clips to rect. The text
    // background is transparent: glyphs are drawn alone over what is already there.
    // Returns the height of the laid-out text in pixels.
    int DrawText(const QString& text, Rect& rect, unsigned flags);

    const QImage& Image() const { return image_; }
    // The colour of a pixel in packed form, for checks; outside the image it gives 0xFFFFFFFF.
    OleColor PixelAt(int x, int y) const;

private:
    void FillClipped(int left, int top, int right, int bottom, QRgb pixel);
    void PutPixel(int x, int y, QRgb pixel);
    void DrawSlopedLine(int x0, int y0, int x1, int y1, QRgb pixel);

    QImage image_;
    bool autoRedraw_ = false;
    int scaleMode_ = 1;
    OleColor backColor_ = SystemColor(ColorWindow);
    OleColor foreColor_ = SystemColor(ColorWindowFrame);
    OleColor textColor_ = 0;
    FontObject font_;
    Pen pen_;
    int currentX_ = 0;
    int currentY_ = 0;
};

}  // namespace qv
