#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "query/AnnouncementSocket.h"
#include "query/AskedGames.h"
#include "query/DatagramSocket.h"
#include "query/FoundRowWriter.h"
#include "query/QueryRun.h"
#include "query/ServerInfo.h"
#include "query/StreamTransport.h"
#include "scanner/AddressList.h"
#include "scanner/FoundServerList.h"
#include "scanner/ScannerForms.h"
#include "scanner/TickClock.h"

namespace qv {

class SweepTargets;
class TargetList;
class TargetSource;

// The games' status queries for any host of the scanner: the window and the headless command run
// the same service. It asks the servers of the found-server list, or sweeps a target list with
// the queries of the games asked, and writes what the servers say into the list (FoundRowWriter).
//
// It runs on the event loop and never blocks: the socket's notice reads the replies, a timer
// sends what the pace allows and ends what has timed out. Each server's end is reported with
// RowEnded as it happens, and the end of the whole run with Finished; a host that needs the whole
// answer first waits for Finished in an event loop of its own.
class StatusQueryService : public QObject {
    Q_OBJECT
public:
    // Gives a fresh socket for each run, so that replies to an earlier run never reach a later.
    using SocketMaker = std::function<std::unique_ptr<DatagramSocket>()>;
    // Gives the connections of a run's stream families' asks; the announcements of a run's listen,
    // heard in the subnets given.
    using StreamMaker = std::function<std::unique_ptr<StreamTransport>()>;
    using AnnouncementMaker =
        std::function<std::unique_ptr<AnnouncementSocket>(const ListenTarget& listen)>;

    StatusQueryService(const ScannerForms& forms, FoundServerList& list, const TickClock& clock,
                       SocketMaker makeSocket, QObject* parent = nullptr);
    ~StatusQueryService() override;

    // Where the runs' stream families' connections and announcements come from. Without them a
    // stream family's ask is never sent, and nothing is heard of servers that announce themselves.
    void UseStreams(StreamMaker makeStreams) { makeStreams_ = std::move(makeStreams); }
    void UseAnnouncements(AnnouncementMaker makeAnnouncements) {
        makeAnnouncements_ = std::move(makeAnnouncements);
    }

    // Asks the server of every row listed now with its game's query, on the port its game's port
    // box holds (or the one chosen). An answer fills the row's Name and Players; a row without one
    // keeps what it shows. Stops a run still going first.
    void AskListedRows(const QuerySettings& settings, const QueryPortChoices& ports = {});
    // Asks every address of `targets` with the query of each game of `games`: first by broadcast
    // in the attached subnets the targets reach, then each address that did not answer it (see
    // SweepTargets). A server is listed under the game its answer names, once: its answer fills
    // the rows listed for it, or it becomes a new row (its game and the moment it answered in
    // Type, its address in IP, the ports it answered on kept with the row). Silence adds nothing.
    // Stops a run still going first.
    void Sweep(const AddressList& targets, const std::vector<AskedGame>& games,
               const QuerySettings& settings, const QueryPortChoices& ports = {});
    // The games' own LAN search: the queries of `games` by broadcast alone, in the subnets the
    // LAN reaches (see LanReach: every attached subnet but loopback, or those `within` reaches);
    // answers are listed as a sweep's are. No address is asked one by one.
    void FindOnLan(const std::optional<AddressList>& within, const std::vector<AskedGame>& games,
                   const QuerySettings& settings, const QueryPortChoices& ports = {});
    // One round of a list kept current: the servers of `rows` asked again, as AskListedRows asks
    // them, and the queries of `games` broadcast once more in the subnets the LAN reaches (see
    // LanReach: those `within` reaches); a server that answers the broadcast and is not listed
    // yet becomes a new row, as in a sweep. Stops a run still going first.
    void AskLiveRound(const std::vector<int>& rows, const std::optional<AddressList>& within,
                      const std::vector<AskedGame>& games, const QuerySettings& settings,
                      const QueryPortChoices& ports = {});
    // Asks the servers of the given rows who is playing on them; each row's RowEnded carries the
    // list in its `info.playerList`. The rows' cells are left as they are. Stops a run still going
    // first.
    void AskPlayers(const std::vector<int>& rows, const QuerySettings& settings,
                    const QueryPortChoices& ports = {});
    // Ends the run at once: nothing more is sent, read or written, and Finished is not raised.
    void Stop();
    bool Running() const { return run_.queries != nullptr; }

    // What the datagrams of the current run, or of the last one, came to.
    const QueryCounts& Counts() const;
    // Asks of the current run started and not yet ended.
    std::int64_t InFlight() const { return run_.queries ? run_.queries->InFlight() : 0; }
    // How far a sweep has come: the addresses whose queries have all left, of all of them.
    std::int64_t AddressesDone() const;
    std::int64_t AddressCount() const;

signals:
    // A server's query ended; `row` is the row it concerns (a new one for a server a sweep added).
    // Raised once for each row a server stands for.
    void RowEnded(int row, const qv::RowQuery& result);
    // Every query of the run has ended.
    void Finished();

private:
    // Makes a run's targets once its socket is there: a sweep asks it about the way to them.
    using TargetMaker = std::function<std::unique_ptr<TargetSource>(DatagramSocket&)>;

    void Start(const TargetMaker& makeTargets, const QuerySettings& settings);
    // Asks the servers of `rows` for `kind`, each on its own port or its game's.
    void AskRows(const std::vector<int>& rows, QueryKind kind, const QuerySettings& settings,
                 const QueryPortChoices& ports);
    // The asks of `rows` for `kind`, once the writer has begun the run: a server found on a port
    // of its own is asked there, the others on their game's port.
    std::unique_ptr<TargetList> ListedTargets(const std::vector<int>& rows, QueryKind kind) const;
    // Reads the replies waiting, sends what the pace allows, ends what has timed out, and sets the
    // timer for the next step.
    void Step();
    // Keeps the run's figures and puts the run aside, to be destroyed from the event loop once no
    // call into it is on the stack.
    void Retire();
    void ReleaseRetired();

    FoundServerList& list_;
    SocketMaker makeSocket_;
    StreamMaker makeStreams_;
    AnnouncementMaker makeAnnouncements_;
    FoundRowWriter writer_;

    // The run goes first and the channels it reads last, so that it closes what it has open.
    struct Run {
        std::unique_ptr<DatagramSocket> socket;
        std::unique_ptr<StreamTransport> streams;
        std::vector<std::unique_ptr<AnnouncementSocket>> announcements;
        std::unique_ptr<TargetSource> targets;
        std::unique_ptr<QueryRun> queries;
    };
    Run run_;
    std::vector<Run> retired_;
    SweepTargets* sweep_ = nullptr;  // run_.targets while sweeping
    // Numbers the runs, so that a call from a run put aside is told from one of the current run.
    std::uint64_t generation_ = 0;
    int stepDepth_ = 0;
    QTimer timer_;
    QElapsedTimer elapsed_;

    // The figures of the last run once it has ended.
    QueryCounts counts_;
    std::int64_t addressesDone_ = 0;
    std::int64_t addressCount_ = 0;
};

}  // namespace qv
