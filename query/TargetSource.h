#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "query/DatagramSocket.h"
#include "query/ServerInfo.h"

namespace qv {

class QueryFamily;
struct LanBeacon;

// Rows of the found-server list whose server an ask goes to: its answer fills them.
struct ListedRows {
    std::vector<int> rows;
};
// Games of the catalogue an ask looks for at a place it was sent to on the chance of a server.
struct SoughtGames {
    std::vector<int> games;
};
// One server to ask: its address and query port (host byte order), the family whose protocol it
// is asked in, what it is asked for (its status, or who is playing on it) and on whose behalf:
// listed rows, or games looked for. An ask is made for the one or the other, so one of the two
// is always empty, and neither is ever read as the other. Rows or games asked on the same port
// in the same family share one ask, so a server is asked once however many of them it stands for.
// A beacon ask sends the game's LAN beacon instead of the family's query: its answer only names
// the port the family's query is then asked on.
struct QueryTarget {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    const QueryFamily* family = nullptr;
    QueryKind kind = QueryKind::Info;
    ListedRows listed{};
    SoughtGames sought{};
    const LanBeacon* beacon = nullptr;
};

// One query sent to every host of an attached subnet at once, looking for these games.
struct BroadcastTarget {
    Subnet subnet;
    std::uint16_t port = 0;
    const QueryFamily* family = nullptr;
    SoughtGames sought;
    const LanBeacon* beacon = nullptr;
};

// Announcements of one family to listen for in the attached subnets given, each announced server
// then asked as one of these games.
struct ListenTarget {
    std::vector<Subnet> subnets;
    const QueryFamily* family = nullptr;
    SoughtGames sought;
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
    // Announcements to listen for from the start of a run, each announcing server asked as a
    // target of its own if it is among the addresses this source covers.
    virtual std::vector<ListenTarget> Listens() const { return {}; }
    // True when `address` is one of those a broadcast's answers are taken from.
    virtual bool Covers(std::uint32_t) const { return false; }
    // True when every address the broadcasts' answers are taken from is also asked one by one:
    // once those asks have all ended, nothing a broadcast could still bring is missing, and the
    // run need not wait out the broadcasts' time-out.
    virtual bool AsksEveryCoveredAddress() const { return false; }
};

}  // namespace qv
