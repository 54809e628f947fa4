#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "query/DatagramSocket.h"
#include "query/QueryPace.h"
#include "query/TargetSource.h"

namespace qv {

// The broadcasts of one run: each query sent to a subnet's broadcast address once at the start and
// once more a part of the time-out later (a lost datagram is the only reason to), each taking its
// turn of the pace like any packet. An answer is matched as any answer is: to a port and family
// that were asked, from an address of the subnet asked, within the time-out of the first send.
class BroadcastRound {
public:
    BroadcastRound(std::vector<BroadcastTarget> targets, const QuerySettings& settings,
                   std::int64_t now);

    bool Empty() const { return broadcasts_.empty(); }
    // Sends the broadcasts due now, counting what became of each.
    void SendDue(DatagramSocket& socket, SendPace& pace, QueryCounts& counts, std::int64_t now);
    // True while answers are still taken.
    bool Open(std::int64_t now) const;

    // The broadcasts a datagram from address:port may answer at `now`, with when each one's
    // request first and last left: more than one where families share a port, and then the
    // datagram itself tells whose it is.
    struct Answered {
        const BroadcastTarget* target = nullptr;
        std::int64_t firstSent = 0;
        std::int64_t lastSent = 0;
    };
    std::vector<Answered> AnswersTo(std::uint32_t address, std::uint16_t port,
                                    std::int64_t now) const;

    // How long until a broadcast is due or closes; `longest` when neither comes sooner.
    std::int64_t MillisecondsUntilDue(std::int64_t now, std::int64_t longest) const;

private:
    struct Flight {
        BroadcastTarget target;
        QByteArray request;
        std::int64_t firstSent = 0;
        std::int64_t closesAt = 0;  // answers are taken until then
        int sendsLeft = 0;          // the first send and its repeat
        std::int64_t nextSendAt = 0;
        std::int64_t lastSent = 0;
    };

    int repeatAfter_;
    std::vector<Flight> broadcasts_;
};

}  // namespace qv
