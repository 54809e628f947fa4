#pragma once

#include <vector>

#include "query/DatagramSocket.h"

namespace qv {

// The IPv4 subnets of the machine's interfaces that are up and that a broadcast reaches: those
// with a broadcast address of their own, and the loopback block, whose last address the kernel
// delivers as a broadcast too. Point-to-point links and /31 and /32 addresses have none. Read
// afresh at every call; each subnet once.
std::vector<Subnet> AttachedSubnets();

}  // namespace qv
