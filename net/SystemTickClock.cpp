#include "net/SystemTickClock.h"

#include <time.h>

namespace qv {

std::int32_t SystemTickClock::GetTickCount() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Truncating to 32 bits is the point: the counter wraps like the classic one.
    const auto milliseconds =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                   static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
    return static_cast<std::int32_t>(milliseconds);
}

}  // namespace qv
