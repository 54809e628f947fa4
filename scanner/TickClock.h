#pragma once

#include <cstdint>

namespace qv {

// Milliseconds since the system started, 32 bits wide, read as a signed value (`GetTickCount`): it
// passes its largest signed value after about 24.9 days and wraps to 0 after about 49.7 days.
// The scanner ages its probes by it; hosts give it the system's clock, tests a hand-set one that
// they can put just before either wrap.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual std::int32_t GetTickCount() const = 0;
};

}  // namespace qv
