#include "headless/HeadlessForms.h"

#include <QCoreApplication>

#include "scanner/AddressRange.h"
#include "scanner/GameTable.h"

namespace qv {

HeadlessForms::HeadlessForms() {
    for (std::size_t i = 0; i < GameTable().size(); ++i) ports_[i] = GameTable()[i].initialPort;
    // The window's initial texts, Text1 to Text8: octets 1 to 3 at 255 until the suggestion
    // replaces them, octet 4 from 1 to 20.
    boxes_ = {QStringLiteral("20"),  QStringLiteral("255"), QStringLiteral("255"),
              QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("1"),
              QStringLiteral("255"), QStringLiteral("255")};
}

int HeadlessForms::Check1UBound() const {
    return static_cast<int>(GameTable().size()) - 1;
}

int HeadlessForms::Check1Value(int i) const {
    return ticks_[static_cast<std::size_t>(i)];
}

QString HeadlessForms::Check1Caption(int i) const {
    return GameTable()[static_cast<std::size_t>(i)].caption;
}

QString HeadlessForms::TxtPortText(int i) const {
    return ports_[static_cast<std::size_t>(i)];
}

QString HeadlessForms::BoxText(OctetBox box) const {
    return boxes_[static_cast<std::size_t>(box)];
}

void HeadlessForms::SetBoxText(OctetBox box, const QString& text) {
    QString& slot = boxes_[static_cast<std::size_t>(box)];
    // A text box raises its change notification only when its text really changes.
    if (slot == text) return;
    slot = text;
    if (onBoxChange) onBoxChange();
}

void HeadlessForms::SetLabel1Caption(const QString& text) {
    label1_ = text;
}

void HeadlessForms::SetLabel10Caption(const QString& text) {
    label10_ = text;
    // Label10 is the second of the two texts each position writes.
    if (onLabelsSet) onLabelsSet();
}

void HeadlessForms::DoEvents() {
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
    ticks_[static_cast<std::size_t>(row)] = 1;
    ports_[static_cast<std::size_t>(row)] = port;
}

void HeadlessForms::SetFromBoxes(const std::array<int, 4>& octets) {
    for (int o = 0; o < 4; ++o) SetBoxText(FromBox[o], QString::number(octets[o]));
}

void HeadlessForms::SetToBoxes(const std::array<int, 4>& octets) {
    for (int o = 0; o < 4; ++o) SetBoxText(ToBox[o], QString::number(octets[o]));
}

std::int64_t HeadlessForms::LeadingNumber(const QString& caption) {
    return caption.section(QLatin1Char(' '), 0, 0).toLongLong();
}

}  // namespace qv
