#pragma once

#include <cstdint>

namespace qv {

// Raises the soft limit on open descriptors to the hard limit: every probe in flight holds one.
void RaiseDescriptorLimit();

// The soft limit on open descriptors now in force.
std::int64_t SoftDescriptorLimit();

}  // namespace qv
