#pragma once

#include <cstdint>
#include <functional>

namespace qv {

// Milliseconds since the system started, 32 bits wide, read as a signed value: it passes its
// largest signed value after about 24.9 days and wraps to 0 after about 49.7 days. Everything that
// ages probes reads time through here, so tests can put the counter just before either wrap.
std::int32_t GetTickCount();

// Replaces the source of GetTickCount; an empty function restores the system's monotonic clock.
void SetTickSource(std::function<std::uint32_t()> source);

}  // namespace qv
