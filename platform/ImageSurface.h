#pragma once

#include <QImage>

#include "xpbutton/DrawingSurface.h"

namespace qv {

// The button's drawing surface over a QImage, the image the host widget puts on the screen.
//
// Wide pens. Lines are only ever horizontal or vertical here. A pen w pixels wide covers, across
// the line, the offsets -(w/2) .. w-1-(w/2) from it, as the classic rule for even widths does: a
// 4-pixel line at row y covers rows y-2..y+1 and a 2-pixel line at column x covers columns x-1..x.
// Along the line the pen covers exactly the pixels a one-pixel line would (start included, end
// left out, flat ends), so bands drawn four rows apart with the 4-pixel pen meet without gap or
// overlap. A sloped line is drawn one pixel wide with Bresenham's rule; the button draws none.
//
// Text is drawn without antialiasing, so every glyph pixel has exactly the text colour, and a
// system colour resolves through the same table as every other colour: a ForeColor of 0x80000006
// draws in the window-frame colour.
class ImageSurface : public DrawingSurface {
public:
    ImageSurface();

    void SetSize(int width, int height) override;
    int ScaleWidth() const override { return image_.width(); }
    int ScaleHeight() const override { return image_.height(); }

    void Cls() override;
    void LineTo(int x, int y) override;
    void SetPixel(int x, int y, OleColor colour) override;
    void FillRect(const Rect& rect, const Brush& brush) override;
    void FrameRect(const Rect& rect, const Brush& brush) override;
    int DrawText(const QString& text, Rect& rect, unsigned flags) override;

    const QImage& Image() const { return image_; }
    // The colour of a pixel in packed form, for checks; outside the image it gives 0xFFFFFFFF.
    OleColor PixelAt(int x, int y) const;

private:
    void FillClipped(int left, int top, int right, int bottom, QRgb pixel);
    void PutPixel(int x, int y, QRgb pixel);
    void DrawSlopedLine(int x0, int y0, int x1, int y1, QRgb pixel);

    QImage image_;
};

}  // namespace qv
