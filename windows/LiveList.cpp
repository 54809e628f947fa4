#include "windows/LiveList.h"

#include <QDateTime>
#include <QWidget>
#include <algorithm>

#include "platform/ReportList.h"
#include "query/AskedGames.h"
#include "query/ServerSummary.h"
#include "scanner/AddressRange.h"
#include "scanner/ProbeTag.h"

namespace qv {
namespace {

// What a row whose server has stopped answering shows for its players.
const QString SilentPlayers = QStringLiteral("-");

// The period the environment asks for, in seconds with decimals (a test's short one), or the
// default; anything else is ignored.
int PeriodFromEnvironment() {
    bool ok = false;
    const double seconds = qEnvironmentVariable("QUORVALINTH_LIVE_PERIOD").toDouble(&ok);
    if (!ok || seconds < 0.1 || seconds > 3600) return LiveList::DefaultPeriodMilliseconds;
    return static_cast<int>(seconds * 1000);
}

std::int64_t WallClock() {
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

LiveList::LiveList(ReportList& list, const ScannerForms& forms, const TickClock& clock,
                   StatusQueryService::SocketMaker makeSocket, QWidget& window)
    : QObject(&window),
      list_(list),
      forms_(forms),
      window_(window),
      queries_(std::make_unique<StatusQueryService>(forms, list, clock, std::move(makeSocket))),
      period_(PeriodFromEnvironment()) {
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, &LiveList::StartRound);
    connect(queries_.get(), &StatusQueryService::RowEnded, this, &LiveList::LiveRowEnded);
    connect(queries_.get(), &StatusQueryService::Finished, this, &LiveList::RoundEnded);
    // A new scan empties the list: what was known of its rows goes with them.
    connect(&list, &QAbstractItemModel::modelReset, this, [this] {
        rows_.clear();
        heard_.clear();
        rowsBeforeRound_ = 0;
    });
    sinceStart_.start();
}

LiveList::~LiveList() = default;

void LiveList::SetOn(bool on) {
    on_ = on;
    if (!on) {
        next_.stop();
        queries_->Stop();
        inRound_ = false;
        return;
    }
    held_ = false;
    if (!inRound_) StartRound();
}

void LiveList::Stop() {
    held_ = true;
    next_.stop();
    queries_->Stop();
    inRound_ = false;
}

void LiveList::Resume() {
    held_ = false;
    if (on_ && !inRound_ && !next_.isActive()) ScheduleRound();
}

std::vector<int> LiveList::KnownRows() const {
    std::vector<int> rows;
    for (const auto& [row, standing] : rows_) rows.push_back(row);
    return rows;
}

void LiveList::StartRound() {
    if (!on_ || held_ || inRound_) return;
    const std::vector<int> rows = KnownRows();
    const std::vector<AskedGame> games = TickedGames(forms_);
    roundBegan_ = sinceStart_.elapsed();
    if (rows.empty() && games.empty()) {
        // Nothing to ask yet: no socket is opened, and the next period looks again.
        ScheduleRound();
        return;
    }
    inRound_ = true;
    heard_.clear();
    rowsBeforeRound_ = list_.Count();
    queries_->AskLiveRound(rows, AddressListFromBoxes(forms_), games, QuerySettings{});
}

void LiveList::ScheduleRound() {
    const std::int64_t due = roundBegan_ + period_ - sinceStart_.elapsed();
    next_.start(static_cast<int>(std::clamp<std::int64_t>(due, 0, period_)));
}

void LiveList::RoundEnded() {
    if (!inRound_) return;
    inRound_ = false;
    const std::int64_t now = WallClock();
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (heard_.count(it->first) != 0) {
            ++it;
            continue;
        }
        const LiveEvent event = it->second.Missed(now);
        if (event == LiveEvent::Down) MarkSilent(it->first, it->second.SilentSince().value_or(now));
        // A forgotten row keeps its mark, and is asked no more.
        it = event == LiveEvent::Forgotten ? rows_.erase(it) : std::next(it);
    }
    if (on_ && !held_) ScheduleRound();
}

void LiveList::LiveRowEnded(int row, const RowQuery& result) {
    const bool first = Heard(row, result);
    if (!heard_.count(row)) return;
    list_.SetToolTipText(row, ServerSummary(result.info));
    // A server the list did not hold before this round: the user hears of it while looking at
    // something else.
    if (first && row > rowsBeforeRound_ && !window_.isActiveWindow()) {
        notice_.Show(QStringLiteral("New game server: ") + result.info.name,
                     QStringLiteral("%1 at %2, %3/%4 players")
                         .arg(ProbeTagCaption(list_.SubItem(row, TypeSubItem)),
                              list_.SubItem(row, IPSubItem))
                         .arg(result.info.players)
                         .arg(result.info.maxPlayers));
    }
}

void LiveList::RowEnded(int row, const RowQuery& result) {
    Heard(row, result);
}

bool LiveList::Heard(int row, const RowQuery& result) {
    if (result.kind != QueryKind::Info || result.outcome != QueryOutcome::Answered) return false;
    if (row < 1 || row > list_.Count()) return false;
    heard_.insert(row);
    return rows_[row].Answered() == LiveEvent::Up;
}

void LiveList::MarkSilent(int row, std::int64_t since) {
    list_.SetSubItem(row, PlayersSubItem, SilentPlayers);
    list_.SetToolTipText(
        row, QStringLiteral("No answer since ") +
                 QDateTime::fromMSecsSinceEpoch(since).toString(QStringLiteral("HH:mm:ss")));
}

}  // namespace qv
