#include "query/protocols/QuakeFamily.h"

#include "query/protocols/KeptReply.h"
#include "query/protocols/QuakeReply.h"

namespace qv {
namespace {

// One datagram is the whole reply, its players included.
class QuakeExchange : public KeptReply {
public:
    explicit QuakeExchange(QueryKind kind) : KeptReply(kind) {}

    QByteArray Request() const override { return QuakeStatusRequest(); }
    ReplyVerdict Take(const QByteArray& datagram) override {
        return KeepAnswer(ReadQuakeStatus, datagram);
    }
};

}  // namespace

const QueryFamily& Quake() {
    // Its games name themselves by gamename, or by version text where gamename is the mod a
    // server runs; each game's LAN list asks a block of ports of its own, which the catalogue
    // says.
    static const FamilyOf<QuakeExchange> family(
        FamilyTraits{.name = QStringLiteral("Quake III"), .namedBy = QStringLiteral("gamename")});
    return family;
}

}  // namespace qv
