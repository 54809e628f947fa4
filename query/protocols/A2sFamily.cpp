#include "query/protocols/A2sFamily.h"

#include <optional>

#include "query/protocols/KeptReply.h"
#include "query/protocols/SourceReply.h"
#include "query/protocols/SplitReply.h"

namespace qv {
namespace {

class A2sExchange : public KeptReply {
public:
    explicit A2sExchange(QueryKind kind) : KeptReply(kind) {}

    QByteArray Request() const override {
        return Kind() == QueryKind::Players ? SourcePlayersRequest(challenge_)
                                            : SourceInfoRequest(challenge_);
    }

    ReplyVerdict Take(const QByteArray& datagram) override {
        SourcePacket packet = ParseSourcePacket(datagram);
        if (packet.verdict == ReplyVerdict::Fragment) {
            const ReplyVerdict part = split_.Add(datagram);
            if (part != ReplyVerdict::Answer) return part;
            packet = ParseSourcePacket(split_.Whole());
            // Parts that make a challenge or another split reply are no reply.
            if (packet.verdict != ReplyVerdict::Answer &&
                packet.verdict != ReplyVerdict::Truncated) {
                return ReplyVerdict::Garbage;
            }
        }
        switch (packet.verdict) {
            case ReplyVerdict::Answer:
                // An info reply to a players ask, or the other way round, answers another ask.
                if (packet.kind != Kind()) return ReplyVerdict::Garbage;
                if (packet.kind == QueryKind::Players)
                    packet.info.playerList = std::move(packet.players);
                Keep(std::move(packet.info));
                return ReplyVerdict::Answer;
            case ReplyVerdict::Challenge:
                // One challenge round per ask: a second challenge is no answer.
                if (challenge_) return ReplyVerdict::Garbage;
                challenge_ = packet.challenge;
                return ReplyVerdict::Challenge;
            default:
                return packet.verdict;
        }
    }

private:
    std::optional<std::uint32_t> challenge_;
    SplitReply split_;
};

}  // namespace

const QueryFamily& A2s() {
    static const FamilyOf<A2sExchange> family({.name = QStringLiteral("Valve A2S"),
                                               .namedBy = QStringLiteral("folder"),
                                               .lanPorts = {{27015, 27020}},
                                               .joinUrl = QStringLiteral("steam://connect/%1")});
    return family;
}

}  // namespace qv
