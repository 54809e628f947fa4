#pragma once

#include <QString>

#include "scanner/AddressList.h"
#include "scanner/ProbeSocketSet.h"

namespace qv {

// The eight octet boxes, by their control names. Which bound of which octet each one holds is the
// table in AddressRange.h; the numbering of the boxes does not follow the octets.
enum class OctetBox { Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8 };

// The three values of a game row's check box. Only Ticked selects the game.
enum class TickState { Unticked = 0, Ticked = 1, Greyed = 2 };

// How far a scan run has come, as the two progress labels show it.
struct ScanProgress {
    Position addressesScanned = 0;  // positions of the target list done so far
    ProbeIndex connections = 0;     // the probe set's highest index: probes started
};

// The texts of the two progress labels, "37 IP-adresses scanned" and "880 connections".
QString AddressesScannedText(Position addressesScanned);
QString ConnectionsText(ProbeIndex connections);

// What the scanner needs of the controls of its host window: the game rows (Check1 and txtPort),
// the octet boxes, the progress labels and the event loop. The main window, the headless command
// and the tests are three hosts of the same scan code.
class ScannerForms {
public:
    virtual ~ScannerForms() = default;

    // Game rows, from 0 to LastGameRow().
    virtual int LastGameRow() const = 0;
    virtual TickState GameTick(int row) const = 0;
    virtual QString GameCaption(int row) const = 0;
    virtual QString GamePortText(int row) const = 0;

    // Octet boxes. Setting a box's text runs its change notification before returning, when the
    // text changes.
    virtual QString OctetBoxText(OctetBox box) const = 0;
    virtual void SetOctetBoxText(OctetBox box, const QString& text) = 0;

    // Called at every position of a run: the host shows the figures in its progress labels.
    virtual void ShowProgress(const ScanProgress& progress) = 0;

    // Lets every pending event (input, socket readiness, timers, repaints) run once, then returns.
    virtual void LetEventsRun() = 0;
};

}  // namespace qv
