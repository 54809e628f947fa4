#pragma once

#include <QString>

namespace qv {

// The eight octet boxes, by their control names. Which bound of which octet each one holds is the
// table in AddressRange.h; the numbering of the boxes does not follow the octets.
enum class OctetBox { Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8 };

// What the scanner needs of the controls of its host window: the game rows, the octet boxes, the
// two progress labels and the event loop. The main window, the headless command and the tests are
// three hosts of the same scan code.
class ScannerForms {
public:
    virtual ~ScannerForms() = default;

    // Game rows: Check1(i) and txtPort(i), i from 0 to Check1UBound().
    virtual int Check1UBound() const = 0;
    virtual int Check1Value(int i) const = 0;  // 0 unticked, 1 ticked, 2 greyed
    virtual QString Check1Caption(int i) const = 0;
    virtual QString TxtPortText(int i) const = 0;

    // Octet boxes. Setting a box's text runs its change notification before returning.
    virtual QString BoxText(OctetBox box) const = 0;
    virtual void SetBoxText(OctetBox box, const QString& text) = 0;

    // Progress labels.
    virtual void SetLabel1Caption(const QString& text) = 0;
    virtual void SetLabel10Caption(const QString& text) = 0;

    // Lets every pending event (input, socket readiness, timers, repaints) run once, then returns.
    virtual void DoEvents() = 0;
};

}  // namespace qv
