#pragma once

#include <QElapsedTimer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "scanner/ScannerForms.h"

namespace qv {

// The controls of the window held as plain values: the four game rows, the eight octet boxes with
// their initial texts, and the two progress labels. Letting events run handles the posted events
// and every probe outcome that is ready, and runs a whole pass of the event loop (timers and
// anything else) every few milliseconds: without a window, those are all the events there are.
class HeadlessForms : public ScannerForms {
public:
    HeadlessForms();

    int Check1UBound() const override;
    int Check1Value(int i) const override;
    QString Check1Caption(int i) const override;
    QString TxtPortText(int i) const override;

    QString BoxText(OctetBox box) const override;
    void SetBoxText(OctetBox box, const QString& text) override;

    void SetLabel1Caption(const QString& text) override;
    void SetLabel10Caption(const QString& text) override;

    void DoEvents() override;

    void Tick(int row, const QString& port);
    // Writes one row of boxes, octet 1 first: the from-boxes or the to-boxes.
    void SetFromBoxes(const std::array<int, 4>& octets);
    void SetToBoxes(const std::array<int, 4>& octets);

    const QString& Label1Caption() const { return label1_; }
    const QString& Label10Caption() const { return label10_; }
    // The numbers at the head of the two labels: positions scanned and probes started so far.
    std::int64_t AddressesScanned() const { return LeadingNumber(label1_); }
    std::int64_t ProbesStarted() const { return LeadingNumber(label10_); }

    // The probes' outcomes, handled directly at every position once set.
    std::function<void()> handleProbeEvents;
    // Change notification of every octet box (Text1_Change to Text8_Change).
    std::function<void()> onBoxChange;
    // Runs after each position has set both labels.
    std::function<void()> onLabelsSet;

private:
    static std::int64_t LeadingNumber(const QString& caption);

    std::array<int, 4> ticks_{};
    std::array<QString, 4> ports_;
    std::array<QString, 8> boxes_;
    QString label1_;
    QString label10_;
    QElapsedTimer sinceFullPass_;
};

}  // namespace qv
