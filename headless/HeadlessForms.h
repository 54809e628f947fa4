#pragma once

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "query/GameCatalogue.h"
#include "scanner/ScannerForms.h"

namespace qv {

// The controls of the window held as plain values: a game row for every game of the catalogue, the
// eight octet boxes with their initial texts, and the progress figures. Letting events run handles
// the posted events and every probe outcome that is ready, and runs a whole pass of the event loop
// (timers and anything else) every few milliseconds: without a window, those are all the events
// there are.
class HeadlessForms : public ScannerForms {
public:
    HeadlessForms();

    int LastGameRow() const override;
    TickState GameTick(int row) const override;
    QString GameCaption(int row) const override;
    QString GamePortText(int row) const override;

    QString OctetBoxText(OctetBox box) const override;
    void SetOctetBoxText(OctetBox box, const QString& text) override;

    void ShowProgress(const ScanProgress& progress) override;

    void LetEventsRun() override;

    void Tick(int row, const QString& port);
    // Writes one row of boxes, octet 1 first: the from-boxes or the to-boxes.
    void SetFromBoxes(const std::array<int, 4>& octets);
    void SetToBoxes(const std::array<int, 4>& octets);

    // The figures of the last position the run reached.
    const ScanProgress& Progress() const { return progress_; }

    // The probes' outcomes, handled directly at every position once set.
    std::function<void()> handleProbeEvents;
    // Change notification of every octet box (Text1_Change to Text8_Change).
    std::function<void()> onBoxChange;
    // Runs after each position has shown its figures.
    std::function<void()> onProgress;

private:
    std::vector<TickState> ticks_;
    std::vector<QString> ports_;
    std::array<QString, 8> boxes_;
    ScanProgress progress_;
    QElapsedTimer sinceFullPass_;
};

}  // namespace qv
