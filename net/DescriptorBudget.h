#pragma once

#include <cstdint>

namespace qv {

// The descriptors the network attempts of a process may hold at once: the scan's probes and the
// status asks over TCP draw on the one budget, so that together they never run out of
// descriptors, whichever of them runs first. The capacity is the soft limit on open descriptors
// less a reserve for the toolkit, the display connection and the listeners a test may bind.
class DescriptorBudget {
public:
    // With the capacity the soft limit now in force gives.
    DescriptorBudget();
    explicit DescriptorBudget(std::int64_t capacity) : capacity_(capacity) {}

    // The capacity a soft limit gives: a quarter of a small limit is kept back, at most 256 of a
    // large one.
    static std::int64_t CapacityForLimit(std::int64_t softLimit);
    // Re-reads the soft limit (after a test lowered it).
    void Refresh();

    std::int64_t Capacity() const { return capacity_; }
    std::int64_t Held() const { return held_; }
    std::int64_t Free() const { return held_ >= capacity_ ? 0 : capacity_ - held_; }
    // A descriptor is opened or closed by one of the budget's users.
    void Take() { ++held_; }
    void Give() { --held_; }

private:
    std::int64_t capacity_;
    std::int64_t held_ = 0;
};

}  // namespace qv
