#pragma once

#include <QPoint>
#include <QString>

#include "xpbutton/ButtonEvents.h"
#include "xpbutton/FontObject.h"
#include "xpbutton/OleColor.h"
#include "xpbutton/Rect.h"
#include "xpbutton/Region.h"

namespace qv {

// What the button needs of the window that hosts it. The Qt widget implements it for the program;
// tests and the gallery implement it with a few fields. Every call is made on the user-interface
// thread from inside one of the button's handlers.
class ButtonHost {
public:
    virtual ~ButtonHost() = default;

    // The container's defaults and its name for the instance.
    virtual FontObject AmbientFont() const = 0;
    virtual OleColor AmbientForeColor() const = 0;
    virtual QString ExtenderName() const = 0;

    // Marks a persisted key as changed, so that the container saves the instance again.
    virtual void PropertyChanged(const QString& key) = 0;
    // Raises an event synchronously: the container's handler has run when this returns.
    virtual void RaiseEvent(ButtonEvent event, EventArgs& args) = 0;

    // The window's enabled state and its access-key list (lower-case characters).
    virtual void SetEnabledState(bool enabled) = 0;
    virtual void SetAccessKeys(const QString& keys) = 0;

    // Identifies the control's own window among the answers of WindowFromPoint.
    virtual const void* WindowHandle() const = 0;
    virtual Rect GetClientRect() const = 0;
    // Screen coordinates of the cursor; false when it cannot be read.
    virtual bool GetCursorPos(QPoint& position) const = 0;
    // The window the user sees at a screen point, honouring window shapes; nullptr for none.
    virtual const void* WindowFromPoint(const QPoint& position) const = 0;
    // The window receives the mouse until the buttons are released.
    virtual void SetCapture() = 0;
    // Puts the persistent image on the screen at once.
    virtual void Refresh() = 0;
    virtual void SetHoverTimerEnabled(bool on) = 0;
    // Queues "{Tab}" or "+{Tab}" to the focused window, delivered after the current handler
    // returns.
    virtual void SendKeys(const QString& keys) = 0;
    // Gives the window its shape; the window holds it from now on and drops the one it had.
    virtual void SetWindowRgn(const Region& shape, bool redraw) = 0;
};

}  // namespace qv
