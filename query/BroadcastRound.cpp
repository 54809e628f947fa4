#include "query/BroadcastRound.h"

#include <algorithm>

#include "query/LanBeacon.h"
#include "query/protocols/QueryFamily.h"

namespace qv {
namespace {

// A broadcast is sent again after this part of the time-out: a lost datagram is the only reason
// to, and the repeat's answers still come well within the time-out of the first.
constexpr int BroadcastRepeatDivisor = 4;
// How soon a broadcast the kernel had no room for is tried again: a broadcast is a handful of
// datagrams in all.
constexpr int FullQueueRetryMilliseconds = 1;

}  // namespace

BroadcastRound::BroadcastRound(std::vector<BroadcastTarget> targets, const QuerySettings& settings,
                               std::int64_t now)
    : repeatAfter_(settings.timeoutMilliseconds / BroadcastRepeatDivisor) {
    for (BroadcastTarget& target : targets) {
        const QByteArray request =
            ExchangeOf(*target.family, QueryKind::Info, target.beacon)->Request();
        broadcasts_.push_back({.target = std::move(target),
                               .request = request,
                               .firstSent = now,
                               .closesAt = now + settings.timeoutMilliseconds,
                               .sendsLeft = 1 + settings.retries,
                               .nextSendAt = now,
                               .lastSent = now});
    }
}

void BroadcastRound::SendDue(DatagramSocket& socket, SendPace& pace, QueryCounts& counts,
                             std::int64_t now) {
    for (Flight& b : broadcasts_) {
        if (b.sendsLeft == 0 || now < b.nextSendAt) continue;
        const SendStatus status =
            socket.SendBroadcast(b.target.subnet.broadcast, b.target.port, b.request);
        if (status == SendStatus::WouldBlock) {
            b.nextSendAt = now + FullQueueRetryMilliseconds;
            continue;
        }
        --b.sendsLeft;
        b.nextSendAt = now + repeatAfter_;
        switch (status) {
            case SendStatus::Sent:
                b.lastSent = now;
                pace.Spend();
                ++counts.sent;
                break;
            case SendStatus::NoRoute:
                ++counts.notSentNoRoute;
                b.sendsLeft = 0;
                break;
            default:
                ++counts.notSentRefused;
                b.sendsLeft = 0;
                break;
        }
    }
}

bool BroadcastRound::Open(std::int64_t now) const {
    return std::any_of(broadcasts_.begin(), broadcasts_.end(),
                       [now](const Flight& b) { return now < b.closesAt; });
}

std::vector<BroadcastRound::Answered> BroadcastRound::AnswersTo(std::uint32_t address,
                                                                std::uint16_t port,
                                                                std::int64_t now) const {
    std::vector<Answered> answered;
    for (const Flight& b : broadcasts_) {
        if (b.target.port != port || now >= b.closesAt) continue;
        if (!b.target.subnet.Contains(address)) continue;
        answered.push_back({&b.target, b.firstSent, b.lastSent});
    }
    return answered;
}

std::int64_t BroadcastRound::MillisecondsUntilDue(std::int64_t now, std::int64_t longest) const {
    std::int64_t wait = longest;
    for (const Flight& b : broadcasts_) {
        if (b.sendsLeft > 0) wait = std::min(wait, b.nextSendAt - now);
        if (now < b.closesAt) wait = std::min(wait, b.closesAt - now);
    }
    return wait;
}

}  // namespace qv
