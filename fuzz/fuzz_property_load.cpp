// The persisted property set of the button: a stored set with any keys (the five in any case, and
// others) holding values of any type is loaded, saved and loaded again. Loading must never stop,
// must leave the control in a state it can be in (True is -1, the access key follows the caption),
// and a saved set must load back to the same state, except the hover colour, which comes back as
// the caption colour when it equals the container's colour and so was left out.
#include <fuzzer/FuzzedDataProvider.h>

#include <QGuiApplication>
#include <QVariant>
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/ImageSurface.h"
#include "xpbutton/ButtonHost.h"
#include "xpbutton/PropertyBag.h"
#include "xpbutton/VykXpButton.h"

namespace {

using qv::fuzz::Require;

// A container that answers with fixed defaults and remembers what the control set on it.
class Host : public qv::ButtonHost {
public:
    qv::FontObject AmbientFont() const override { return ambientFont; }
    qv::OleColor AmbientForeColor() const override { return ambientForeColor; }
    QString ExtenderName() const override { return QStringLiteral("VykXpButton1"); }
    void PropertyChanged(const QString&) override { ++changes; }
    void RaiseEvent(qv::ButtonEvent, qv::EventArgs&) override {}
    void SetEnabledState(bool on) override { enabled = on; }
    void SetAccessKeys(const QString& k) override { keys = k; }
    const void* WindowHandle() const override { return this; }
    qv::Rect GetClientRect() const override { return qv::Rect{0, 0, 75, 23}; }
    bool GetCursorPos(QPoint&) const override { return false; }
    const void* WindowFromPoint(const QPoint&) const override { return nullptr; }
    void SetCapture() override {}
    void Refresh() override {}
    void SetHoverTimerEnabled(bool) override {}
    void SendKeys(const QString&) override {}
    void SetWindowRgn(const qv::Region&, bool) override { ++paints; }

    qv::FontObject ambientFont{QStringLiteral("MS Sans Serif"), 8.25, 400, false, false, false, 0};
    qv::OleColor ambientForeColor = 0x80000012u;
    bool enabled = true;
    QString keys = QStringLiteral("?");
    int changes = 0;
    int paints = 0;
};

QString Key(FuzzedDataProvider& in) {
    static const char* const known[] = {"Enabled",   "enabled",   "FONT",      "Caption",
                                        "caption",   "ForeColor", "forecolor", "ForeHover",
                                        "FOREHOVER", "_ExtentX",  "_ExtentY"};
    if (in.ConsumeBool()) return QString::fromLatin1(known[in.ConsumeIntegralInRange<int>(0, 10)]);
    return QString::fromUtf8(in.ConsumeRandomLengthString(12).c_str());
}

QVariant Value(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 8)) {
        case 0:
            return QVariant(in.ConsumeBool());
        case 1:
            return QVariant(in.ConsumeIntegral<int>());
        case 2:
            return QVariant(in.ConsumeIntegral<qlonglong>());
        case 3:
            return QVariant::fromValue(in.ConsumeIntegral<quint32>());
        case 4:
            return QVariant(in.ConsumeFloatingPoint<double>());
        case 5:
            return QVariant(QString::fromUtf8(in.ConsumeRandomLengthString(40).c_str()));
        case 6:
            return QVariant(QByteArray::fromStdString(in.ConsumeRandomLengthString(16)));
        case 7: {
            qv::FontObject f;
            f.Name = QString::fromUtf8(in.ConsumeRandomLengthString(20).c_str());
            f.Size = in.ConsumeIntegralInRange<int>(-40, 400) / 4.0;
            f.Weight = in.ConsumeIntegralInRange<int>(-100, 1200);
            f.Italic = in.ConsumeBool();
            f.Underline = in.ConsumeBool();
            f.Strikethrough = in.ConsumeBool();
            f.Charset = in.ConsumeIntegral<std::uint8_t>();
            return QVariant::fromValue(f);
        }
        default:
            return QVariant();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Fonts and images want a GUI application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    qv::PropertyBag stored;
    const int entries = in.ConsumeIntegralInRange(0, 12);
    for (int e = 0; e < entries; ++e) stored.Write(Key(in), Value(in));

    Host host;
    qv::ImageSurface surface;
    qv::VykXpButton button(host, surface);
    button.UserControl_ReadProperties(stored);
    Require(button.EnabledFlag == qv::VbTrue || button.EnabledFlag == qv::VbFalse);
    Require(host.enabled == (button.EnabledFlag != 0));
    Require(host.keys == qv::VykXpButton::AccessKeysOf(button.CaptionText));
    // Loading neither repaints nor marks keys as changed.
    Require(host.changes == 0 && host.paints == 0);

    qv::PropertyBag saved;
    button.UserControl_WriteProperties(saved);
    Host again;
    qv::ImageSurface againSurface;
    qv::VykXpButton copy(again, againSurface);
    copy.UserControl_ReadProperties(saved);
    Require(copy.EnabledFlag == button.EnabledFlag);
    Require(copy.CaptionText == button.CaptionText);
    Require(copy.Font() == button.Font());
    Require(copy.ForeColor() == button.ForeColor());
    const qv::OleColor hover =
        button.ForeHover() == host.ambientForeColor ? button.ForeColor() : button.ForeHover();
    Require(copy.ForeHover() == hover);
    Require(again.keys == host.keys);
    return 0;
}
