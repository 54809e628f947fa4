#include "query/protocols/JavaLegacyPing.h"

#include <QStringList>

#include "query/protocols/MinecraftText.h"

namespace qv {
namespace {

constexpr auto KickId = static_cast<char>(0xFF);
constexpr qsizetype HeaderBytes = 3;  // the id and the count
const QString StatusMark = QStringLiteral(
    "\u00A7"
    "1");

// A count of the text: a decimal of at most nine digits.
std::optional<int> Count(const QString& text) {
    bool ok = false;
    const int value = text.size() <= 9 ? text.toInt(&ok) : 0;
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

void SetCounts(ServerInfo& info, int players, int maxPlayers) {
    info.players = players;
    info.maxPlayers = maxPlayers;
    // The legacy status names nobody: a server that counts nobody lists nobody.
    if (players == 0) info.playerList = std::vector<PlayerInfo>{};
}

}  // namespace

QByteArray JavaLegacyPingRequest() {
    return QByteArrayLiteral("\xFE\x01");
}

ReplyVerdict ReadLegacyKick(const QByteArray& bytes, JavaStatus* status) {
    if (bytes.isEmpty()) return ReplyVerdict::Fragment;
    if (bytes[0] != KickId) return ReplyVerdict::Garbage;
    if (bytes.size() < HeaderBytes) return ReplyVerdict::Fragment;
    const qsizetype units =
        (static_cast<std::uint8_t>(bytes[1]) << 8) | static_cast<std::uint8_t>(bytes[2]);
    if (units * 2 > JavaStatusReader::MaxFrame) return ReplyVerdict::Oversized;
    if (bytes.size() < HeaderBytes + units * 2) return ReplyVerdict::Fragment;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        text[i] = QChar(
            static_cast<char16_t>((static_cast<std::uint8_t>(bytes[HeaderBytes + 2 * i]) << 8) |
                                  static_cast<std::uint8_t>(bytes[HeaderBytes + 2 * i + 1])));
    }

    JavaStatus read;
    if (text.startsWith(StatusMark + QChar(0))) {
        // From 1.4: §1, protocol, version, MOTD, players, max players.
        const QStringList fields = text.split(QChar(0));
        const auto players = Count(fields.value(4));
        const auto maxPlayers = Count(fields.value(5));
        if (fields.size() < 6 || !players || !maxPlayers) return ReplyVerdict::Challenge;
        read.protocol = Count(fields[1]);
        read.info.version = MinecraftLine(fields[2]);
        read.info.name = MinecraftLine(fields[3]);
        SetCounts(read.info, *players, *maxPlayers);
    } else {
        // Before 1.4: MOTD§players§max, where the MOTD may hold § of its own.
        const qsizetype maxAt = text.lastIndexOf(QChar(0x00A7));
        const qsizetype playersAt = maxAt > 0 ? text.lastIndexOf(QChar(0x00A7), maxAt - 1) : -1;
        const auto players =
            playersAt >= 0 ? Count(text.mid(playersAt + 1, maxAt - playersAt - 1)) : std::nullopt;
        const auto maxPlayers = maxAt >= 0 ? Count(text.mid(maxAt + 1)) : std::nullopt;
        // Any other text is a kick of its own: the server could not read what it was sent.
        if (!players || !maxPlayers) return ReplyVerdict::Challenge;
        read.info.name = MinecraftLine(text.left(playersAt));
        SetCounts(read.info, *players, *maxPlayers);
    }
    *status = std::move(read);
    return ReplyVerdict::Answer;
}

}  // namespace qv
