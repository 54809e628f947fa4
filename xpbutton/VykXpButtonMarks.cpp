#include "xpbutton/ButtonColors.h"
#include "xpbutton/VykXpButton.h"

#include <cmath>

namespace qv {

using namespace ButtonColors;

void VykXpButton::DrawHoverMark()
{
    const int L = DrawLeft, T = DrawTop, R = DrawRight, B = DrawBottom;

    // Top edge: a pale line over a warmer one.
    DrawLine(L + 2, T + 1, R - 1, T + 1, HoverTopLight);
    DrawLine(L + 1, T + 2, R, T + 2, HoverTop);

    // Outer side borders, deepening towards orange row by row.
    int r = HoverOuterStart[0], g = HoverOuterStart[1], b = HoverOuterStart[2];
    for (int y = T + 2; y <= B - 3; ++y) {
        const Pen previous = userControl_.SelectPen(CreatePen(PenStyleSolid, 1, Rgb(r, g, b)));
        userControl_.MoveToEx(L + 1, y);
        userControl_.LineTo(L + 1, y + 1);
        userControl_.MoveToEx(R - 1, y);
        userControl_.LineTo(R - 1, y + 1);
        userControl_.SelectPen(previous);
        if (b >= HoverOuterStopBlue) {
            r -= HoverOuterStep[0];
            g -= HoverOuterStep[1];
            b -= HoverOuterStep[2];
        }
    }

    // Inner side borders, one row shorter at the top.
    r = HoverInnerStart[0], g = HoverInnerStart[1], b = HoverInnerStart[2];
    for (int y = T + 3; y <= B - 3; ++y) {
        const Pen previous = userControl_.SelectPen(CreatePen(PenStyleSolid, 1, Rgb(r, g, b)));
        userControl_.MoveToEx(L + 2, y);
        userControl_.LineTo(L + 2, y + 1);
        userControl_.MoveToEx(R - 2, y);
        userControl_.LineTo(R - 2, y + 1);
        userControl_.SelectPen(previous);
        if (b >= HoverInnerStopBlue) {
            r -= HoverInnerStep[0];
            g -= HoverInnerStep[1];
            b -= HoverInnerStep[2];
        }
    }

    // Bottom edge: the inner border's last colour, reaching over the right-hand borders, then the
    // deep orange line below it.
    DrawLine(L + 3, B - 3, R, B - 3, Rgb(r, g, b));
    DrawLine(L + 2, B - 2, R - 1, B - 2, HoverBottom);
}

void VykXpButton::DrawFocusMark()
{
    const int L = DrawLeft, T = DrawTop, R = DrawRight, B = DrawBottom;

    // Top edge.
    DrawLine(L + 2, T + 1, R - 1, T + 1, FocusTopLight);
    DrawLine(L + 1, T + 2, R, T + 2, FocusTop);

    // Two-pixel side stripes (columns L+1..L+2 and R-2..R-1), darkening row by row.
    int r = FocusStripeStart[0], g = FocusStripeStart[1], b = FocusStripeStart[2];
    for (int y = T + 3; y <= B - 4; ++y) {
        const Pen previous = userControl_.SelectPen(CreatePen(PenStyleSolid, FocusStripePenWidth, Rgb(r, g, b)));
        userControl_.MoveToEx(L + 2, y);
        userControl_.LineTo(L + 2, y + 1);
        userControl_.MoveToEx(R - 1, y);
        userControl_.LineTo(R - 1, y + 1);
        userControl_.SelectPen(previous);
        if (b >= FocusStripeStopBlue) {
            r -= FocusStripeStep[0];
            g -= FocusStripeStep[1];
            b -= FocusStripeStep[2];
        }
    }

    // Bottom edge: the stripes' last colour, then the deep blue line with its corner pixels.
    DrawLine(L + 1, B - 3, R - 1, B - 3, Rgb(r, g, b));
    userControl_.SetPixel(L + 2, B - 2, FocusBottomCorner);
    DrawLine(L + 3, B - 2, R - 2, B - 2, FocusBottom);
    userControl_.SetPixel(R - 2, B - 2, FocusBottomCorner);
}

Rect VykXpButton::CaptionRect(int scaleWidth, int scaleHeight, int textHeight)
{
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

void VykXpButton::DrawCaption()
{
    ClientRect = host_.GetClientRect();

    // The stored value goes to the surface unchanged; a system colour is resolved there.
    OleColor colour;
    if (EnabledFlag == VbFalse)
        colour = DisabledCaption;
    else if (Hovering != VbFalse)
        colour = ForeHoverColor;
    else
        colour = userControl_.ForeColor();
    userControl_.SetTextColor(colour);

    Rect measured = ClientRect;
    const int h = userControl_.DrawText(CaptionText, measured, DtCalcRect | DtWordBreak | DtCenter);

    Rect textRect = CaptionRect(userControl_.ScaleWidth(), userControl_.ScaleHeight(), h);
    userControl_.DrawText(CaptionText, textRect, DtWordBreak | DtCenter);
}

}  // namespace qv
