#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <ostream>

#include "scanner/AddressRange.h"
#include "scanner/GameTable.h"
#include "scanner/ScannerForms.h"

// Readable QString values in GoogleTest's failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qv::test {

// The controls a scan needs, held in memory. Letting events run is one pass of the real event
// loop, so probes report through the same path as in the window; `onDoEvents` lets a test act
// "inside" that step, the way a user's click or edit would arrive during a scan. The progress
// labels hold the texts the window would show.
class FakeForms : public ScannerForms {
public:
    FakeForms() {
        for (std::size_t i = 0; i < GameTable().size(); ++i) ports[i] = GameTable()[i].initialPort;
        for (std::size_t b = 0; b < boxes.size(); ++b)
            boxes[b] = InitialOctetBoxText(static_cast<OctetBox>(b));
    }

    int LastGameRow() const override { return static_cast<int>(GameTable().size()) - 1; }
    TickState GameTick(int row) const override {
        return static_cast<TickState>(ticks[static_cast<std::size_t>(row)]);
    }
    QString GameCaption(int row) const override {
        return GameTable()[static_cast<std::size_t>(row)].caption;
    }
    QString GamePortText(int row) const override { return ports[static_cast<std::size_t>(row)]; }

    QString OctetBoxText(OctetBox box) const override {
        return boxes[static_cast<std::size_t>(box)];
    }
    void SetOctetBoxText(OctetBox box, const QString& text) override {
        QString& slot = boxes[static_cast<std::size_t>(box)];
        if (slot == text) return;  // like a text box: no change, no notification
        slot = text;
        ++changes;
        if (onChange) onChange();
    }

    void ShowProgress(const ScanProgress& progress) override {
        label1 = AddressesScannedText(progress.addressesScanned);
        label10 = ConnectionsText(progress.connections);
    }

    void LetEventsRun() override {
        ++doEvents;
        if (onDoEvents) onDoEvents(doEvents);
        QCoreApplication::processEvents();
    }

    // Sets both bounds of every octet from two dotted texts, e.g. Range("127.0.3.1", "127.0.3.20").
    void Range(const QString& from, const QString& to) {
        const QStringList f = from.split('.');
        const QStringList t = to.split('.');
        for (int o = 0; o < 4; ++o) {
            SetOctetBoxText(FromBox[o], f[o]);
            SetOctetBoxText(ToBox[o], t[o]);
        }
    }

    std::array<int, GameTableRows> ticks{};
    std::array<QString, GameTableRows> ports;
    std::array<QString, 8> boxes;
    QString label1;
    QString label10;
    int changes = 0;
    long long doEvents = 0;
    std::function<void()> onChange;
    std::function<void(long long)> onDoEvents;
};

}  // namespace qv::test
