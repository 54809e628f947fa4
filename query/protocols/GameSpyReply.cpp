#include "query/protocols/GameSpyReply.h"

#include <QList>
#include <map>

#include "query/CleanText.h"

namespace qv {
namespace {

// A number of a server's own report: at most `digits` digits.
std::optional<int> Count(const QByteArray& text, int digits = 5) {
    if (text.isEmpty() || text.size() > digits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A score, which may be below zero.
std::optional<int> Score(const QByteArray& text) {
    if (text.startsWith('-')) {
        const auto magnitude = Count(text.mid(1), 9);
        return magnitude ? std::optional<int>(-*magnitude) : std::nullopt;
    }
    return Count(text, 9);
}

std::optional<bool> Flag(const QByteArray& text) {
    const QByteArray word = text.toLower();
    if (word == "1" || word == "true") return true;
    if (word == "0" || word == "false") return false;
    return std::nullopt;
}

// The players the fields name, in the order of their numbers. A player is there when their name
// is; numbers beyond what any game holds are not read.
std::vector<PlayerInfo> PlayersOf(const QHash<QByteArray, QByteArray>& fields) {
    struct Entry {
        std::optional<QByteArray> name;
        std::optional<QByteArray> score;
        std::optional<QByteArray> frags;
    };
    std::map<int, Entry> byNumber;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const qsizetype underscore = it.key().lastIndexOf('_');
        if (underscore < 0) continue;
        const auto number = Count(it.key().mid(underscore + 1), 3);
        if (!number || *number >= MaxPlayersListed) continue;
        const QByteArray field = it.key().left(underscore);
        if (field == "player" || field == "playername") {
            byNumber[*number].name = it.value();
        } else if (field == "score") {
            byNumber[*number].score = it.value();
        } else if (field == "frags") {
            byNumber[*number].frags = it.value();
        }
    }
    std::vector<PlayerInfo> players;
    for (const auto& [number, entry] : byNumber) {
        if (!entry.name) continue;
        const auto score =
            entry.score ? Score(*entry.score) : (entry.frags ? Score(*entry.frags) : std::nullopt);
        players.push_back({PlayerName(*entry.name), score, std::nullopt});
    }
    return players;
}

}  // namespace

QByteArray GameSpyStatusRequest() {
    return QByteArrayLiteral("\\status\\");
}

QByteArray GameSpyPlayersRequest() {
    return QByteArrayLiteral("\\players\\");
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
    bool whole = finalNumber_ != 0 && static_cast<int>(numbers_.size()) >= finalNumber_;
    for (int n = 1; whole && n <= finalNumber_; ++n) whole = numbers_.count(n) != 0;
    if (!whole) {
        // Some servers never send \final\: what came in unbroken order from the first packet
        // may be all there is, and is kept as the answer so far.
        const bool unbroken = finalNumber_ == 0 && *numbers_.begin() == 1 &&
                              *numbers_.rbegin() == static_cast<int>(numbers_.size());
        soFar_ = unbroken && Read();
        return ReplyVerdict::Fragment;
    }
    soFar_ = false;
    return Read() ? ReplyVerdict::Answer : ReplyVerdict::Garbage;
}

bool GameSpyReply::Read() {
    const auto players = Count(fields_.value("numplayers"));
    const auto maxPlayers = Count(fields_.value("maxplayers"));
    std::vector<PlayerInfo> listed = PlayersOf(fields_);
    // A reply that names no player although it counts some does not list its players; one that
    // counts nobody, or names some, does.
    const bool listsPlayers = !listed.empty() || players.value_or(0) == 0;
    ServerInfo info;
    if (kind_ == QueryKind::Players) {
        if (!listsPlayers) return false;
        info.playerList = std::move(listed);
        info_ = std::move(info);
        return true;
    }
    if (!fields_.contains("hostname") || !players || !maxPlayers) return false;
    info.name = CleanText(fields_.value("hostname"));
    info.map = CleanText(fields_.value("mapname"));
    info.players = *players;
    info.maxPlayers = *maxPlayers;
    info.folder = CleanText(fields_.value("gamename"));
    info.password = Flag(fields_.value("password"));
    info.version = CleanText(fields_.value("gamever"));
    if (const auto port = Count(fields_.value("hostport")); port && *port >= 1 && *port <= 65535) {
        info.gamePort = static_cast<std::uint16_t>(*port);
    }
    if (listsPlayers) info.playerList = std::move(listed);
    info_ = std::move(info);
    return true;
}

}  // namespace qv
