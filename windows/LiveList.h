#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <set>

#include "query/MissedRounds.h"
#include "query/StatusQueryService.h"
#include "windows/DesktopNotification.h"

class QWidget;

namespace qv {

class ReportList;

// "Keep the list current": while it is on, every few seconds the servers of the rows that have
// answered are asked again, and the ticked games' queries are broadcast once more in the subnets
// the range reaches. Name, Players and the tooltip follow the answers; a server that answers for
// the first time becomes a new row at the end; a row whose server misses three rounds in a row
// shows a dash for its players and says since when in its tooltip, until it answers again. Rows
// never move, go or change their selection, and rows that never answered (found by the TCP scan
// alone) are left as they are. A new server brings a desktop notice while the window is not the
// active one.
//
// One round at a time, on a service of its own: the next starts a period after the last began,
// or as soon as it ends when it took longer. Rounds begin when the list has answered rows or a
// game is ticked, so that a window with nothing to ask sends nothing.
class LiveList : public QObject {
    Q_OBJECT
public:
    // The period when QUORVALINTH_LIVE_PERIOD (seconds, for tests) does not give another.
    static constexpr int DefaultPeriodMilliseconds = 5000;

    LiveList(ReportList& list, const ScannerForms& forms, const TickClock& clock,
             StatusQueryService::SocketMaker makeSocket, QWidget& window);
    ~LiveList() override;

    // Turns the rounds on (the first at once) or off (the round that runs ends now).
    void SetOn(bool on);
    bool On() const { return on_; }
    // Cancel, a new scan run, closing the window: the round that runs ends now, unjudged, and no
    // other starts until Resume.
    void Stop();
    // A scan run or an ask from the list menu has started or ended: the rounds go on, if on.
    void Resume();
    // What another run's query of a row came to (the list menu's asks): an answer counts here as
    // a round's does.
    void RowEnded(int row, const RowQuery& result);

    StatusQueryService& Queries() { return *queries_; }
    int PeriodMilliseconds() const { return period_; }
    // Rows whose server has answered and is not forgotten: those a round asks.
    std::vector<int> KnownRows() const;

private:
    void StartRound();
    void RoundEnded();
    void LiveRowEnded(int row, const RowQuery& result);
    // Where the server of `row` stands after this outcome of its query; true for its first answer.
    bool Heard(int row, const RowQuery& result);
    void MarkSilent(int row, std::int64_t since);
    void ScheduleRound();

    ReportList& list_;
    const ScannerForms& forms_;
    QWidget& window_;
    std::unique_ptr<StatusQueryService> queries_;
    DesktopNotification notice_;
    QTimer next_;
    QElapsedTimer sinceStart_;
    int period_;
    bool on_ = false;
    bool held_ = false;
    // The round that runs: when it began, the rows listed before it, and the rows heard in it.
    bool inRound_ = false;
    std::int64_t roundBegan_ = 0;
    int rowsBeforeRound_ = 0;
    std::set<int> heard_;
    // By row: where its server stands.
    std::map<int, MissedRounds> rows_;
};

}  // namespace qv
