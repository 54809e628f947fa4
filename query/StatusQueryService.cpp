#include "query/StatusQueryService.h"

#include <algorithm>

#include "query/TargetList.h"
#include "scanner/IPv4Text.h"
#include "scanner/ProbeTag.h"

namespace qv {
namespace {

QString PlayersText(const ServerInfo& info) {
    return QString::number(info.players) + QLatin1Char('/') + QString::number(info.maxPlayers);
}

// The first octet of the loopback block, 127.0.0.0/8.
constexpr std::uint32_t LoopbackFirstOctet = 127;

std::uint64_t GameServerKey(int game, std::uint32_t address, std::uint16_t port) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(game)) << 48) |
           EndpointKey(address, port);
}

}  // namespace

StatusQueryService::StatusQueryService(const ScannerForms& forms, FoundServerList& list,
                                       const TickClock& clock, SocketMaker makeSocket,
                                       QObject* parent)
    : QObject(parent),
      forms_(forms),
      list_(list),
      clock_(clock),
      makeSocket_(std::move(makeSocket)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &StatusQueryService::Step);
}

StatusQueryService::~StatusQueryService() {
    Stop();
    retired_.clear();
}

void StatusQueryService::AskListedRows(const QuerySettings& settings,
                                       const QueryPortChoices& ports) {
    std::vector<int> rows;
    for (int r = 1; r <= list_.Count(); ++r) rows.push_back(r);
    AskRows(Mode::ListedRows, rows, QueryKind::Info, settings, ports);
}

void StatusQueryService::AskPlayers(const std::vector<int>& rows, const QuerySettings& settings,
                                    const QueryPortChoices& ports) {
    AskRows(Mode::Players, rows, QueryKind::Players, settings, ports);
}

void StatusQueryService::AskRows(Mode mode, const std::vector<int>& rows, QueryKind kind,
                                 const QuerySettings& settings, const QueryPortChoices& ports) {
    ports_ = ports;
    auto targets = std::make_unique<TargetList>();
    for (const int r : rows) {
        const auto row = ReadFoundRow(list_, r);
        if (!row) continue;
        const QueryProtocol protocol = GameCatalogue()[static_cast<std::size_t>(row->game)].query;
        // A server found on a port of its own is asked there; the others on their game's port.
        const auto port =
            row->ports ? std::optional(row->ports->query) : DefaultQueryPort(row->game);
        if (!port) continue;
        targets->Add(row->address, *port, protocol, r, kind);
    }
    std::unique_ptr<TargetSource> made = std::move(targets);
    Start(
        mode, [&made](DatagramSocket&) { return std::move(made); }, settings, ports);
}

std::vector<SweepGame> StatusQueryService::TickedGames() const {
    std::vector<SweepGame> games;
    for (int g = 0; g <= forms_.LastGameRow() && g < static_cast<int>(GameCount); ++g) {
        if (forms_.GameTick(g) != TickState::Ticked) continue;
        if (const auto query = QueryOfGame(g, forms_.GamePortText(g), ports_)) {
            games.push_back({g, query->ports, query->protocol,
                             GameCatalogue()[static_cast<std::size_t>(g)].lanPorts});
        }
    }
    return games;
}

void StatusQueryService::Sweep(const AddressList& targets, const QuerySettings& settings,
                               const QueryPortChoices& ports) {
    ports_ = ports;
    const std::vector<SweepGame> games = TickedGames();
    SweepTargets* made = nullptr;
    Start(
        Mode::Sweep,
        [&](DatagramSocket& socket) {
            SweepSurroundings surroundings{socket.BroadcastSubnets(), [&socket](std::uint32_t a) {
                                               return socket.OnTheLink(a);
                                           }};
            auto sweep = std::make_unique<SweepTargets>(targets, games, std::move(surroundings));
            made = sweep.get();
            return std::unique_ptr<TargetSource>(std::move(sweep));
        },
        settings, ports);
    sweep_ = made;
}

void StatusQueryService::FindOnLan(const std::optional<AddressList>& within,
                                   const QuerySettings& settings, const QueryPortChoices& ports) {
    ports_ = ports;
    const std::vector<SweepGame> games = TickedGames();
    Start(
        Mode::Sweep,
        [&](DatagramSocket& socket) {
            std::vector<Subnet> subnets;
            for (const Subnet& subnet : socket.BroadcastSubnets()) {
                // Without a range, the machine's own loopback is left out: a server of this
                // machine answers on its network address as well, and would be listed twice.
                const bool reached =
                    within ? within->OverlapsBlock(subnet.network, subnet.prefixLength)
                           : (subnet.network >> 24) != LoopbackFirstOctet;
                if (reached) subnets.push_back(subnet);
            }
            const std::optional<AddressList> inside =
                within ? std::optional(within->DistinctAddresses()) : std::nullopt;
            auto covers = [subnets, inside](std::uint32_t address) {
                const bool inSubnet =
                    std::any_of(subnets.begin(), subnets.end(), [address](const Subnet& s) {
                        return s.Contains(address) && s.broadcast != address;
                    });
                return inSubnet && (!inside || inside->PositionOf(address).has_value());
            };
            return std::unique_ptr<TargetSource>(
                std::make_unique<LanTargets>(games, subnets, std::move(covers)));
        },
        settings, ports);
}

void StatusQueryService::Start(Mode mode, const TargetMaker& makeTargets,
                               const QuerySettings& settings, const QueryPortChoices& ports) {
    Stop();
    mode_ = mode;
    ports_ = ports;
    listed_.clear();
    rowsRead_ = 0;
    counts_ = QueryCounts{};
    addressesDone_ = addressCount_ = 0;
    run_.socket = makeSocket_();
    run_.targets = makeTargets(*run_.socket);
    elapsed_.start();
    run_.queries = std::make_unique<QueryRun>(
        *run_.socket, *run_.targets, [this] { return elapsed_.elapsed(); }, settings);
    const std::uint64_t generation = ++generation_;
    run_.queries->onFinished = [this, generation](const QueryTarget& target, QueryOutcome outcome,
                                                  const ServerInfo& info) {
        if (generation == generation_) ServerEnded(target, outcome, info);
    };
    run_.socket->onReadyRead = [this, generation] {
        if (generation == generation_) Step();
    };
    // The first step comes from the event loop, so the caller can still connect to the signals.
    timer_.start(0);
}

void StatusQueryService::Step() {
    QueryRun* const queries = run_.queries.get();
    if (queries == nullptr) return;
    ++stepDepth_;
    queries->ReadReplies();
    // A handler of RowEnded may have stopped this run, or started another.
    if (run_.queries.get() == queries) queries->Pump();
    --stepDepth_;
    if (run_.queries.get() == queries) {
        if (queries->Finished()) {
            Retire();
            emit Finished();
            return;
        }
        timer_.start(queries->MillisecondsUntilDue());
    }
}

void StatusQueryService::Stop() {
    timer_.stop();
    if (run_.queries != nullptr) Retire();
}

void StatusQueryService::Retire() {
    counts_ = run_.queries->Counts();
    if (sweep_ != nullptr) {
        addressesDone_ = sweep_->AddressesDone();
        addressCount_ = sweep_->AddressCount();
    }
    ++generation_;
    sweep_ = nullptr;
    retired_.push_back(std::move(run_));
    run_ = Run{};
    // Not here: this may run inside a call of the run itself, or inside its socket's notice.
    QTimer::singleShot(0, this, &StatusQueryService::ReleaseRetired);
}

void StatusQueryService::ReleaseRetired() {
    if (stepDepth_ > 0) {
        QTimer::singleShot(0, this, &StatusQueryService::ReleaseRetired);
        return;
    }
    retired_.clear();
}

const QueryCounts& StatusQueryService::Counts() const {
    return run_.queries ? run_.queries->Counts() : counts_;
}

std::int64_t StatusQueryService::AddressesDone() const {
    return sweep_ != nullptr ? sweep_->AddressesDone() : addressesDone_;
}

std::int64_t StatusQueryService::AddressCount() const {
    return sweep_ != nullptr ? sweep_->AddressCount() : addressCount_;
}

void StatusQueryService::ServerEnded(const QueryTarget& target, QueryOutcome outcome,
                                     const ServerInfo& info) {
    RowQuery result{outcome, info, target.port, std::nullopt, target.kind};
    if (outcome == QueryOutcome::Answered && target.kind == QueryKind::Info) {
        result.replyGame = GameOfReply(target.protocol, info.folder, info.engine);
    }
    if (mode_ == Mode::Sweep) {
        SweptServerEnded(target, result);
        return;
    }
    for (const int row : target.tags) ListedRowEnded(row, result);
}

void StatusQueryService::ListedRowEnded(int row, const RowQuery& result) {
    if (row > list_.Count()) return;
    // A player list leaves the row's cells as they are.
    if (result.outcome == QueryOutcome::Answered && result.kind == QueryKind::Info) {
        list_.SetText(row, result.info.name);
        list_.SetSubItem(row, PlayersSubItem, PlayersText(result.info));
    }
    emit RowEnded(row, result);
}

void StatusQueryService::SweptServerEnded(const QueryTarget& target, const RowQuery& result) {
    // Silence is no server, nor is the network's word that nothing listens there.
    if (result.outcome == QueryOutcome::NoAnswer || result.outcome == QueryOutcome::NoServer) {
        return;
    }
    const bool answered = result.outcome == QueryOutcome::Answered;
    // The rows listed already for the games asked there show what the server said, whichever
    // game it named: a scan lists a server on a port two games share once for each.
    std::vector<int> listedGames;
    for (const int game : target.tags) {
        const int row = ListedRow(game, target.address, target.port);
        if (row == 0) continue;
        listedGames.push_back(game);
        ListedRowEnded(row, result);
    }
    if (answered) {
        // Each server once, under its own game, when that game is ticked.
        const auto game = result.replyGame;
        if (!game || forms_.GameTick(*game) != TickState::Ticked) return;
        if (ListedRow(*game, target.address, target.port) != 0) return;
        emit RowEnded(AddSweptRow(*game, target, result), result);
        return;
    }
    // Something answered that could not be read: a server of a game asked on its own port, but
    // not one asked on a port of the LAN block only on the chance of one.
    for (const int game : target.tags) {
        if (DefaultQueryPort(game) != target.port) continue;
        if (std::find(listedGames.begin(), listedGames.end(), game) != listedGames.end()) continue;
        emit RowEnded(AddSweptRow(game, target, result), result);
    }
}

int StatusQueryService::AddSweptRow(int game, const QueryTarget& target, const RowQuery& result) {
    const bool answered = result.outcome == QueryOutcome::Answered;
    const int row =
        AddFoundRow(list_, MakeProbeTag(forms_.GameCaption(game), clock_.GetTickCount()),
                    FormatIPv4(target.address), answered ? result.info.name : UnknownCell,
                    answered ? PlayersText(result.info) : UnknownCell);
    // Where a player joins: the port asked, for a game that answers on its game port; for one
    // with a query port of its own, the game port its answer reports, if it does.
    ServerPorts ports{std::nullopt, target.port};
    if (!GameCatalogue()[static_cast<std::size_t>(game)].queryPort) {
        ports.game = target.port;
    } else if (answered) {
        ports.game = result.info.gamePort;
    }
    list_.SetPorts(row, ports);
    return row;
}

std::optional<std::uint16_t> StatusQueryService::DefaultQueryPort(int game) const {
    if (game < 0 || game > forms_.LastGameRow()) return std::nullopt;
    const auto query = QueryOfGame(game, forms_.GamePortText(game), ports_);
    if (!query) return std::nullopt;
    return query->ports.first;
}

int StatusQueryService::ListedRow(int game, std::uint32_t address, std::uint16_t port) {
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
