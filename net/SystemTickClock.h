#pragma once

#include "scanner/TickClock.h"

namespace qv {

// The tick counter over the system's monotonic clock: milliseconds since the system started,
// truncated to 32 bits so that it wraps like the classic counter.
class SystemTickClock : public TickClock {
public:
    std::int32_t GetTickCount() const override;
};

}  // namespace qv
