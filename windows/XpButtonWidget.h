#pragma once

#include <QList>
#include <QPoint>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/ImageSurface.h"
#include "xpbutton/ButtonHost.h"
#include "xpbutton/PropertyBag.h"
#include "xpbutton/VykXpButton.h"

class QShortcut;
class QTimer;

namespace qv {

// The Qt window of one XP-style button: it owns the control, forwards its own mouse, keyboard,
// focus, size and timer notifications to the control's handlers, shows the control's persistent
// image and turns the control's numbered events into signals.
class XpButtonWidget : public QWidget, private ButtonHost {
    Q_OBJECT
    // The control's type name (VykXpButton::TypeName), read from the meta-object by whoever finds
    // one of these windows; QMetaType::fromName() knows the same name for the widget's pointer.
    Q_CLASSINFO("TypeName", "Quorvalinth.VykXpButton")
public:
    explicit XpButtonWidget(const QString& instanceName, QWidget* parent = nullptr);
    ~XpButtonWidget() override;

    // Loads a stored property set (keys "Enabled", "Font", "Caption", "ForeColor", "ForeHover",
    // any case) and repaints. Without a call the instance keeps its initial properties: the
    // instance name as caption and the container's font.
    void Load(const PropertyBag& stored);
    // The property set to store for this instance; values equal to their defaults are left out.
    PropertyBag Save() const;
    // Keys marked as changed by the property setters since creation.
    QSet<QString> ChangedKeys() const { return changedKeys_; }

    VykXpButton& control() { return control_; }
    // The control's persistent image, as the window shows it.
    const ImageSurface& Surface() const { return surface_; }
    const VykXpButton& control() const { return control_; }
    QString instanceName() const { return instanceName_; }
    QString AccessKeys() const { return accessKeys_; }
    // The shape the control gave the window last.
    QRegion Shape() const { return shape_; }
    bool HoverTimerActive() const;

    // Where the cursor is, and which widget the user sees at a screen point. By default QCursor and
    // QApplication::widgetAt; tests replace them where the platform cannot place the cursor.
    void SetCursorPosProvider(std::function<std::optional<QPoint>()> provider);
    void SetWindowAtProvider(std::function<QWidget*(const QPoint&)> provider);

    // What an assistive client's press action does: the control's keyboard-style activation, run
    // from the event loop so that the client is answered at once.
    void PressFromAccessibility();

signals:
    void Click();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void KeyPress(int keyAscii);
    void KeyDown(int keyCode, int shift);
    void KeyUp(int keyCode, int shift);
    void MouseOver();
    void MouseOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // ButtonHost
    FontObject AmbientFont() const override;
    OleColor AmbientForeColor() const override;
    QString ExtenderName() const override { return instanceName_; }
    void PropertyChanged(const QString& key) override;
    void RaiseEvent(ButtonEvent event, EventArgs& args) override;
    void SetEnabledState(bool enabled) override;
    void SetAccessKeys(const QString& keys) override;
    const void* WindowHandle() const override { return static_cast<const QWidget*>(this); }
    Rect GetClientRect() const override;
    bool GetCursorPos(QPoint& position) const override;
    const void* WindowFromPoint(const QPoint& position) const override;
    void SetCapture() override;
    void Refresh() override;
    void SetHoverTimerEnabled(bool on) override;
    void SendKeys(const QString& keys) override;
    void SetWindowRgn(const Region& shape, bool redraw) override;

    bool ReleaseCompletesClick(const QPoint& position) const;

    QString instanceName_;
    ImageSurface surface_;  // before control_, which paints into it from its first handler
    VykXpButton control_;
    QTimer* hoverTimer_ = nullptr;
    QList<QShortcut*> accessShortcuts_;
    QString accessKeys_;
    QSet<QString> changedKeys_;
    QRegion shape_;
    int pressedButtons_ = 0;            // buttons whose press this window received
    bool secondPressOfDouble_ = false;  // the left release that follows a double click
    bool captured_ = false;
    std::function<std::optional<QPoint>()> cursorPosProvider_;
    std::function<QWidget*(const QPoint&)> windowAtProvider_;
};

}  // namespace qv
