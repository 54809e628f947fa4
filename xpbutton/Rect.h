#pragma once

#include <cstdint>

namespace qv {

// A rectangle as the classic graphics calls take it: the right column and bottom row are outside.
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace qv
