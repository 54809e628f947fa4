#include "query/protocols/BedrockPing.h"

#include <QList>

#include "query/protocols/MinecraftText.h"

namespace qv {
namespace {

constexpr char PingId = 0x01;
constexpr char PongId = 0x1C;
// RakNet's "offline message" magic, which every unconnected packet carries.
const QByteArray& Magic() {
    static const QByteArray magic(
        "\x00\xFF\xFF\x00\xFE\xFE\xFE\xFE\xFD\xFD\xFD\xFD\x12\x34\x56\x78", 16);
    return magic;
}

// Where the magic and the text's length lie in a pong: after the id, the time and the server's id.
constexpr qsizetype MagicAt = 1 + 8 + 8;
constexpr qsizetype LengthAt = MagicAt + 16;
constexpr qsizetype TextAt = LengthAt + 2;

void PutInt64(QByteArray& out, std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A count of the pong: a decimal of at most nine digits, else unknown (0).
int Count(const QByteArray& field) {
    bool ok = false;
    const QByteArray digits = field.trimmed();
    const int value = digits.size() <= 9 ? digits.toInt(&ok) : 0;
    return ok && value >= 0 ? value : 0;
}

}  // namespace

QByteArray BedrockPingRequest(std::int64_t time, std::uint64_t clientId) {
    QByteArray out(1, PingId);
    PutInt64(out, static_cast<std::uint64_t>(time));
    out += Magic();
    PutInt64(out, clientId);
    return out;
}

ReplyVerdict ReadBedrockPong(const QByteArray& datagram, ServerInfo* info) {
    if (datagram.isEmpty() || datagram[0] != PongId) return ReplyVerdict::Garbage;
    if (datagram.size() < TextAt) {
        // The fixed part cut short: a pong only if what is there of the magic is the magic's.
        const qsizetype there = std::max<qsizetype>(0, datagram.size() - MagicAt);
        return datagram.mid(MagicAt, there) == Magic().left(there) ? ReplyVerdict::Truncated
                                                                   : ReplyVerdict::Garbage;
    }
    if (datagram.mid(MagicAt, Magic().size()) != Magic()) return ReplyVerdict::Garbage;
    const qsizetype length = (static_cast<std::uint8_t>(datagram[LengthAt]) << 8) |
                             static_cast<std::uint8_t>(datagram[LengthAt + 1]);
    if (datagram.size() - TextAt < length) return ReplyVerdict::Truncated;

    // Fields the server left out read as empty.
    const QList<QByteArray> fields = datagram.mid(TextAt, length).split(';');
    const auto field = [&fields](qsizetype i) { return fields.value(i); };
    const QString edition = MinecraftLine(field(0));
    if (edition.isEmpty() || fields.size() < 2) return ReplyVerdict::Garbage;

    *info = ServerInfo{};
    const QString server = MinecraftLine(field(1));
    const QString level = MinecraftLine(field(7));
    info->name =
        level.isEmpty() || level == server ? server : server + QStringLiteral(" - ") + level;
    info->map = level;
    info->version = MinecraftLine(field(3));
    info->players = Count(field(4));
    info->maxPlayers = Count(field(5));
    info->mode = MinecraftLine(field(8));
    info->folder = edition;
    if (const int port = Count(field(10)); port >= 1 && port <= 65535) {
        info->gamePort = static_cast<std::uint16_t>(port);
    }
    return ReplyVerdict::Answer;
}

}  // namespace qv
