#pragma once

#include <memory>

#include "net/DescriptorBudget.h"
#include "query/DatagramSocket.h"
#include "query/StatusQueryService.h"

namespace qv {

// A fresh UDP socket on the machine's network for one run of the status queries.
std::unique_ptr<DatagramSocket> NewQuerySocket();

// Gives a status-query service the rest of the machine's network: TCP connections for the asks of
// the families that answer over one, on `budget` (the descriptors the scan's probes draw on too),
// and the announcements' multicast group joined for each listen, in the subnets it names.
void ConnectToNetwork(StatusQueryService& service, DescriptorBudget& budget);

}  // namespace qv
