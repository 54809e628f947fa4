#pragma once

#include <cstdint>
#include <optional>

#include "net/SystemTickClock.h"
#include "scanner/TickClock.h"

namespace qv::test {

// The system's tick counter until a test sets `now`; from then on the tick is whatever the test
// says, so it can stand still, jump, or sit just before either wrap of the counter.
class ManualClock : public TickClock {
public:
    std::optional<std::uint32_t> now;

    std::int32_t GetTickCount() const override {
        return now ? static_cast<std::int32_t>(*now) : system_.GetTickCount();
    }

private:
    SystemTickClock system_;
};

}  // namespace qv::test
