#pragma once

#include <QString>

#include "xpbutton/FontObject.h"
#include "xpbutton/OleColor.h"
#include "xpbutton/Rect.h"

namespace qv {

constexpr int PenStyleSolid = 0;  // PS_SOLID, the only style the button draws with

struct Pen {
    int Width = 1;
    OleColor Color = 0;
};

struct Brush {
    OleColor Color = 0;
};

inline Pen CreatePen(int /*style: always solid*/, int width, OleColor colour) {
    return Pen{width, colour};
}
inline Brush CreateSolidBrush(OleColor colour) {
    return Brush{colour};
}

// DrawText flags, with the values of the classic call.
constexpr unsigned DtCenter = 0x1;
constexpr unsigned DtWordBreak = 0x10;
constexpr unsigned DtCalcRect = 0x400;

// The persistent image a self-painting control draws into (its `UserControl`), with the pixel rules
// of the classic graphics calls that the painting relies on:
// - a line leaves out its end point: a one-pixel line from (x, y) to (x, y+1) sets exactly (x, y),
//   and a row line from (L, y) to (R, y) covers columns L to R-1;
// - a frame paints the outermost columns and rows of its rectangle (left, right-1, top, bottom-1),
//   a fill columns left..right-1 and rows top..bottom-1;
// - everything outside the image is clipped.
// The surface keeps the plain settings itself; a platform supplies the pixels.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // The image follows the client size of the window; a new image starts in the background colour.
    virtual void SetSize(int width, int height) = 0;
    virtual int ScaleWidth() const = 0;
    virtual int ScaleHeight() const = 0;

    // Every pixel takes the background colour.
    virtual void Cls() = 0;
    // Makes the pen current and gives back the one it replaces.
    Pen SelectPen(const Pen& pen);
    void MoveToEx(int x, int y);
    virtual void LineTo(int x, int y) = 0;
    virtual void SetPixel(int x, int y, OleColor colour) = 0;
    virtual void FillRect(const Rect& rect, const Brush& brush) = 0;
    virtual void FrameRect(const Rect& rect, const Brush& brush) = 0;

    // Lays out or draws text in the current font and text colour. Flags: DtCenter, DtWordBreak and
    // DtCalcRect. Lines break between words where the next word would pass the right edge, and at
    // CR-LF (a lone CR or LF breaks too, as with the classic call); "&" underlines the character
    // after it and "&&" draws one "&". With DtCalcRect nothing is drawn: rect's bottom becomes
    // top + height and its right edge left + the widest line. Drawing clips to rect and leaves the
    // background alone. Returns the height of the laid-out text in pixels.
    virtual int DrawText(const QString& text, Rect& rect, unsigned flags) = 0;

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
    // Gives back the previous text colour.
    OleColor SetTextColor(OleColor colour);
    OleColor TextColor() const { return textColor_; }

protected:
    const Pen& CurrentPen() const { return pen_; }
    int CurrentX() const { return currentX_; }
    int CurrentY() const { return currentY_; }

private:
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
