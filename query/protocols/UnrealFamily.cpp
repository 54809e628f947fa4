#include "query/protocols/UnrealFamily.h"

#include "query/protocols/KeptReply.h"
#include "query/protocols/UnrealReply.h"

namespace qv {
namespace {

class UnrealExchange : public KeptReply {
public:
    explicit UnrealExchange(QueryKind kind) : KeptReply(kind) {}

    QByteArray Request() const override {
        return UnrealRequest(Kind() == QueryKind::Players ? UnrealReplyType::Players
                                                          : UnrealReplyType::Info);
    }

    ReplyVerdict Take(const QByteArray& datagram) override {
        if (Kind() == QueryKind::Info) return KeepAnswer(ReadUnrealInfo, datagram);
        // Each players packet adds to the list so far; a cut packet's players before the cut
        // count, and a cut packet that added none is no part of the list.
        ServerInfo grown;
        grown.playerList = Info().playerList.value_or(std::vector<PlayerInfo>{});
        const std::size_t before = grown.playerList->size();
        const ReplyVerdict verdict = ReadUnrealPlayers(datagram, &*grown.playerList);
        if (verdict == ReplyVerdict::Garbage) return verdict;
        if (verdict == ReplyVerdict::Truncated && grown.playerList->size() == before) {
            return verdict;
        }
        Keep(std::move(grown));
        return ReplyVerdict::AnswerSoFar;
    }

    bool HasAnswerSoFar() const override {
        return Kind() == QueryKind::Players && Info().playerList.has_value();
    }
};

}  // namespace

const QueryFamily& Unreal() {
    static const FamilyOf<UnrealExchange> family({.name = QStringLiteral("Unreal Engine 2"),
                                                  .namedBy = QStringLiteral("game type"),
                                                  .queryPortOffset = 1});
    return family;
}

}  // namespace qv
