#pragma once

#include <cstdint>

namespace qv {

// A block of ports, both ends included.
struct PortRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    bool operator==(const PortRange&) const = default;
};

}  // namespace qv
