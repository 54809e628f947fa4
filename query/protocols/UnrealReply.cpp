#include "query/protocols/UnrealReply.h"

#include <QString>

#include "query/CleanText.h"
#include "query/protocols/ReplyReader.h"

namespace qv {
namespace {

constexpr std::uint8_t RequestByte = 0x79;
constexpr std::uint8_t ReplyByte = 0x80;
constexpr qsizetype HeaderSize = 5;
// The colour code's lead, followed by three bytes of colour.
constexpr char ColourCode = 0x1B;
constexpr qsizetype ColourCodeSize = 4;
// More bytes of a compact index than an index of 32 bits needs is no length.
constexpr int MostIndexBytes = 5;
// No count of a game server's players goes beyond this.
constexpr std::uint32_t MostPlayers = 65535;

bool HasHeader(const QByteArray& datagram, UnrealReplyType type) {
    return datagram.size() >= HeaderSize && static_cast<std::uint8_t>(datagram[0]) == ReplyByte &&
           datagram[1] == 0 && datagram[2] == 0 && datagram[3] == 0 &&
           static_cast<std::uint8_t>(datagram[4]) == static_cast<std::uint8_t>(type);
}

// A compact index; empty when it runs past the end or past 32 bits.
std::optional<std::int64_t> CompactIndex(ReplyReader& in) {
    const std::uint8_t first = in.Byte();
    std::int64_t value = first & 0x3F;
    bool more = (first & 0x40) != 0;
    int shift = 6;
    for (int bytes = 1; more && in.Ok(); ++bytes) {
        if (bytes == MostIndexBytes) return std::nullopt;
        const std::uint8_t next = in.Byte();
        value |= static_cast<std::int64_t>(next & 0x7F) << shift;
        shift += 7;
        more = (next & 0x80) != 0;
    }
    if (!in.Ok()) return std::nullopt;
    return (first & 0x80) != 0 ? -value : value;
}

// The text without its colour codes, in bytes or in UTF-16 units.
template <typename Text>
Text WithoutColours(const Text& text) {
    Text shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == ColourCode) {
            i += ColourCodeSize;
        } else {
            shown += text[i++];
        }
    }
    return shown;
}

// A string's bytes without its colour codes, as CleanText and PlayerName take them: the bytes
// themselves for a one-byte string, UTF-8 for a UTF-16 one. Fails the reader when its length
// runs past the datagram.
QByteArray String(ReplyReader& in) {
    const auto length = CompactIndex(in);
    if (!length) {
        in.Fail();
        return QByteArray();
    }
    // The colour codes go first: their colour bytes may be zero, and only the zero after them
    // ends the text.
    if (*length >= 0) {
        // One byte a character, the final zero included.
        QByteArray bytes;
        for (std::int64_t i = 0; i < *length && in.Ok(); ++i) bytes += static_cast<char>(in.Byte());
        const QByteArray shown = WithoutColours(bytes);
        return in.Ok() ? shown.left(shown.indexOf('\0') < 0 ? shown.size() : shown.indexOf('\0'))
                       : QByteArray();
    }
    // UTF-16LE units, the final zero included.
    QString text;
    for (std::int64_t i = 0; i < -*length && in.Ok(); ++i) text += QChar(in.Short());
    const QString shown = WithoutColours(text);
    const qsizetype end = shown.indexOf(QChar(0));
    return in.Ok() ? (end < 0 ? shown : shown.left(end)).toUtf8() : QByteArray();
}

}  // namespace

QByteArray UnrealRequest(UnrealReplyType type) {
    QByteArray request(HeaderSize, '\0');
    request[0] = static_cast<char>(RequestByte);
    request[4] = static_cast<char>(type);
    return request;
}

ReplyVerdict ReadUnrealInfo(const QByteArray& datagram, ServerInfo* info) {
    if (!HasHeader(datagram, UnrealReplyType::Info)) return ReplyVerdict::Garbage;
    ReplyReader in(datagram, HeaderSize);
    in.Long();   // server id
    String(in);  // the server's own address, as text
    const std::uint32_t gamePort = in.Long();
    in.Long();  // query port
    const QByteArray name = String(in);
    const QByteArray map = String(in);
    const QByteArray gameType = String(in);
    const std::uint32_t players = in.Long();
    const std::uint32_t maxPlayers = in.Long();
    // What follows (ping, flags, skill) differs between the games and is not shown.
    if (!in.Ok()) return ReplyVerdict::Truncated;
    if (players > MostPlayers || maxPlayers > MostPlayers) return ReplyVerdict::Garbage;
    ServerInfo read;
    read.name = CleanText(name);
    read.map = CleanText(map);
    read.folder = CleanText(gameType);
    read.players = static_cast<int>(players);
    read.maxPlayers = static_cast<int>(maxPlayers);
    if (gamePort >= 1 && gamePort <= 65535) read.gamePort = static_cast<std::uint16_t>(gamePort);
    *info = std::move(read);
    return ReplyVerdict::Answer;
}

ReplyVerdict ReadUnrealPlayers(const QByteArray& datagram, std::vector<PlayerInfo>* players) {
    if (!HasHeader(datagram, UnrealReplyType::Players)) return ReplyVerdict::Garbage;
    ReplyReader in(datagram, HeaderSize);
    while (in.Remaining() > 0) {
        in.Long();  // the player's id
        const QByteArray name = String(in);
        in.Long();  // ping
        const auto score = static_cast<std::int32_t>(in.Long());
        in.Long();  // stats id
        if (!in.Ok()) return ReplyVerdict::Truncated;
        if (static_cast<int>(players->size()) < MaxPlayersListed) {
            players->push_back({PlayerName(name), score, std::nullopt});
        }
    }
    return ReplyVerdict::Fragment;
}

}  // namespace qv
