#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "headless/ResultWriter.h"
#include "query/MissedRounds.h"

namespace qv {

// What --watch tells about one server after a round: its first answer ("up"), fields that moved
// ("changed"), its third round in a row without an answer ("down"), or an answer after that
// ("back"). `fields` are what the event carries besides its name and time: every field of the
// server's JSON row for up and back; its identity (game, ip, port) and what changed for changed;
// its identity and since when it has not answered for down.
struct WatchEvent {
    QString event;
    std::int64_t at = 0;  // milliseconds since the epoch, UTC
    JsonFieldList fields;
};

// A server the watch knows: where it stands, and what its last answer said (its JSON row).
struct WatchedServer {
    MissedRounds standing;
    JsonFieldList fields;
};

// The servers a --watch has seen, by identity (game, address and the port a player joins on),
// each with its standing and its last answer; each answer, and each round's end, turns into
// events here. A
// server down for an hour is forgotten, so that what is kept follows the servers seen lately, not
// every one ever seen.
class ServerWatch {
public:
    // A server answered at `now` (milliseconds since the epoch); `row` is its JSON row. Gives
    // what that tells: up, back, changed, or nothing.
    std::optional<WatchEvent> Heard(const JsonFieldList& row, std::int64_t now);
    // The round ended at `now`: every server known and not heard since the last round missed it.
    // Gives the servers that went down.
    std::vector<WatchEvent> RoundEnded(std::int64_t now);

    // Every server known now, in the order of their identities.
    const std::map<QString, WatchedServer>& Servers() const { return servers_; }

    // A moment as the events write it: ISO 8601 in UTC, to the millisecond.
    static QString IsoTime(std::int64_t millisecondsSinceEpoch);
    // The fields that tell a server's identity, as its row's JSON names them.
    static JsonFieldList Identity(const JsonFieldList& row);
    // The fields of `now` whose values differ from `before`'s: not Type (it holds the moment the
    // row was made) nor ping_ms (it moves every round; the metrics carry it), and for
    // players_list only who is on (scores and times move every round).
    static JsonFieldList Changed(const JsonFieldList& before, const JsonFieldList& now);

private:
    std::map<QString, WatchedServer> servers_;
    // The identities heard in the round that runs.
    std::set<QString> heard_;
};

}  // namespace qv
