#pragma once

#include <QRegion>

#include "platform/ImageSurface.h"
#include "platform/WindowShape.h"
#include "xpbutton/ButtonHost.h"

namespace qv {

// A window-less host: a fixed client size and a cursor that is either over the button or not.
class GalleryHost : public ButtonHost {
public:
    GalleryHost(int width, int height, const QString& name)
        : width_(width), height_(height), name_(name) {}

    bool cursorOver = false;

    FontObject AmbientFont() const override {
        FontObject font;
        font.Name = QStringLiteral("MS Sans Serif");
        return font;
    }
    OleColor AmbientForeColor() const override { return SystemColor(ColorButtonText); }
    QString ExtenderName() const override { return name_; }
    void PropertyChanged(const QString&) override {}
    void RaiseEvent(ButtonEvent, EventArgs&) override {}
    void SetEnabledState(bool) override {}
    void SetAccessKeys(const QString&) override {}
    const void* WindowHandle() const override { return this; }
    Rect GetClientRect() const override { return Rect{0, 0, width_, height_}; }
    bool GetCursorPos(QPoint& position) const override {
        position = QPoint(0, 0);
        return true;
    }
    const void* WindowFromPoint(const QPoint&) const override {
        return cursorOver ? this : nullptr;
    }
    void SetCapture() override {}
    void Refresh() override {}
    void SetHoverTimerEnabled(bool) override {}
    void SendKeys(const QString&) override {}
    void SetWindowRgn(const Region& shape, bool) override { shape_ = ToQRegion(shape); }

    const QRegion& Shape() const { return shape_; }
    // The button's persistent image.
    ImageSurface surface;

private:
    int width_;
    int height_;
    QString name_;
    QRegion shape_;
};

}  // namespace qv
