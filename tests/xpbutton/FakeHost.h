#pragma once

#include <QRegion>
#include <QStringList>
#include <vector>

#include "platform/ImageSurface.h"
#include "platform/WindowShape.h"
#include "xpbutton/ButtonHost.h"
#include "xpbutton/VykXpButton.h"

namespace qv::test {

// A host that records what the control asks of it. Every Redraw ends by handing the window its
// shape, so "paint" entries in the log count repaints.
class FakeHost : public ButtonHost {
public:
    int width = 75;
    int height = 23;
    bool cursorOver = false;
    bool cursorReadable = true;
    FontObject ambientFont{QStringLiteral("MS Sans Serif"), 8.25, 400, false, false, false, 0};
    OleColor ambientForeColor = SystemColor(ColorButtonText);
    QString name = QStringLiteral("VykXpButton1");

    QStringList log;
    std::vector<ButtonEvent> events;
    std::vector<EventArgs> eventArgs;
    bool timerOn = false;
    bool enabledState = true;
    QString accessKeys;
    QRegion shape;
    int shapesGiven = 0;
    // The control's persistent image: a button under test is made with (host, host.surface).
    ImageSurface surface;

    FontObject AmbientFont() const override { return ambientFont; }
    OleColor AmbientForeColor() const override { return ambientForeColor; }
    QString ExtenderName() const override { return name; }
    void PropertyChanged(const QString& key) override { log << QStringLiteral("changed:") + key; }
    void RaiseEvent(ButtonEvent event, EventArgs& args) override {
        events.push_back(event);
        eventArgs.push_back(args);
        log << QStringLiteral("event:%1").arg(static_cast<int>(event));
    }
    void SetEnabledState(bool enabled) override {
        enabledState = enabled;
        log << QStringLiteral("enabled:%1").arg(enabled ? 1 : 0);
    }
    void SetAccessKeys(const QString& keys) override {
        accessKeys = keys;
        log << QStringLiteral("keys:") + keys;
    }
    const void* WindowHandle() const override { return this; }
    Rect GetClientRect() const override { return Rect{0, 0, width, height}; }
    bool GetCursorPos(QPoint& position) const override {
        position = cursorOver ? QPoint(10, 10) : QPoint(500, 500);
        return cursorReadable;
    }
    const void* WindowFromPoint(const QPoint& position) const override {
        return position == QPoint(10, 10) ? this : nullptr;
    }
    void SetCapture() override { log << QStringLiteral("capture"); }
    void Refresh() override { log << QStringLiteral("refresh"); }
    void SetHoverTimerEnabled(bool on) override {
        timerOn = on;
        log << QStringLiteral("timer:%1").arg(on ? 1 : 0);
    }
    void SendKeys(const QString& keys) override { log << QStringLiteral("sendkeys:") + keys; }
    void SetWindowRgn(const Region& region, bool) override {
        shape = ToQRegion(region);
        ++shapesGiven;
        log << QStringLiteral("paint");
    }

    void Clear() {
        log.clear();
        events.clear();
        eventArgs.clear();
    }
};

// The five looks, told apart by one pixel of the second-lowest row at 75 x 23 or wider.
enum class Look { Normal, Hovered, Focused, Pressed, Disabled, Unknown };

// The image a button under test paints into: always the ImageSurface of its host.
inline const ImageSurface& SurfaceOf(const VykXpButton& button) {
    return static_cast<const ImageSurface&>(button.UserControl());
}

inline Look LookOf(const VykXpButton& button) {
    const ImageSurface& s = SurfaceOf(button);
    const OleColor probe = s.PixelAt(s.ScaleWidth() / 2, s.ScaleHeight() - 2);
    if (probe == Rgb(214, 208, 197)) return Look::Normal;
    if (probe == Rgb(229, 151, 0)) return Look::Hovered;
    if (probe == Rgb(97, 125, 229)) return Look::Focused;
    if (probe == Rgb(242, 241, 238)) return Look::Pressed;
    if (probe == Rgb(245, 244, 234)) return Look::Disabled;
    return Look::Unknown;
}

}  // namespace qv::test
