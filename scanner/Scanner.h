#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "scanner/AddressList.h"
#include "scanner/FoundServerList.h"
#include "scanner/ProbeSocketSet.h"
#include "scanner/ScannerForms.h"
#include "scanner/TickClock.h"

namespace qv {

// The scanner state that the main window owns, and the handlers that act on it: the target list
// and the default range, the scan run with its sweep and cancel, the found-server list and quick
// refresh. Every host (the main window, the headless command, the tests) wires its controls to
// these handlers; the scan loop exists only here.
class Scanner {
public:
    // How long a probe may wait for its answer before a sweep destroys it.
    static constexpr std::int32_t DefaultProbeTimeoutSeconds = 5;
    // The longest time-out a host may set: a day. Far beyond any LAN's answer time, and its
    // milliseconds fit the 32-bit tick arithmetic of the sweep.
    static constexpr std::int32_t MaxProbeTimeoutSeconds = 86400;

    Scanner(ScannerForms& forms, ProbeSocketSet& probes, FoundServerList& foundServers,
            const TickClock& clock);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The scanner's part of the main window's load step: a range around the local address in the
    // boxes, the target list built from them, and the probe time-out.
    void Load();

    // Change notification of every octet box (Text1_Change to Text8_Change).
    void BuildAddressList();
    // Writes a range around the local address into the boxes of octets 1 to 3.
    void SuggestRangeFromLocalAddress();

    // Click of VykXpButton1 ("Refresh"): a whole scan run. Returns when the run has ended, or at
    // once when a run is already in progress.
    void Refresh();
    // Click of VykXpButton2 ("Quick refresh"): a run over the addresses already in the list.
    void QuickRefresh();
    // The targets of a quick refresh: the IP of every listed row, in the list's order.
    AddressList ListedAddresses() const;
    // Click of VykXpButton3 ("Cancel").
    void Cancel() { CancelRequested = true; }

    // Connect event of the probe set: lists the accepted probe and closes it.
    void Winsock1_Connect(ProbeIndex p);

    void UnloadAllProbes();
    void SweepTimedOutProbes();

    // After a run, for a host that needs the whole answer before it goes on (the headless command,
    // benchmarks, tests): lets events run and sweeps until no attempt is in flight, so every
    // attempt has been accepted or has timed out. `afterStep` runs after each step.
    void WaitForOutstandingProbes(const std::function<void()>& afterStep = nullptr);

    // State owned by the main window.
    AddressList addressList;
    bool ScanBusy = false;
    bool CancelRequested = false;
    ProbeIndex SweepFrom = 0;
    std::int32_t ProbeTimeoutSeconds = DefaultProbeTimeoutSeconds;

private:
    // Waits, letting events run and sweeping, until one more attempt fits under the descriptor
    // cap. Gives false when Cancel arrived meanwhile.
    bool WaitForRoomForProbe();
    // Launches one probe for game row `game` to `target`, the entry of the current position.
    void LaunchProbe(const QString& target, int game);

    ScannerForms& forms_;
    ProbeSocketSet& probes_;
    FoundServerList& foundServers_;
    const TickClock& clock_;
    std::uint64_t rebuilds_ = 0;
    // Counts the event steps taken while waiting for room, so a position knows whether its entry
    // may have changed since it was read.
    std::uint64_t waitSteps_ = 0;
    // The last tag written: probes launched in the same millisecond for the same game share it,
    // which spares a text per probe at tens of thousands of probes a second.
    QString lastTag_;
    QString lastTagCaption_;
    std::int32_t lastTagTick_ = 0;
};

// The window of eleven values for octet 3 around the local third octet v: 0 to 10 up to v = 5,
// 245 to 255 from v = 250, otherwise v - 5 to v + 5.
std::pair<int, int> SuggestedThirdOctetWindow(std::int64_t v);

}  // namespace qv
