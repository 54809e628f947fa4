#pragma once

#include "xpbutton/OleColor.h"

// The colours of the XP button theme, by the part of the look they belong to.
namespace qv::ButtonColors {

// Frame: the dark outline and the softened corners.
constexpr OleColor FrameOutline = Rgb(0, 60, 116);
constexpr OleColor FrameCornerLight = Rgb(122, 149, 168);
constexpr OleColor FrameCornerDark = Rgb(37, 87, 131);

// Normal face: a light gradient closed by three darker lines at the bottom.
constexpr int NormalFaceStart[3] = {255, 255, 253};
constexpr int NormalFaceStopBlue = 230;  // the gradient darkens while blue is at least this
constexpr OleColor NormalFaceBottom2 = Rgb(214, 208, 197);
constexpr OleColor NormalFaceBottom3 = Rgb(226, 223, 214);
constexpr OleColor NormalFaceBottom4 = Rgb(236, 235, 230);

// Pressed face: darker four-pixel bands with a dark upper and a light lower edge.
constexpr int PressedBandStart[3] = {239, 238, 231};
constexpr int PressedBandStopBlue = 218;
constexpr int PressedBandPenWidth = 4;
constexpr int PressedBandSpacing = 4;
constexpr OleColor PressedEdgeTop1 = Rgb(209, 204, 192);
constexpr OleColor PressedEdgeTop2 = Rgb(220, 216, 207);
constexpr OleColor PressedEdgeBottom3 = Rgb(234, 233, 227);
constexpr OleColor PressedEdgeBottom2 = Rgb(242, 241, 238);

// Disabled look: a flat grey face with its own outline and corners.
constexpr OleColor DisabledFace = Rgb(245, 244, 234);
constexpr OleColor DisabledOutline = Rgb(201, 199, 186);
constexpr OleColor DisabledCornerOuter = Rgb(216, 213, 199);
constexpr OleColor DisabledCornerInner = Rgb(234, 233, 222);
constexpr OleColor DisabledCaption = Rgb(161, 161, 146);

// Hover mark: a warm orange inner border.
constexpr OleColor HoverTopLight = Rgb(255, 240, 207);
constexpr OleColor HoverTop = Rgb(253, 216, 137);
constexpr int HoverOuterStart[3] = {254, 223, 154};
constexpr int HoverOuterStep[3] = {1, 3, 7};
constexpr int HoverOuterStopBlue = 49;
constexpr int HoverInnerStart[3] = {252, 210, 121};
constexpr int HoverInnerStep[3] = {1, 4, 8};
constexpr int HoverInnerStopBlue = 57;
constexpr OleColor HoverBottom = Rgb(229, 151, 0);

// Focus mark: a cool blue inner border with two-pixel side stripes.
constexpr OleColor FocusTopLight = Rgb(206, 231, 251);
constexpr OleColor FocusTop = Rgb(188, 212, 246);
constexpr int FocusStripeStart[3] = {186, 211, 246};
constexpr int FocusStripeStep[3] = {4, 3, 1};
constexpr int FocusStripeStopBlue = 228;
constexpr int FocusStripePenWidth = 2;
constexpr OleColor FocusBottomCorner = Rgb(77, 125, 193);
constexpr OleColor FocusBottom = Rgb(97, 125, 229);

}  // namespace qv::ButtonColors
