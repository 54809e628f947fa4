#include "query/LanBeacon.h"

#include "query/protocols/QueryFamily.h"

namespace qv {
namespace {

// A port number has at most five digits; more is no port.
constexpr int MostPortDigits = 5;

class BeaconAsk : public ServerExchange {
public:
    explicit BeaconAsk(const LanBeacon& beacon) : beacon_(beacon) {}

    QByteArray Request() const override { return beacon_.request; }

    ReplyVerdict Take(const QByteArray& datagram) override {
        port_ = PortNamedBy(beacon_, datagram);
        return port_ ? ReplyVerdict::Answer : ReplyVerdict::Garbage;
    }

    const ServerInfo& Info() const override { return info_; }
    std::optional<std::uint16_t> PortToAsk() const override { return port_; }

private:
    const LanBeacon& beacon_;
    std::optional<std::uint16_t> port_;
    ServerInfo info_;
};

}  // namespace

std::optional<std::uint16_t> PortNamedBy(const LanBeacon& beacon, const QByteArray& answer) {
    const qsizetype at = answer.indexOf(beacon.portAfter);
    if (beacon.portAfter.isEmpty() || at < 0) return std::nullopt;
    int port = 0;
    int digits = 0;
    for (qsizetype i = at + beacon.portAfter.size(); i < answer.size(); ++i) {
        const char c = answer[i];
        if (c < '0' || c > '9') break;
        if (++digits > MostPortDigits) return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (digits == 0 || port < 1 || port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

std::unique_ptr<ServerExchange> BeaconExchange(const LanBeacon& beacon) {
    return std::make_unique<BeaconAsk>(beacon);
}

std::unique_ptr<ServerExchange> ExchangeOf(const QueryFamily& family, QueryKind kind,
                                           const LanBeacon* beacon) {
    return beacon ? BeaconExchange(*beacon) : family.Exchange(kind);
}

}  // namespace qv
