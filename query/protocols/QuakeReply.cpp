#include "query/protocols/QuakeReply.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>

#include "query/CleanText.h"

namespace qv {
namespace {

// Views, not arrays: they need no construction before the first reply is read.
constexpr QByteArrayView Header("\xFF\xFF\xFF\xFF", 4);
constexpr QByteArrayView StatusReply("statusResponse");

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetterOrDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A whole number of at most nine digits, which may be below zero.
std::optional<int> Number(const QByteArray& text) {
    const QByteArray digits = text.startsWith('-') ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return text.startsWith('-') ? -value : value;
}

std::optional<bool> Flag(const QByteArray& text) {
    const auto value = Number(text.trimmed());
    if (!value || *value < 0 || *value > 1) return std::nullopt;
    return *value == 1;
}

// The \key\value pairs of the settings line; a key without its value is left out.
QHash<QByteArray, QByteArray> Settings(const QByteArray& line) {
    QHash<QByteArray, QByteArray> settings;
    const QList<QByteArray> tokens = line.mid(1).split('\\');
    for (qsizetype i = 0; i + 1 < tokens.size(); i += 2) {
        settings.insert(tokens[i].toLower(), tokens[i + 1]);
    }
    return settings;
}

// One player line: score, ping, perhaps a team, and the name in quotes (up to the last quote, as
// a name may hold quotes of its own). A line without quotes is all numbers and no name.
PlayerInfo Player(const QByteArray& line) {
    const qsizetype open = line.indexOf('"');
    const QByteArray numbers = open < 0 ? line : line.left(open);
    QByteArray name;
    if (open >= 0) {
        const qsizetype close = line.lastIndexOf('"');
        name = close > open ? line.mid(open + 1, close - open - 1) : line.mid(open + 1);
    }
    const QList<QByteArray> fields = numbers.simplified().split(' ');
    return {PlayerName(WithoutQuakeColours(name)), Number(fields.value(0)), std::nullopt};
}

}  // namespace

QByteArray QuakeStatusRequest() {
    return Header.toByteArray() + "getstatus";
}

QByteArray WithoutQuakeColours(const QByteArray& text) {
    QByteArray shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == '^' && i + 3 < text.size() && text[i + 1] == '^' && IsDigit(text[i + 2]) &&
            IsDigit(text[i + 3])) {
            i += 4;  // Call of Duty's ^^NN
        } else if (text[i] == '^' && i + 1 < text.size() && IsLetterOrDigit(text[i + 1])) {
            i += 2;
        } else {
            shown += text[i++];
        }
    }
    return shown;
}

ReplyVerdict ReadQuakeStatus(const QByteArray& datagram, ServerInfo* info) {
    if (!datagram.startsWith(Header)) return ReplyVerdict::Garbage;
    QByteArray text = datagram.mid(Header.size());
    if (!text.startsWith(StatusReply)) return ReplyVerdict::Garbage;
    text = text.mid(StatusReply.size());
    QList<QByteArray> lines = text.split('\n');
    // The reply's name ends its first line; the settings line is the first one after it.
    lines.removeFirst();
    if (lines.isEmpty() || !lines.first().startsWith('\\')) return ReplyVerdict::Garbage;
    const QHash<QByteArray, QByteArray> settings = Settings(lines.takeFirst());
    if (settings.isEmpty()) return ReplyVerdict::Garbage;

    ServerInfo read;
    read.name =
        CleanText(WithoutQuakeColours(settings.value("sv_hostname", settings.value("hostname"))));
    read.map = CleanText(WithoutQuakeColours(settings.value("mapname")));
    read.folder = CleanText(settings.value("gamename"));
    read.version = CleanText(settings.value("version", settings.value("shortversion")));
    // The games' own lists count the public slots: the private ones are for invited players.
    const int total = std::max(0, Number(settings.value("sv_maxclients")).value_or(0));
    const int reserved = std::max(0, Number(settings.value("sv_privateclients")).value_or(0));
    read.maxPlayers = reserved < total ? total - reserved : total;
    read.password = Flag(settings.value("g_needpass", settings.value("pswrd")));
    std::vector<PlayerInfo> players;
    int count = 0;
    for (const QByteArray& line : lines) {
        // Some servers end with an empty line, or a carriage return before each break.
        if (line.trimmed().isEmpty()) continue;
        ++count;
        if (count <= MaxPlayersListed) players.push_back(Player(line.trimmed()));
    }
    read.players = count;
    read.playerList = std::move(players);
    *info = std::move(read);
    return ReplyVerdict::Answer;
}

}  // namespace qv
