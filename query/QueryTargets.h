#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "query/QueryGames.h"

namespace qv {

// One server to ask: its address and query port (host byte order), its protocol, and what the
// host asked it for: rows of the found list, or games of the table. Two games on the same port
// and protocol share one query, so a server is asked once however many of them it stands for.
struct QueryTarget {
    std::uint32_t address = 0;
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
};

// A fixed list of servers: the rows a scan found.
class TargetList : public TargetSource {
public:
    // Adds `tag` to the target at address:port in `protocol`, making one if there is none yet.
    void Add(std::uint32_t address, std::uint16_t port, QueryProtocol protocol, int tag);
    std::size_t Size() const { return targets_.size(); }

    std::optional<QueryTarget> Next() override;
    bool Issued(std::uint32_t address, std::uint16_t port) const override;

private:
    std::vector<QueryTarget> targets_;
    std::size_t next_ = 0;
    std::unordered_set<std::uint64_t> issued_;
};

// Every address of a range, each asked for every game given: octet o runs from from[o] to to[o],
// the last octet fastest, like the scan's own address list. Bounds beyond 255 are no addresses
// and are left out.
class RangeTargets : public TargetSource {
public:
    struct Game {
        int tag;
        std::uint16_t port;
        QueryProtocol protocol;
    };

    RangeTargets(const std::array<std::int64_t, 4>& from, const std::array<std::int64_t, 4>& to,
                 const std::vector<Game>& games);

    std::int64_t AddressCount() const { return count_; }
    // Addresses whose queries have all been taken.
    std::int64_t AddressesDone() const;

    std::optional<QueryTarget> Next() override;
    bool Issued(std::uint32_t address, std::uint16_t port) const override;

private:
    std::uint32_t AddressAt(std::int64_t position) const;
    std::optional<std::int64_t> PositionOf(std::uint32_t address) const;

    std::array<std::uint32_t, 4> from_{};
    std::array<std::uint32_t, 4> size_{};
    std::int64_t count_ = 0;
    // The targets of one address, games on the same port and protocol merged.
    std::vector<QueryTarget> perAddress_;
    std::int64_t position_ = 0;      // of the address being handed out, from 0
    std::size_t nextOfAddress_ = 0;  // index into perAddress_
};

}  // namespace qv
