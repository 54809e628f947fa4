#include "query/StatusQueryService.h"

#include "query/SweepTargets.h"
#include "query/TargetList.h"
#include "scanner/IPv4Text.h"
#include "scanner/ProbeTag.h"

namespace qv {
namespace {

QString PlayersText(const ServerInfo& info) {
    return QString::number(info.players) + QLatin1Char('/') + QString::number(info.maxPlayers);
}

std::uint64_t GameAddressKey(int game, std::uint32_t address) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(game)) << 32) | address;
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
    auto targets = std::make_unique<TargetList>();
    for (int r = 1; r <= list_.Count(); ++r) {
        const auto row = ReadFoundRow(list_, r);
        if (!row) continue;
        const auto query = QueryOfGame(row->game, forms_.GamePortText(row->game), ports);
        if (!query) continue;
        targets->Add(row->address, query->port, query->protocol, r);
    }
    Start(Mode::ListedRows, std::move(targets), settings);
}

void StatusQueryService::Sweep(const AddressList& targets, const QuerySettings& settings,
                               const QueryPortChoices& ports) {
    std::vector<SweepTargets::Game> games;
    for (int g = 0; g <= forms_.LastGameRow(); ++g) {
        if (forms_.GameTick(g) != TickState::Ticked) continue;
        if (const auto query = QueryOfGame(g, forms_.GamePortText(g), ports)) {
            games.push_back({g, query->port, query->protocol});
        }
    }
    auto sweep = std::make_unique<SweepTargets>(targets, games);
    SweepTargets* const sweep_targets = sweep.get();
    listed_.clear();
    rowsRead_ = 0;
    Start(Mode::Sweep, std::move(sweep), settings);
    sweep_ = sweep_targets;
}

void StatusQueryService::Start(Mode mode, std::unique_ptr<TargetSource> targets,
                               const QuerySettings& settings) {
    Stop();
    mode_ = mode;
    counts_ = QueryCounts{};
    addressesDone_ = addressCount_ = 0;
    run_.socket = makeSocket_();
    run_.targets = std::move(targets);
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
    const RowQuery result{outcome, info, target.port};
    for (const int tag : target.tags) {
        if (mode_ == Mode::ListedRows) {
            ListedRowEnded(tag, result);
        } else {
            SweptServerEnded(tag, target.address, result);
        }
    }
}

void StatusQueryService::ListedRowEnded(int row, const RowQuery& result) {
    if (row > list_.Count()) return;
    if (result.outcome == QueryOutcome::Answered) {
        list_.SetText(row, result.info.name);
        list_.SetSubItem(row, PlayersSubItem, PlayersText(result.info));
    }
    emit RowEnded(row, result);
}

void StatusQueryService::SweptServerEnded(int game, std::uint32_t address, const RowQuery& result) {
    // Silence is no server, nor is the network's word that nothing listens there; a bad answer
    // still came from the very address and port asked.
    if (result.outcome == QueryOutcome::NoAnswer || result.outcome == QueryOutcome::NoServer) {
        return;
    }
    const bool answered = result.outcome == QueryOutcome::Answered;
    int row = ListedRow(game, address);
    if (row == 0) {
        row = AddFoundRow(list_, MakeProbeTag(forms_.GameCaption(game), clock_.GetTickCount()),
                          FormatIPv4(address), answered ? result.info.name : UnknownCell,
                          answered ? PlayersText(result.info) : UnknownCell);
    } else if (answered) {
        list_.SetText(row, result.info.name);
        list_.SetSubItem(row, PlayersSubItem, PlayersText(result.info));
    }
    emit RowEnded(row, result);
}

int StatusQueryService::ListedRow(int game, std::uint32_t address) {
    // The list only grows, or is emptied by a new scan: a shorter list is read again from the top.
    if (list_.Count() < rowsRead_) {
        listed_.clear();
        rowsRead_ = 0;
    }
    while (rowsRead_ < list_.Count()) {
        ++rowsRead_;
        if (const auto row = ReadFoundRow(list_, rowsRead_)) {
            listed_.emplace(GameAddressKey(row->game, row->address), rowsRead_);
        }
    }
    const auto it = listed_.find(GameAddressKey(game, address));
    return it == listed_.end() ? 0 : it->second;
}

}  // namespace qv
