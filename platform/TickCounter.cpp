#include "platform/TickCounter.h"

#include <time.h>

namespace qv {
namespace {

std::function<std::uint32_t()>& Source() {
    static std::function<std::uint32_t()> source;
    return source;
}

std::uint32_t MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Truncating to 32 bits is the point: the counter wraps like the classic one.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

}  // namespace

std::int32_t GetTickCount() {
    const std::uint32_t raw = Source() ? Source()() : MonotonicMilliseconds();
    return static_cast<std::int32_t>(raw);
}

void SetTickSource(std::function<std::uint32_t()> source) { Source() = std::move(source); }

}  // namespace qv
