#include "xpbutton/Region.h"

#include <algorithm>

namespace qv {

Region Region::FromRect(const Rect& rect) {
    Region region;
    if (!rect.IsEmpty()) region.rects_.push_back(rect);
    return region;
}

Region Region::Subtracted(const Region& other) const {
    std::vector<Rect> pieces = rects_;
    for (const Rect& cut : other.rects_) {
        std::vector<Rect> kept;
        for (const Rect& r : pieces) {
            const Rect overlap{std::max(r.Left, cut.Left), std::max(r.Top, cut.Top),
                               std::min(r.Right, cut.Right), std::min(r.Bottom, cut.Bottom)};
            if (overlap.IsEmpty()) {
                kept.push_back(r);
                continue;
            }
            // What is left of r around the overlap: the bands above and below it, and the pieces
            // beside it within its rows.
            const Rect around[] = {
                {r.Left, r.Top, r.Right, overlap.Top},
                {r.Left, overlap.Bottom, r.Right, r.Bottom},
                {r.Left, overlap.Top, overlap.Left, overlap.Bottom},
                {overlap.Right, overlap.Top, r.Right, overlap.Bottom},
            };
            for (const Rect& piece : around) {
                if (!piece.IsEmpty()) kept.push_back(piece);
            }
        }
        pieces = std::move(kept);
    }
    Region result;
    result.rects_ = std::move(pieces);
    return result;
}

bool Region::Contains(int x, int y) const {
    return std::any_of(rects_.begin(), rects_.end(), [x, y](const Rect& r) {
        return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    });
}

std::int64_t Region::PixelCount() const {
    std::int64_t count = 0;
    for (const Rect& r : rects_) {
        count += static_cast<std::int64_t>(r.Right - r.Left) * (r.Bottom - r.Top);
    }
    return count;
}

}  // namespace qv
