#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "query/AskedGames.h"
#include "query/ServerInfo.h"
#include "query/TargetSource.h"
#include "scanner/FoundServerList.h"
#include "scanner/ScannerForms.h"
#include "scanner/TickClock.h"

namespace qv {

// What one row's status query came to: the outcome, what the server said, where it was asked,
// and the game its answer named (empty without an answer).
struct RowQuery {
    QueryOutcome outcome = QueryOutcome::NoAnswer;
    ServerInfo info{};
    std::uint16_t queryPort = 0;
    std::optional<int> replyGame{};
    // What was asked: the status, or who is playing (then `info.playerList` holds them).
    QueryKind kind = QueryKind::Info;
};

// Writes what the servers said into the found-server list: the name in Name and "players/max"
// in Players of the rows asked, and a row of its own for a server a sweep found that the list
// lacks. A row's game and address are read with ReadFoundRow, the one reader of rows: a row is
// what its cells say, whoever added it.
class FoundRowWriter {
public:
    FoundRowWriter(const ScannerForms& forms, FoundServerList& list, const TickClock& clock);

    // A new run: the ports chosen for its games, and the games a sweep looks for (none while it
    // asks listed rows).
    void Begin(const QueryPortChoices& ports, const std::vector<AskedGame>& sought);

    // A server's ask ended: writes what it said, and gives each row it concerns with its result,
    // in order (a new row for a server a sweep found).
    std::vector<std::pair<int, RowQuery>> Write(const QueryTarget& target, QueryOutcome outcome,
                                                const ServerInfo& info);

    // The port a row of `game` without ports of its own is asked on.
    std::optional<std::uint16_t> DefaultQueryPort(int game) const;

private:
    using Ended = std::vector<std::pair<int, RowQuery>>;

    void ListedRowEnded(int row, const RowQuery& result, Ended& ended);
    void SweptServerEnded(const QueryTarget& target, const std::vector<int>& games,
                          const RowQuery& result, Ended& ended);
    // Adds a row for a server a sweep found, under `game`.
    int AddSweptRow(int game, const QueryTarget& target, const RowQuery& result);
    // The row listed for a game's server at an address and query port (0 for none), reading the
    // rows added since the last look.
    int ListedRow(int game, std::uint32_t address, std::uint16_t port);

    const ScannerForms& forms_;
    FoundServerList& list_;
    const TickClock& clock_;
    QueryPortChoices ports_{};
    std::vector<int> sought_;
    bool modsUnderEngineGames_ = true;
    // Rows listed per game, address and query port, and how many rows of the list were read.
    std::unordered_map<std::uint64_t, int> listed_;
    int rowsRead_ = 0;
};

}  // namespace qv
