#include "query/protocols/GameSpyFamily.h"

#include "query/protocols/GameSpyReply.h"

namespace qv {
namespace {

class GameSpyExchange : public ServerExchange {
public:
    explicit GameSpyExchange(QueryKind kind) : kind_(kind), reply_(kind) {}

    QByteArray Request() const override {
        return kind_ == QueryKind::Players ? GameSpyPlayersRequest() : GameSpyStatusRequest();
    }

    ReplyVerdict Take(const QByteArray& datagram) override { return reply_.Add(datagram); }

    const ServerInfo& Info() const override { return reply_.Info(); }
    bool HasAnswerSoFar() const override { return reply_.HasAnswerSoFar(); }

private:
    QueryKind kind_;
    GameSpyReply reply_;
};

}  // namespace

const QueryFamily& GameSpy() {
    static const FamilyOf<GameSpyExchange> family(
        {.name = QStringLiteral("GameSpy"), .namedBy = QStringLiteral("gamename")});
    return family;
}

}  // namespace qv
