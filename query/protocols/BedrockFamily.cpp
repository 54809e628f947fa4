#include "query/protocols/BedrockFamily.h"

#include <QDateTime>
#include <QRandomGenerator>

#include "query/protocols/BedrockPing.h"

namespace qv {
namespace {

// A client keeps one id for as long as it runs; servers only echo the ping's fields.
std::uint64_t ClientId() {
    static const std::uint64_t id = QRandomGenerator::global()->generate64();
    return id;
}

// The port the game's own LAN list pings by broadcast, its servers' default.
constexpr PortRange LanPorts{19132, 19132};

class BedrockExchange : public ServerExchange {
public:
    explicit BedrockExchange(QueryKind kind) : kind_(kind) {}

    // The time a real client sends, which the server only echoes.
    QByteArray Request() const override {
        return BedrockPingRequest(QDateTime::currentMSecsSinceEpoch(), ClientId());
    }

    ReplyVerdict Take(const QByteArray& datagram) override {
        ServerInfo pong;
        const ReplyVerdict verdict = ReadBedrockPong(datagram, &pong);
        if (verdict != ReplyVerdict::Answer) return verdict;
        // Who is playing, the pong does not say: a players ask is answered without a list.
        info_ = kind_ == QueryKind::Players ? ServerInfo{} : std::move(pong);
        return ReplyVerdict::Answer;
    }

    const ServerInfo& Info() const override { return info_; }

private:
    const QueryKind kind_;
    ServerInfo info_{};
};

}  // namespace

const QueryFamily& Bedrock() {
    // No join link: the game takes an address and a port typed in.
    static const FamilyOf<BedrockExchange> family({.name = QStringLiteral("RakNet"),
                                                   .namedBy = QStringLiteral("edition"),
                                                   .lanPorts = {LanPorts}});
    return family;
}

}  // namespace qv
