#include "xpbutton/DrawingSurface.h"

namespace qv {

Pen DrawingSurface::SelectPen(const Pen& pen) {
    const Pen previous = pen_;
    pen_ = pen;
    return previous;
}

void DrawingSurface::MoveToEx(int x, int y) {
    currentX_ = x;
    currentY_ = y;
}

OleColor DrawingSurface::SetTextColor(OleColor colour) {
    const OleColor previous = textColor_;
    textColor_ = colour;
    return previous;
}

}  // namespace qv
