#include "net/DescriptorBudget.h"

#include <algorithm>

#include "net/DescriptorLimit.h"

namespace qv {

DescriptorBudget::DescriptorBudget() : capacity_(CapacityForLimit(SoftDescriptorLimit())) {}

std::int64_t DescriptorBudget::CapacityForLimit(std::int64_t softLimit) {
    const std::int64_t reserve =
        std::min<std::int64_t>(256, std::max<std::int64_t>(16, softLimit / 4));
    return std::max<std::int64_t>(1, softLimit - reserve);
}

void DescriptorBudget::Refresh() {
    capacity_ = CapacityForLimit(SoftDescriptorLimit());
}

}  // namespace qv
