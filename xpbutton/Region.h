#pragma once

#include <cstdint>
#include <vector>

#include "xpbutton/Rect.h"

namespace qv {

// A window shape: a set of pixels of the client area, kept as rectangles that do not overlap. It is
// what the button builds in ApplyShape and hands to its window.
class Region {
public:
    // No pixels.
    Region() = default;
    // The pixels of columns left..right-1 and rows top..bottom-1; none when the rectangle is empty.
    static Region FromRect(const Rect& rect);

    // This shape less every pixel of `other`.
    Region Subtracted(const Region& other) const;

    bool IsEmpty() const { return rects_.empty(); }
    bool Contains(int x, int y) const;
    std::int64_t PixelCount() const;
    const std::vector<Rect>& Rects() const { return rects_; }

private:
    std::vector<Rect> rects_;
};

}  // namespace qv
