#include "platform/WindowShape.h"

namespace qv {

QRegion ToQRegion(const Region& shape) {
    QRegion region;
    for (const Rect& r : shape.Rects())
        region += QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    return region;
}

}  // namespace qv
