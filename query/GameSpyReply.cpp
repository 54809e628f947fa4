#include "query/GameSpyReply.h"

#include <QList>

#include "query/CleanText.h"

namespace qv {
namespace {

// A player count of a server's own report: five digits at most.
std::optional<int> Count(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

QByteArray GameSpyStatusRequest() {
    return QByteArrayLiteral("\\status\\");
}

ReplyVerdict GameSpyReply::Add(const QByteArray& datagram) {
    if (!datagram.startsWith('\\')) return ReplyVerdict::Garbage;
    QList<QByteArray> tokens = datagram.mid(1).split('\\');
    // A packet ending in a backslash ("...\final\") leaves one empty token after it.
    if (tokens.size() % 2 == 1 && tokens.back().isEmpty()) tokens.removeLast();
    if (tokens.size() % 2 == 1) return ReplyVerdict::Truncated;

    QHash<QByteArray, QByteArray> fields;
    bool final = false;
    QByteArray queryId;
    bool haveQueryId = false;
    for (qsizetype i = 0; i < tokens.size(); i += 2) {
        const QByteArray key = tokens[i].toLower();
        if (key == "final") {
            final = true;
        } else if (key == "queryid") {
            queryId = tokens[i + 1];
            haveQueryId = true;
        } else {
            fields.insert(key, tokens[i + 1]);
        }
    }

    int number = static_cast<int>(numbers_.size()) + 1;  // without a query id: arrival order
    QByteArray id;
    if (haveQueryId) {
        const qsizetype dot = queryId.lastIndexOf('.');
        id = dot < 0 ? queryId : queryId.left(dot);
        const auto n = Count(dot < 0 ? QByteArrayLiteral("1") : queryId.mid(dot + 1));
        if (!n || *n < 1 || *n > MaxPackets) return ReplyVerdict::Garbage;
        number = *n;
        // Packets of another query id answer a later ask and replace what came of the earlier.
        if (haveQueryId_ && id != queryId_) {
            numbers_.clear();
            fields_.clear();
            finalNumber_ = 0;
        }
        haveQueryId_ = true;
        queryId_ = id;
    }
    if (number > MaxPackets) return ReplyVerdict::Garbage;
    if (numbers_.count(number) != 0) return ReplyVerdict::Fragment;  // delivered twice
    numbers_.insert(number);
    fields_.insert(fields);
    if (final) finalNumber_ = number;
    return Complete();
}

ReplyVerdict GameSpyReply::Complete() {
    if (finalNumber_ == 0 || static_cast<int>(numbers_.size()) < finalNumber_) {
        return ReplyVerdict::Fragment;
    }
    for (int n = 1; n <= finalNumber_; ++n) {
        if (numbers_.count(n) == 0) return ReplyVerdict::Fragment;
    }
    const auto players = Count(fields_.value("numplayers"));
    const auto maxPlayers = Count(fields_.value("maxplayers"));
    if (!fields_.contains("hostname") || !players || !maxPlayers) return ReplyVerdict::Garbage;
    info_ = ServerInfo{CleanText(fields_.value("hostname")),
                       CleanText(fields_.value("mapname")),
                       *players,
                       *maxPlayers,
                       std::nullopt,
                       CleanText(fields_.value("gamename")),
                       std::nullopt,
                       ReplyEngine::Source};
    return ReplyVerdict::Answer;
}

}  // namespace qv
