#include "query/protocols/SourceReply.h"

#include <QByteArrayView>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "query/CleanText.h"
#include "query/protocols/ReplyReader.h"

namespace qv {
namespace {

constexpr std::uint32_t SinglePacketHeader = 0xFFFFFFFF;
constexpr std::uint32_t SplitPacketHeader = 0xFFFFFFFE;
constexpr std::uint8_t InfoRequestType = 'T';
constexpr std::uint8_t PlayersRequestType = 'U';
constexpr std::uint8_t InfoReplyType = 'I';
constexpr std::uint8_t OlderInfoReplyType = 'm';
constexpr std::uint8_t PlayersReplyType = 'D';
constexpr std::uint8_t ChallengeType = 'A';
// The network protocol the first Half-Life engine reports in the newer info reply; Source
// servers report their own (17 today).
constexpr std::uint8_t HalfLifeEngineProtocol = 48;
// The challenge of a first A2S_PLAYER ask, which asks the server for its own.
constexpr std::uint32_t NoChallenge = 0xFFFFFFFF;
// The extra data's flags, in the order their fields come: the game port, the server's Steam id,
// SourceTV's port and name, the keywords, and the 64-bit game id whose low 24 bits are the app id.
struct ExtraDataFlags {
    std::uint8_t gamePort, steamId, sourceTv, keywords, gameId;
};
constexpr ExtraDataFlags ExtraData{0x80, 0x10, 0x40, 0x20, 0x01};
constexpr std::uint32_t AppIdBits = 0xFFFFFF;
// The Ship's app id: its info reply has three bytes of its own after VAC.
constexpr int TheShipAppId = 2400;
// A time connected beyond a year is no clock's reading.
constexpr float LongestConnection = 366.0f * 24 * 3600;

SourcePacket Verdict(ReplyVerdict verdict, QueryKind kind = QueryKind::Info) {
    SourcePacket packet;
    packet.verdict = verdict;
    packet.kind = kind;
    return packet;
}

void PutLong(QByteArray& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The strings both info layouts hold after their first field: the name, the map and the folder,
// then the game's description, which is not shown.
struct InfoNames {
    QByteArray name;
    QByteArray map;
    QByteArray folder;
};

InfoNames ReadInfoNames(ReplyReader& in) {
    // A braced list reads its elements in order.
    InfoNames names{in.String(), in.String(), in.String()};
    in.String();  // game description
    return names;
}

// The answer an info reply of either layout makes, its strings cleaned for output.
SourcePacket Answer(const InfoNames& names, int players, int maxPlayers, std::optional<int> bots,
                    std::optional<int> appId, ReplyEngine engine) {
    SourcePacket packet = Verdict(ReplyVerdict::Answer);
    packet.info.name = CleanText(names.name);
    packet.info.map = CleanText(names.map);
    packet.info.players = players;
    packet.info.maxPlayers = maxPlayers;
    packet.info.bots = bots;
    packet.info.folder = CleanText(names.folder);
    packet.info.appId = appId;
    packet.info.engine = engine;
    return packet;
}

// A yes-or-no byte; any other value says nothing.
std::optional<bool> Flag(std::uint8_t value) {
    if (value > 1) return std::nullopt;
    return value == 1;
}

// The server type letter, in ServerType's order: lower case in the Source reply, upper case in
// the older engine's.
std::optional<ServerType> TypeOf(std::uint8_t letter) {
    const qsizetype at = QByteArrayView("dlp").indexOf(static_cast<char>(std::tolower(letter)));
    return at < 0 ? std::nullopt : std::optional(static_cast<ServerType>(at));
}

// The environment letter, in ServerOs's order and either case; the Mac was 'm' first, 'o' later.
std::optional<ServerOs> OsOf(std::uint8_t letter) {
    const qsizetype at = QByteArrayView("lwmo").indexOf(static_cast<char>(std::tolower(letter)));
    return at < 0 ? std::nullopt : std::optional(static_cast<ServerOs>(std::min<qsizetype>(at, 2)));
}

// The fields after the bots. Servers and proxies stop at any of them, so each is kept once read,
// and whatever is missing stays unknown.
void ReadInfoTail(ReplyReader& in, ServerInfo& info) {
    const std::uint8_t type = in.Byte();
    const std::uint8_t environment = in.Byte();
    const std::uint8_t visibility = in.Byte();
    const std::uint8_t vac = in.Byte();
    if (!in.Ok()) return;
    info.type = TypeOf(type);
    info.os = OsOf(environment);
    info.password = Flag(visibility);
    info.vac = Flag(vac);
    if (info.appId == TheShipAppId) in.Skip(3);  // game mode, witnesses, duration
    const QByteArray version = in.String();
    if (!in.Ok()) return;
    info.version = CleanText(version);
    const std::uint8_t extraData = in.Byte();
    if (!in.Ok()) return;
    if ((extraData & ExtraData.gamePort) != 0) {
        // Unsigned: a port above 32767 is still a port.
        const std::uint16_t gamePort = in.Short();
        if (in.Ok() && gamePort != 0) info.gamePort = gamePort;
    }
    if ((extraData & ExtraData.steamId) != 0) in.Skip(8);
    if ((extraData & ExtraData.sourceTv) != 0) {
        in.Short();
        in.String();
    }
    if ((extraData & ExtraData.keywords) != 0) in.String();
    if ((extraData & ExtraData.gameId) == 0) return;
    // Most of Steam's newer games say app id 0 in the short field, which has room for none of
    // theirs: the game id says it then.
    const std::uint32_t gameIdLow = in.Long();
    in.Long();
    const auto appId = static_cast<int>(gameIdLow & AppIdBits);
    if (in.Ok() && !info.appId && appId != 0) info.appId = appId;
}

SourcePacket InfoReply(ReplyReader& in) {
    const std::uint8_t protocol = in.Byte();
    const InfoNames names = ReadInfoNames(in);
    const int shortAppId = in.Short();
    const int players = in.Byte();
    const int maxPlayers = in.Byte();
    const int bots = in.Byte();
    // A reply that ends after the bots is still whole for this program: what follows only adds.
    if (!in.Ok()) return Verdict(ReplyVerdict::Truncated);
    // App id 0 is no app's: the extra data's game id may say it.
    const std::optional<int> appId = shortAppId != 0 ? std::optional(shortAppId) : std::nullopt;
    SourcePacket packet =
        Answer(names, players, maxPlayers, bots, appId,
               protocol == HalfLifeEngineProtocol ? ReplyEngine::HalfLife : ReplyEngine::Source);
    ReadInfoTail(in, packet.info);
    return packet;
}

SourcePacket OlderInfoReply(ReplyReader& in) {
    in.String();  // the server's own address and port, as text
    const InfoNames names = ReadInfoNames(in);
    const int players = in.Byte();
    const int maxPlayers = in.Byte();
    in.Byte();  // protocol version
    const std::uint8_t type = in.Byte();
    const std::uint8_t environment = in.Byte();
    const std::uint8_t visibility = in.Byte();
    if (in.Byte() == 1) {
        // A mod's own fields: link, download link, a zero byte, version, size, type, own DLL. The
        // version is the mod's download's, not the server's, so the server's stays unknown.
        in.String();
        in.String();
        in.Byte();
        in.Long();
        in.Long();
        in.Byte();
        in.Byte();
    }
    const std::uint8_t vac = in.Byte();
    if (!in.Ok()) return Verdict(ReplyVerdict::Truncated);
    // Proxies and some older servers end the reply here: the bots are then not known.
    std::optional<int> bots;
    if (in.Remaining() > 0) bots = in.Byte();
    SourcePacket packet =
        Answer(names, players, maxPlayers, bots, std::nullopt, ReplyEngine::HalfLife);
    packet.info.type = TypeOf(type);
    packet.info.os = OsOf(environment);
    packet.info.password = Flag(visibility);
    packet.info.vac = Flag(vac);
    return packet;
}

// The time connected as the float's bits give it, when a clock could have given it.
std::optional<int> Seconds(std::uint32_t bits) {
    float seconds = 0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    if (!std::isfinite(seconds) || seconds < 0 || seconds > LongestConnection) return std::nullopt;
    return static_cast<int>(seconds);
}

SourcePacket PlayerListReply(ReplyReader& in) {
    // Servers count players they then leave out (hidden, still connecting), so the count is an
    // upper bound: a list that ends cleanly before it is whole. One that ends inside an entry is
    // cut. Whatever follows the counted entries (The Ship's own fields) is not read.
    const int count = in.Byte();
    if (!in.Ok()) return Verdict(ReplyVerdict::Truncated, QueryKind::Players);
    SourcePacket packet = Verdict(ReplyVerdict::Answer, QueryKind::Players);
    for (int i = 0; i < count && in.Remaining() > 0; ++i) {
        in.Byte();  // index: most servers send 0 for every player
        const QByteArray name = in.String();
        const auto score = static_cast<std::int32_t>(in.Long());
        const std::uint32_t seconds = in.Long();
        if (!in.Ok()) return Verdict(ReplyVerdict::Truncated, QueryKind::Players);
        if (static_cast<int>(packet.players.size()) < MaxPlayersListed) {
            packet.players.push_back({PlayerName(name), score, Seconds(seconds)});
        }
    }
    return packet;
}

QByteArray Request(std::uint8_t type, const QByteArray& payload,
                   std::optional<std::uint32_t> challenge) {
    QByteArray request("\xFF\xFF\xFF\xFF", 4);
    request += static_cast<char>(type);
    request += payload;
    if (challenge) PutLong(request, *challenge);
    return request;
}

}  // namespace

QByteArray SourceInfoRequest(std::optional<std::uint32_t> challenge) {
    return Request(InfoRequestType, QByteArray("Source Engine Query\0", 20), challenge);
}

QByteArray SourcePlayersRequest(std::optional<std::uint32_t> challenge) {
    return Request(PlayersRequestType, QByteArray(), challenge.value_or(NoChallenge));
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
        case PlayersReplyType:
            return PlayerListReply(in);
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
