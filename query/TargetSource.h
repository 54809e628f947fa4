#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "query/DatagramSocket.h"
#include "query/ServerInfo.h"
#include "scanner/GameCatalogue.h"

namespace qv {

// One server to ask: its address and query port (host byte order), its protocol, and what the
// host asked it for: rows of the found list, or games of the table. Two games on the same port
// and protocol share one query, so a server is asked once however many of them it stands for.
struct QueryTarget {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    QueryProtocol protocol = QueryProtocol::Source;
    std::vector<int> tags;
    // What the server is asked for: its status, or who is playing on it.
    QueryKind kind = QueryKind::Info;
};

// One query sent to every host of an attached subnet at once.
struct BroadcastTarget {
    Subnet subnet;
    std::uint16_t port = 0;
    QueryProtocol protocol = QueryProtocol::Source;
    std::vector<int> tags;
};

inline std::uint64_t EndpointKey(std::uint32_t address, std::uint16_t port) {
    return (static_cast<std::uint64_t>(address) << 16) | port;
}

// Where a query run takes its servers from, one at a time, so that a sweep over a large range
// holds only the queries in flight.
class TargetSource {
public:
    virtual ~TargetSource() = default;

    virtual std::optional<QueryTarget> Next() = 0;
    // True when a query to address:port has already been taken from here. A reply from such a
    // place that no query in flight waits for is late; from anywhere else it was never asked for.
    virtual bool Issued(std::uint32_t address, std::uint16_t port) const = 0;

    // Queries to send to the broadcast address of a subnet before any target: each host there
    // that answers is asked on as a target of its own, if it is among the addresses this source
    // covers. Asked once at the start of a run.
    virtual std::vector<BroadcastTarget> Broadcasts() const { return {}; }
    // True when `address` is one of those a broadcast's answers are taken from.
    virtual bool Covers(std::uint32_t) const { return false; }
};

}  // namespace qv
