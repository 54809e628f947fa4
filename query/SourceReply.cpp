#include "query/SourceReply.h"

#include "query/CleanText.h"
#include "query/ReplyReader.h"

namespace qv {
namespace {

constexpr std::uint32_t SinglePacketHeader = 0xFFFFFFFF;
constexpr std::uint32_t SplitPacketHeader = 0xFFFFFFFE;
constexpr std::uint8_t InfoRequestType = 'T';
constexpr std::uint8_t InfoReplyType = 'I';
constexpr std::uint8_t OlderInfoReplyType = 'm';
constexpr std::uint8_t ChallengeType = 'A';
// The network protocol the first Half-Life engine reports in the newer info reply; Source
// servers report their own (17 today).
constexpr std::uint8_t HalfLifeEngineProtocol = 48;

SourcePacket Verdict(ReplyVerdict verdict) {
    SourcePacket packet;
    packet.verdict = verdict;
    return packet;
}

// The answer an info reply of either layout makes, its strings cleaned for output.
SourcePacket Answer(const QByteArray& name, const QByteArray& map, const QByteArray& folder,
                    int players, int maxPlayers, std::optional<int> bots, std::optional<int> appId,
                    ReplyEngine engine) {
    SourcePacket packet = Verdict(ReplyVerdict::Answer);
    packet.info = ServerInfo{CleanText(name),   CleanText(map), players, maxPlayers, bots,
                             CleanText(folder), appId,          engine};
    return packet;
}

SourcePacket InfoReply(ReplyReader& in) {
    const std::uint8_t protocol = in.Byte();
    const QByteArray name = in.String();
    const QByteArray map = in.String();
    const QByteArray folder = in.String();
    in.String();  // game description
    const int appId = in.Short();
    const int players = in.Byte();
    const int maxPlayers = in.Byte();
    const int bots = in.Byte();
    // What follows (server type, environment, visibility, VAC, version, extra data) is not shown,
    // so a reply that ends after the bots is still whole for this program.
    if (!in.Ok()) return Verdict(ReplyVerdict::Truncated);
    return Answer(name, map, folder, players, maxPlayers, bots, appId,
                  protocol == HalfLifeEngineProtocol ? ReplyEngine::HalfLife : ReplyEngine::Source);
}

SourcePacket OlderInfoReply(ReplyReader& in) {
    in.String();  // the server's own address and port, as text
    const QByteArray name = in.String();
    const QByteArray map = in.String();
    const QByteArray folder = in.String();
    in.String();  // game description
    const int players = in.Byte();
    const int maxPlayers = in.Byte();
    in.Byte();  // protocol version
    in.Byte();  // server type
    in.Byte();  // environment
    in.Byte();  // visibility
    if (in.Byte() == 1) {
        // A mod's own fields: link, download link, a zero byte, version, size, type, own DLL.
        in.String();
        in.String();
        in.Byte();
        in.Long();
        in.Long();
        in.Byte();
        in.Byte();
    }
    in.Byte();  // VAC
    if (!in.Ok()) return Verdict(ReplyVerdict::Truncated);
    // Proxies and some older servers end the reply here: the bots are then not known.
    std::optional<int> bots;
    if (in.Remaining() > 0) bots = in.Byte();
    return Answer(name, map, folder, players, maxPlayers, bots, std::nullopt,
                  ReplyEngine::HalfLife);
}

}  // namespace

QByteArray SourceInfoRequest(std::optional<std::uint32_t> challenge) {
    QByteArray request("\xFF\xFF\xFF\xFF", 4);
    request += static_cast<char>(InfoRequestType);
    request += QByteArrayLiteral("Source Engine Query");
    request += '\0';
    if (challenge) {
        for (int i = 0; i < 4; ++i) request += static_cast<char>((*challenge >> (8 * i)) & 0xFF);
    }
    return request;
}

SourcePacket ParseSourcePacket(const QByteArray& datagram) {
    ReplyReader in(datagram);
    const std::uint32_t header = in.Long();
    if (!in.Ok()) return Verdict(ReplyVerdict::Truncated);
    if (header == SplitPacketHeader) return Verdict(ReplyVerdict::Fragment);
    if (header != SinglePacketHeader) return Verdict(ReplyVerdict::Garbage);
    const std::uint8_t type = in.Byte();
    if (!in.Ok()) return Verdict(ReplyVerdict::Truncated);
    switch (type) {
        case InfoReplyType:
            return InfoReply(in);
        case OlderInfoReplyType:
            return OlderInfoReply(in);
        case ChallengeType: {
            const std::uint32_t challenge = in.Long();
            if (!in.Ok()) return Verdict(ReplyVerdict::Truncated);
            SourcePacket packet;
            packet.verdict = ReplyVerdict::Challenge;
            packet.challenge = challenge;
            return packet;
        }
        default:
            return Verdict(ReplyVerdict::Garbage);
    }
}

}  // namespace qv
