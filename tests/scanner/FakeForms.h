#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <ostream>

#include "scanner/GameTable.h"
#include "scanner/ScannerForms.h"

// Readable QString values in GoogleTest's failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace qv::test {

// The controls a scan needs, held in memory. DoEvents runs one pass of the real event loop, so
// probes report through the same path as in the window; `onDoEvents` lets a test act "inside"
// that step, the way a user's click or edit would arrive during a scan.
class FakeForms : public ScannerForms {
public:
    FakeForms() {
        for (std::size_t i = 0; i < GameTable().size(); ++i) ports[i] = GameTable()[i].initialPort;
        boxes = {"20", "255", "255", "255", "255", "1", "255", "255"};  // Text1..Text8
    }

    int Check1UBound() const override { return static_cast<int>(GameTable().size()) - 1; }
    int Check1Value(int i) const override { return ticks[static_cast<std::size_t>(i)]; }
    QString Check1Caption(int i) const override {
        return GameTable()[static_cast<std::size_t>(i)].caption;
    }
    QString TxtPortText(int i) const override { return ports[static_cast<std::size_t>(i)]; }

    QString BoxText(OctetBox box) const override { return boxes[static_cast<std::size_t>(box)]; }
    void SetBoxText(OctetBox box, const QString& text) override {
        QString& slot = boxes[static_cast<std::size_t>(box)];
        if (slot == text) return;  // like a text box: no change, no notification
        slot = text;
        ++changes;
        if (onChange) onChange();
    }

    void SetLabel1Caption(const QString& text) override { label1 = text; }
    void SetLabel10Caption(const QString& text) override { label10 = text; }

    void DoEvents() override {
        ++doEvents;
        if (onDoEvents) onDoEvents(doEvents);
        QCoreApplication::processEvents();
    }

    // Sets both bounds of every octet from two dotted texts, e.g. Range("127.0.3.1", "127.0.3.20").
    void Range(const QString& from, const QString& to) {
        const QStringList f = from.split('.');
        const QStringList t = to.split('.');
        const OctetBox fromBox[4] = {OctetBox::Text3, OctetBox::Text4, OctetBox::Text5,
                                     OctetBox::Text6};
        const OctetBox toBox[4] = {OctetBox::Text8, OctetBox::Text7, OctetBox::Text2,
                                   OctetBox::Text1};
        for (int o = 0; o < 4; ++o) {
            SetBoxText(fromBox[o], f[o]);
            SetBoxText(toBox[o], t[o]);
        }
    }

    std::array<int, 4> ticks{0, 0, 0, 0};
    std::array<QString, 4> ports;
    std::array<QString, 8> boxes;
    QString label1;
    QString label10;
    int changes = 0;
    long long doEvents = 0;
    std::function<void()> onChange;
    std::function<void(long long)> onDoEvents;
};

}  // namespace qv::test
