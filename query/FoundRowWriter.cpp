#include "query/FoundRowWriter.h"

#include <algorithm>

#include "query/FoundRows.h"
#include "query/GameCatalogue.h"
#include "query/protocols/QueryFamily.h"
#include "scanner/GameTable.h"
#include "scanner/IPv4Text.h"
#include "scanner/ProbeTag.h"

namespace qv {
namespace {

QString PlayersText(const ServerInfo& info) {
    return QString::number(info.players) + QLatin1Char('/') + QString::number(info.maxPlayers);
}

std::uint64_t GameServerKey(int game, std::uint32_t address, std::uint16_t port) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(game)) << 48) |
           EndpointKey(address, port);
}

bool Contains(const std::vector<int>& games, int game) {
    return std::find(games.begin(), games.end(), game) != games.end();
}

bool WindowGame(int game) {
    return static_cast<std::size_t>(game) < GameTableRows;
}

}  // namespace

FoundRowWriter::FoundRowWriter(const ScannerForms& forms, FoundServerList& list,
                               const TickClock& clock)
    : forms_(forms), list_(list), clock_(clock) {}

void FoundRowWriter::Begin(const QueryPortChoices& ports, const std::vector<AskedGame>& sought) {
    ports_ = ports;
    sought_.clear();
    for (const AskedGame& g : sought) sought_.push_back(g.game);
    modsUnderEngineGames_ = OnlyWindowGames(sought);
    listed_.clear();
    rowsRead_ = 0;
}

std::vector<std::pair<int, RowQuery>> FoundRowWriter::Write(const QueryTarget& target,
                                                            QueryOutcome outcome,
                                                            const ServerInfo& info) {
    RowQuery result{
        .outcome = outcome, .info = info, .queryPort = target.port, .kind = target.kind};
    Ended ended;
    if (!target.listed.rows.empty()) {
        ReplyNaming naming{.modsUnderEngineGames = true};
        for (const int row : target.listed.rows) {
            if (const auto found = ReadFoundRow(list_, row)) {
                naming.asked.push_back(found->game);
                naming.modsUnderEngineGames =
                    naming.modsUnderEngineGames && WindowGame(found->game);
            }
        }
        if (outcome == QueryOutcome::Answered && target.kind == QueryKind::Info) {
            result.replyGame = GameOfReply(*target.family, info, naming);
        }
        for (const int row : target.listed.rows) ListedRowEnded(row, result, ended);
        return ended;
    }
    const std::vector<int>& games = target.sought.games;
    if (outcome == QueryOutcome::Answered && target.kind == QueryKind::Info) {
        result.replyGame = GameOfReply(
            *target.family, info, {.asked = games, .modsUnderEngineGames = modsUnderEngineGames_});
    }
    SweptServerEnded(target, games, result, ended);
    return ended;
}

void FoundRowWriter::ListedRowEnded(int row, const RowQuery& result, Ended& ended) {
    if (row > list_.Count()) return;
    // A player list leaves the row's cells as they are.
    if (result.outcome == QueryOutcome::Answered && result.kind == QueryKind::Info) {
        list_.SetText(row, result.info.name);
        list_.SetSubItem(row, PlayersSubItem, PlayersText(result.info));
    }
    ended.emplace_back(row, result);
}

void FoundRowWriter::SweptServerEnded(const QueryTarget& target, const std::vector<int>& games,
                                      const RowQuery& result, Ended& ended) {
    // Silence is no server, nor is the network's word that nothing listens there.
    if (result.outcome == QueryOutcome::NoAnswer || result.outcome == QueryOutcome::NoServer) {
        return;
    }
    // The rows listed already for the games asked there show what the server said, whichever
    // game it named: a scan lists a server on a port two games share once for each.
    std::vector<int> listedGames;
    for (const int game : games) {
        const int row = ListedRow(game, target.address, target.port);
        if (row == 0) continue;
        listedGames.push_back(game);
        ListedRowEnded(row, result, ended);
    }
    if (result.outcome == QueryOutcome::Answered) {
        // Each server once, under its own game: a game of the catalogue when it was looked for,
        // a game the catalogue does not know whenever its family was asked.
        const auto game = result.replyGame;
        if (!game) return;
        if (static_cast<std::size_t>(*game) < GameCatalogue().size() && !Contains(sought_, *game)) {
            return;
        }
        if (ListedRow(*game, target.address, target.port) != 0) return;
        ended.emplace_back(AddSweptRow(*game, target, result), result);
        return;
    }
    // Something answered that could not be read: a server of a game asked on its own port, but
    // not one asked on a port of the LAN block only on the chance of one.
    for (const int game : games) {
        if (DefaultQueryPort(game) != target.port || Contains(listedGames, game)) continue;
        ended.emplace_back(AddSweptRow(game, target, result), result);
    }
}

int FoundRowWriter::AddSweptRow(int game, const QueryTarget& target, const RowQuery& result) {
    const bool answered = result.outcome == QueryOutcome::Answered;
    const int row =
        AddFoundRow(list_, MakeProbeTag(RowCaption(game, result.info), clock_.GetTickCount()),
                    FormatIPv4(target.address), answered ? result.info.name : UnknownCell,
                    answered ? PlayersText(result.info) : UnknownCell);
    // Where a player joins: the port asked, for a game that answers on its game port; else the
    // game port its answer reports, if it does, or failing that the one the game's rule gives
    // (Unreal's query port less one; nothing for a game with a fixed query port of its own).
    ServerPorts ports{std::nullopt, target.port};
    const auto byRule = GamePortOfGame(game, target.port);
    if (byRule == target.port) {
        ports.game = target.port;
    } else if (answered && result.info.gamePort) {
        ports.game = result.info.gamePort;
    } else {
        ports.game = byRule;
    }
    list_.SetPorts(row, ports);
    return row;
}

std::optional<std::uint16_t> FoundRowWriter::DefaultQueryPort(int game) const {
    if (game < 0 || static_cast<std::size_t>(game) >= GameCatalogue().size()) return std::nullopt;
    const QString gamePort = game <= forms_.LastGameRow()
                                 ? forms_.GamePortText(game)
                                 : GameCatalogue()[static_cast<std::size_t>(game)].initialPort;
    const auto asked = AskedGameOf(game, gamePort, ports_);
    if (!asked) return std::nullopt;
    return asked->ports.first;
}

int FoundRowWriter::ListedRow(int game, std::uint32_t address, std::uint16_t port) {
    // The list only grows, or is emptied by a new scan: a shorter list is read again from the top.
    if (list_.Count() < rowsRead_) {
        listed_.clear();
        rowsRead_ = 0;
    }
    while (rowsRead_ < list_.Count()) {
        ++rowsRead_;
        const auto row = ReadFoundRow(list_, rowsRead_);
        if (!row) continue;
        const auto asked =
            row->ports ? std::optional(row->ports->query) : DefaultQueryPort(row->game);
        if (asked) listed_.emplace(GameServerKey(row->game, row->address, *asked), rowsRead_);
    }
    const auto it = listed_.find(GameServerKey(game, address, port));
    return it == listed_.end() ? 0 : it->second;
}

}  // namespace qv
