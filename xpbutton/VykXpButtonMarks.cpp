#include <cmath>

#include "xpbutton/ButtonColors.h"
#include "xpbutton/VykXpButton.h"

namespace qv {

using namespace ButtonColors;

void VykXpButton::DrawHoverMark() {
    const int L = DrawLeft, T = DrawTop, R = DrawRight, B = DrawBottom;

    // Top edge: a pale line over a warmer one.
    DrawLine(L + 2, T + 1, R - 1, T + 1, HoverTopLight);
    DrawLine(L + 1, T + 2, R, T + 2, HoverTop);

    // Outer side borders, deepening towards orange row by row.
    DrawSideGradient(L + 1, R - 1, T + 2, B - 3, 1, HoverOuterStart, HoverOuterStep,
                     HoverOuterStopBlue);

    // Inner side borders, one row shorter at the top.
    const OleColor innerLast = DrawSideGradient(L + 2, R - 2, T + 3, B - 3, 1, HoverInnerStart,
                                                HoverInnerStep, HoverInnerStopBlue);

    // Bottom edge: the inner border's last colour, reaching over the right-hand borders, then the
    // deep orange line below it.
    DrawLine(L + 3, B - 3, R, B - 3, innerLast);
    DrawLine(L + 2, B - 2, R - 1, B - 2, HoverBottom);
}

void VykXpButton::DrawFocusMark() {
    const int L = DrawLeft, T = DrawTop, R = DrawRight, B = DrawBottom;

    // Top edge.
    DrawLine(L + 2, T + 1, R - 1, T + 1, FocusTopLight);
    DrawLine(L + 1, T + 2, R, T + 2, FocusTop);

    // Two-pixel side stripes (columns L+1..L+2 and R-2..R-1), darkening row by row.
    const OleColor stripeLast =
        DrawSideGradient(L + 2, R - 1, T + 3, B - 4, FocusStripePenWidth, FocusStripeStart,
                         FocusStripeStep, FocusStripeStopBlue);

    // Bottom edge: the stripes' last colour, then the deep blue line with its corner pixels.
    DrawLine(L + 1, B - 3, R - 1, B - 3, stripeLast);
    userControl_.SetPixel(L + 2, B - 2, FocusBottomCorner);
    DrawLine(L + 3, B - 2, R - 2, B - 2, FocusBottom);
    userControl_.SetPixel(R - 2, B - 2, FocusBottomCorner);
}

OleColor VykXpButton::DrawSideGradient(int left, int right, int firstRow, int lastRow, int penWidth,
                                       const int (&start)[3], const int (&step)[3], int stopBlue) {
    int r = start[0], g = start[1], b = start[2];
    for (int y = firstRow; y <= lastRow; ++y) {
        const Pen previous =
            userControl_.SelectPen(CreatePen(PenStyleSolid, penWidth, Rgb(r, g, b)));
        userControl_.MoveToEx(left, y);
        userControl_.LineTo(left, y + 1);
        userControl_.MoveToEx(right, y);
        userControl_.LineTo(right, y + 1);
        userControl_.SelectPen(previous);
        if (b >= stopBlue) {
            r -= step[0];
            g -= step[1];
            b -= step[2];
        }
    }
    return Rgb(r, g, b);
}

Rect VykXpButton::CaptionRect(int scaleWidth, int scaleHeight, int textHeight) {
    // Centred vertically; exact halves go to the even neighbour, as the classic rounding does.
    const double H = scaleHeight;
    const double h = textHeight;
    Rect textRect;
    textRect.Left = 0;
    textRect.Top = static_cast<std::int32_t>(std::nearbyint(H / 2 - h / 2));
    textRect.Right = scaleWidth;
    textRect.Bottom = static_cast<std::int32_t>(std::nearbyint(H / 2 + h / 2));
    return textRect;
}

void VykXpButton::DrawCaption() {
    // Read afresh into a copy of its own: painting never writes the instance fields, and ClientRect
    // keeps what the last resize read.
    const Rect clientRect = host_.GetClientRect();

    // The stored value goes to the surface unchanged; a system colour is resolved there.
    OleColor colour;
    if (EnabledFlag == VbFalse)
        colour = DisabledCaption;
    else if (Hovering != VbFalse)
        colour = ForeHoverColor;
    else
        colour = userControl_.ForeColor();
    userControl_.SetTextColor(colour);

    Rect measured = clientRect;
    const int h = userControl_.DrawText(CaptionText, measured, DtCalcRect | DtWordBreak | DtCenter);

    Rect textRect = CaptionRect(userControl_.ScaleWidth(), userControl_.ScaleHeight(), h);
    userControl_.DrawText(CaptionText, textRect, DtWordBreak | DtCenter);
}

}  // namespace qv
