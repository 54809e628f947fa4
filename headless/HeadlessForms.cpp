#include "headless/HeadlessForms.h"

#include <QCoreApplication>

#include "query/GameCatalogue.h"
#include "scanner/AddressRange.h"

namespace qv {

HeadlessForms::HeadlessForms() : ticks_(GameCatalogue().size(), TickState::Unticked) {
    for (const GameFacts& game : GameCatalogue()) ports_.push_back(game.initialPort);
    for (std::size_t b = 0; b < boxes_.size(); ++b)
        boxes_[b] = InitialOctetBoxText(static_cast<OctetBox>(b));
}

int HeadlessForms::LastGameRow() const {
    return static_cast<int>(GameCatalogue().size()) - 1;
}

TickState HeadlessForms::GameTick(int row) const {
    return ticks_[static_cast<std::size_t>(row)];
}

QString HeadlessForms::GameCaption(int row) const {
    return GameCatalogue()[static_cast<std::size_t>(row)].caption;
}

QString HeadlessForms::GamePortText(int row) const {
    return ports_[static_cast<std::size_t>(row)];
}

QString HeadlessForms::OctetBoxText(OctetBox box) const {
    return boxes_[static_cast<std::size_t>(box)];
}

void HeadlessForms::SetOctetBoxText(OctetBox box, const QString& text) {
    QString& slot = boxes_[static_cast<std::size_t>(box)];
    // A text box raises its change notification only when its text really changes.
    if (slot == text) return;
    slot = text;
    if (onBoxChange) onBoxChange();
}

void HeadlessForms::ShowProgress(const ScanProgress& progress) {
    progress_ = progress;
    if (onProgress) onProgress();
}

void HeadlessForms::LetEventsRun() {
    // A whole pass costs a poll of every source on top of the probes' own readiness check; with
    // no window there is no input to wait for, so it runs only every few milliseconds.
    constexpr int FullPassMilliseconds = 5;
    if (!handleProbeEvents || !sinceFullPass_.isValid() ||
        sinceFullPass_.elapsed() >= FullPassMilliseconds) {
        QCoreApplication::processEvents();
        sinceFullPass_.start();
        return;
    }
    QCoreApplication::sendPostedEvents();
    handleProbeEvents();
}

void HeadlessForms::Tick(int row, const QString& port) {
    ticks_[static_cast<std::size_t>(row)] = TickState::Ticked;
    ports_[static_cast<std::size_t>(row)] = port;
}

void HeadlessForms::SetFromBoxes(const std::array<int, 4>& octets) {
    for (int o = 0; o < 4; ++o) SetOctetBoxText(FromBox[o], QString::number(octets[o]));
}

void HeadlessForms::SetToBoxes(const std::array<int, 4>& octets) {
    for (int o = 0; o < 4; ++o) SetOctetBoxText(ToBox[o], QString::number(octets[o]));
}

}  // namespace qv
