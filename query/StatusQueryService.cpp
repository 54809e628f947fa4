#include "query/StatusQueryService.h"

#include "query/FoundRows.h"
#include "query/GameCatalogue.h"
#include "query/LanReach.h"
#include "query/LanTargets.h"
#include "query/LiveTargets.h"
#include "query/SweepTargets.h"
#include "query/TargetList.h"

namespace qv {

StatusQueryService::StatusQueryService(const ScannerForms& forms, FoundServerList& list,
                                       const TickClock& clock, SocketMaker makeSocket,
                                       QObject* parent)
    : QObject(parent),
      list_(list),
      makeSocket_(std::move(makeSocket)),
      writer_(forms, list, clock) {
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
    AskRows(rows, QueryKind::Info, settings, ports);
}

void StatusQueryService::AskPlayers(const std::vector<int>& rows, const QuerySettings& settings,
                                    const QueryPortChoices& ports) {
    AskRows(rows, QueryKind::Players, settings, ports);
}

void StatusQueryService::AskRows(const std::vector<int>& rows, QueryKind kind,
                                 const QuerySettings& settings, const QueryPortChoices& ports) {
    Stop();
    writer_.Begin(ports, {});
    std::unique_ptr<TargetSource> made = ListedTargets(rows, kind);
    Start([&made](DatagramSocket&) { return std::move(made); }, settings);
}

void StatusQueryService::AskLiveRound(const std::vector<int>& rows,
                                      const std::optional<AddressList>& within,
                                      const std::vector<AskedGame>& games,
                                      const QuerySettings& settings,
                                      const QueryPortChoices& ports) {
    Stop();
    writer_.Begin(ports, games);
    std::unique_ptr<TargetList> listed = ListedTargets(rows, QueryKind::Info);
    Start(
        [&](DatagramSocket& socket) {
            return std::unique_ptr<TargetSource>(std::make_unique<LiveTargets>(
                std::move(listed), games, LanReach(socket.BroadcastSubnets(), within)));
        },
        settings);
}

std::unique_ptr<TargetList> StatusQueryService::ListedTargets(const std::vector<int>& rows,
                                                              QueryKind kind) const {
    auto targets = std::make_unique<TargetList>();
    for (const int r : rows) {
        const auto row = ReadFoundRow(list_, r);
        if (!row) continue;
        // A server found on a port of its own is asked there; the others on their game's port.
        const auto port =
            row->ports ? std::optional(row->ports->query) : writer_.DefaultQueryPort(row->game);
        if (!port) continue;
        targets->Add(row->address, *port, *GameAt(row->game).family, r, kind);
    }
    return targets;
}

void StatusQueryService::Sweep(const AddressList& targets, const std::vector<AskedGame>& games,
                               const QuerySettings& settings, const QueryPortChoices& ports) {
    Stop();
    writer_.Begin(ports, games);
    SweepTargets* made = nullptr;
    Start(
        [&](DatagramSocket& socket) {
            SweepSurroundings surroundings{socket.BroadcastSubnets(), [&socket](std::uint32_t a) {
                                               return socket.OnTheLink(a);
                                           }};
            auto sweep = std::make_unique<SweepTargets>(targets, games, std::move(surroundings));
            made = sweep.get();
            return std::unique_ptr<TargetSource>(std::move(sweep));
        },
        settings);
    sweep_ = made;
}

void StatusQueryService::FindOnLan(const std::optional<AddressList>& within,
                                   const std::vector<AskedGame>& games,
                                   const QuerySettings& settings, const QueryPortChoices& ports) {
    Stop();
    writer_.Begin(ports, games);
    Start(
        [&](DatagramSocket& socket) {
            return std::unique_ptr<TargetSource>(
                std::make_unique<LanTargets>(games, LanReach(socket.BroadcastSubnets(), within)));
        },
        settings);
}

void StatusQueryService::Start(const TargetMaker& makeTargets, const QuerySettings& settings) {
    counts_ = QueryCounts{};
    addressesDone_ = addressCount_ = 0;
    run_.socket = makeSocket_();
    run_.targets = makeTargets(*run_.socket);
    elapsed_.start();
    run_.queries = std::make_unique<QueryRun>(
        *run_.socket, *run_.targets, [this] { return elapsed_.elapsed(); }, settings);
    const std::uint64_t generation = ++generation_;
    // Every channel's notice is the service's to install: the run only reads when told to.
    auto step = [this, generation] {
        if (generation == generation_) Step();
    };
    if (makeStreams_) {
        run_.streams = makeStreams_();
        run_.streams->onReadyRead = step;
        run_.queries->UseStreams(*run_.streams);
    }
    if (makeAnnouncements_) {
        for (const ListenTarget& listen : run_.targets->Listens()) {
            run_.announcements.push_back(makeAnnouncements_(listen));
            run_.announcements.back()->onReadyRead = step;
            run_.queries->ListenOn(*run_.announcements.back());
        }
    }
    run_.queries->onFinished = [this, generation](const QueryTarget& target, QueryOutcome outcome,
                                                  const ServerInfo& info) {
        if (generation != generation_) return;
        for (const auto& [row, result] : writer_.Write(target, outcome, info)) {
            emit RowEnded(row, result);
        }
    };
    run_.socket->onReadyRead = step;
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

}  // namespace qv
