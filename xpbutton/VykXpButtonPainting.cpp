#include "xpbutton/ButtonColors.h"
#include "xpbutton/VykXpButton.h"

namespace qv {

using namespace ButtonColors;

void VykXpButton::Redraw(std::int16_t ShowPressed) {
    if (EnabledFlag == VbFalse) {
        DrawDisabledLook();
    } else if (ShowPressed == 1 && LastButton == ButtonLeft) {
        DrawPressedFace();
        DrawFrame();
    } else {
        DrawNormalFace();
        // The hover mark wins over the focus mark: the mouse is the more immediate feedback.
        if (Hovering == VbTrue)
            DrawHoverMark();
        else if (HasFocus == VbTrue)
            DrawFocusMark();
        DrawFrame();
    }
    DrawCaption();
    ApplyShape();
}

void VykXpButton::ApplyShape() {
    const int W = RegionWidth;
    const int H = RegionHeight;
    RegionHandle = Region::FromRect({0, 0, W, H});
    // The four corner pixels are cut off; the frame shades the pixels next to them.
    const Rect corners[] = {{0, 0, 1, 1}, {0, H - 1, 1, H}, {W - 1, 0, W, 1}, {W - 1, H - 1, W, H}};
    for (const Rect& corner : corners) {
        CornerRegion = Region::FromRect(corner);
        RegionHandle = RegionHandle.Subtracted(CornerRegion);
        CornerRegion = Region();
    }
    host_.SetWindowRgn(RegionHandle, true);
}

void VykXpButton::PreparePersistentImage() {
    userControl_.SetAutoRedraw(true);
    userControl_.Cls();
    userControl_.SetScaleMode(3);  // pixels
}

void VykXpButton::DrawLine(int x1, int y1, int x2, int y2, OleColor colour, int penWidth) {
    const Pen previous = userControl_.SelectPen(CreatePen(PenStyleSolid, penWidth, colour));
    userControl_.MoveToEx(x1, y1);
    userControl_.LineTo(x2, y2);
    userControl_.SelectPen(previous);
}

void VykXpButton::DrawFrame() {
    const int L = DrawLeft, T = DrawTop, R = DrawRight, B = DrawBottom;

    // Dark outline on the outermost columns and rows.
    userControl_.FrameRect(ClientRect, CreateSolidBrush(FrameOutline));

    // Softened corners: the two outline pixels touching each corner pixel turn light, the face
    // pixel diagonally inside turns dark.
    struct CornerPixel {
        int x, y;
        OleColor colour;
    };
    const CornerPixel pixels[] = {
        {L, T + 1, FrameCornerLight},     {L + 1, T + 1, FrameCornerDark},
        {L + 1, T, FrameCornerLight},     {R - 1, T, FrameCornerLight},
        {R - 1, T + 1, FrameCornerDark},  {R, T + 1, FrameCornerLight},
        {L, B - 2, FrameCornerLight},     {L + 1, B - 2, FrameCornerDark},
        {L + 1, B - 1, FrameCornerLight}, {R, B - 2, FrameCornerLight},
        {R - 1, B - 2, FrameCornerDark},  {R - 1, B - 1, FrameCornerLight},
    };
    for (const CornerPixel& pixel : pixels) userControl_.SetPixel(pixel.x, pixel.y, pixel.colour);
}

void VykXpButton::DrawNormalFace() {
    const int L = DrawLeft, T = DrawTop, R = DrawRight, B = DrawBottom;
    PreparePersistentImage();

    // Light gradient, one shade darker per row until it settles.
    int r = NormalFaceStart[0], g = NormalFaceStart[1], b = NormalFaceStart[2];
    for (int y = T + 3; y <= B - 3; ++y) {
        DrawLine(L, y, R, y, Rgb(r, g, b));
        if (b >= NormalFaceStopBlue) {
            --r;
            --g;
            --b;
        }
    }

    // Closing lines at the bottom, overwriting the last gradient rows.
    DrawLine(L, B - 2, R, B - 2, NormalFaceBottom2);
    DrawLine(L, B - 3, R, B - 3, NormalFaceBottom3);
    DrawLine(L, B - 4, R, B - 4, NormalFaceBottom4);
}

void VykXpButton::DrawPressedFace() {
    const int L = DrawLeft, T = DrawTop, R = DrawRight, B = DrawBottom;
    PreparePersistentImage();

    // Darker bands, four rows each (rows y-2..y+1 of the wide pen), meeting without gaps.
    int r = PressedBandStart[0], g = PressedBandStart[1], b = PressedBandStart[2];
    for (int y = T + 3; y <= B - 2; y += PressedBandSpacing) {
        DrawLine(L, y, R, y, Rgb(r, g, b), PressedBandPenWidth);
        if (b >= PressedBandStopBlue) {
            --r;
            --g;
            --b;
        }
    }

    // Dark upper edge, light lower edge.
    DrawLine(L, T + 1, R, T + 1, PressedEdgeTop1);
    DrawLine(L, T + 2, R, T + 2, PressedEdgeTop2);
    DrawLine(L, B - 3, R, B - 3, PressedEdgeBottom3);
    DrawLine(L, B - 2, R, B - 2, PressedEdgeBottom2);
}

void VykXpButton::DrawDisabledLook() {
    const int L = DrawLeft, T = DrawTop, R = DrawRight, B = DrawBottom;
    PreparePersistentImage();

    // Flat face over the whole client area, then its grey outline.
    userControl_.FillRect(ClientRect, CreateSolidBrush(DisabledFace));
    userControl_.FrameRect(ClientRect, CreateSolidBrush(DisabledOutline));

    // Corners: A on the outline pixels touching the corner and the diagonal face pixel, C on the
    // face pixels one further along each edge.
    const OleColor A = DisabledCornerOuter;
    const OleColor C = DisabledCornerInner;
    struct CornerPixel {
        int x, y;
        OleColor colour;
    };
    const CornerPixel pixels[] = {
        {L, T + 1, A}, {L + 1, T + 1, A}, {L + 1, T, A},     {L + 1, T + 2, C}, {L + 2, T + 1, C},
        {R - 1, T, A}, {R - 1, T + 1, A}, {R, T + 1, A},     {R - 2, T + 1, C}, {R - 1, T + 2, C},
        {L, B - 2, A}, {L + 1, B - 2, A}, {L + 1, B - 1, A}, {L + 1, B - 3, C}, {L + 2, B - 2, C},
        {R, B - 2, A}, {R - 1, B - 2, A}, {R - 1, B - 1, A}, {R - 1, B - 3, C}, {R - 2, B - 2, C},
    };
    for (const CornerPixel& pixel : pixels) userControl_.SetPixel(pixel.x, pixel.y, pixel.colour);
}

}  // namespace qv
