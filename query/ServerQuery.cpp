#include "query/ServerQuery.h"

#include "query/SourceReply.h"

namespace qv {

QByteArray ServerQuery::Request() const {
    if (protocol_ == QueryProtocol::GameSpy) {
        return kind_ == QueryKind::Players ? GameSpyPlayersRequest() : GameSpyStatusRequest();
    }
    return kind_ == QueryKind::Players ? SourcePlayersRequest(challenge_)
                                       : SourceInfoRequest(challenge_);
}

ReplyVerdict ServerQuery::Take(const QByteArray& datagram) {
    if (protocol_ == QueryProtocol::GameSpy) {
        const ReplyVerdict verdict = gameSpy_.Add(datagram);
        if (verdict == ReplyVerdict::Answer) info_ = gameSpy_.Info();
        return verdict;
    }
    return TakeSource(datagram);
}

const std::vector<PlayerInfo>& ServerQuery::Players() const {
    static const std::vector<PlayerInfo> none;
    return info_.playerList ? *info_.playerList : none;
}

ReplyVerdict ServerQuery::TakeSource(const QByteArray& datagram) {
    SourcePacket packet = ParseSourcePacket(datagram);
    if (packet.verdict == ReplyVerdict::Fragment) {
        const ReplyVerdict part = split_.Add(datagram);
        if (part != ReplyVerdict::Answer) return part;
        packet = ParseSourcePacket(split_.Whole());
        // Parts that make a challenge or another split reply are no reply.
        if (packet.verdict != ReplyVerdict::Answer && packet.verdict != ReplyVerdict::Truncated) {
            return ReplyVerdict::Garbage;
        }
    }
    switch (packet.verdict) {
        case ReplyVerdict::Answer:
            if (packet.kind != kind_) return ReplyVerdict::Garbage;
            if (kind_ == QueryKind::Players) {
                info_ = ServerInfo{};
                info_.playerList = std::move(packet.players);
            } else {
                info_ = std::move(packet.info);
            }
            return ReplyVerdict::Answer;
        case ReplyVerdict::Challenge:
            if (challenge_) return ReplyVerdict::Garbage;
            challenge_ = packet.challenge;
            return ReplyVerdict::Challenge;
        default:
            return packet.verdict;
    }
}

}  // namespace qv
