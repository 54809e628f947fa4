#include "xpbutton/VykXpButton.h"

namespace qv {

void VykXpButton::UserControl_Resize() {
    ClientRect = host_.GetClientRect();
    // The persistent image always has the window's client size.
    userControl_.SetSize(ClientRect.Right - ClientRect.Left, ClientRect.Bottom - ClientRect.Top);
    DrawRight = ClientRect.Right - 1;
    DrawLeft = ClientRect.Left;
    DrawTop = ClientRect.Top;
    DrawBottom = ClientRect.Bottom;
    RegionWidth = ClientRect.Right;
    RegionHeight = ClientRect.Bottom;
    Redraw(0);
}

void VykXpButton::UserControl_Show() {
    Redraw(0);
}

std::int16_t VykXpButton::IsMouseOver() const {
    QPoint cursor(0, 0);
    if (!host_.GetCursorPos(cursor)) cursor = QPoint(0, 0);
    return host_.WindowFromPoint(cursor) == host_.WindowHandle() ? VbTrue : VbFalse;
}

void VykXpButton::UserControl_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    EventArgs args{Button, Shift, X, Y, 0, 0};
    // Any button other than the left alone: the move is reported and changes nothing.
    if (Button < 2) {
        if (IsMouseOver() == VbFalse) {
            // Off the control (under capture, or the mouse already moved on): only a control that
            // has handled a move over it repaints, to drop a pressed look.
            if (MoveLatch == 0) return;
            Redraw(0);
        } else {
            if (MoveLatch == 1) return;
            MoveLatch = 1;
            if (Button == 0 && Hovering == VbFalse) {
                host_.SetHoverTimerEnabled(true);
                Hovering = VbTrue;
                MoveLatch = 0;
                Redraw(0);
                RaiseEvent(ButtonEvent::MouseOver);
            } else if (Button == ButtonLeft) {
                Hovering = VbTrue;
                Redraw(1);
                Hovering = VbFalse;
                // MoveLatch is now 1; only a tick clears it again. Running the timer here keeps
                // that true when the control was Away (dragged off, reported out, dragged back):
                // the tick that sees the mouse gone resets the latch and the hover look returns
                // on the next entry.
                host_.SetHoverTimerEnabled(true);
            }
        }
    }
    RaiseEvent(ButtonEvent::MouseMove, args);
}

void VykXpButton::HoverTimer_Timer() {
    if (IsMouseOver() == VbTrue) return;
    host_.SetHoverTimerEnabled(false);
    Hovering = VbFalse;
    MoveLatch = 0;
    Redraw(0);
    RaiseEvent(ButtonEvent::MouseOut);
}

void VykXpButton::UserControl_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    if (EnabledFlag != VbTrue) return;
    EventArgs args{Button, Shift, X, Y, 0, 0};
    LastButton = Button;
    host_.Refresh();
    if (Button != ButtonRight) Redraw(1);
    RaiseEvent(ButtonEvent::MouseDown, args);
}

void VykXpButton::UserControl_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y) {
    EventArgs args{Button, Shift, X, Y, 0, 0};
    Redraw(0);
    host_.Refresh();
    RaiseEvent(ButtonEvent::MouseUp, args);
}

void VykXpButton::RunClickSteps() {
    // Repainted before the container's handler runs, which may take long and let events run.
    Redraw(0);
    host_.Refresh();
    RaiseEvent(ButtonEvent::Click);
}

void VykXpButton::UserControl_Click() {
    if (LastButton == ButtonLeft) RunClickSteps();
}

void VykXpButton::UserControl_DblClick() {
    if (LastButton != ButtonLeft) return;
    UserControl_MouseDown(ButtonLeft, 0, 0, 0);
    host_.SetCapture();
}

void VykXpButton::UserControl_AccessKeyPress(std::int16_t /*KeyAscii: not needed*/) {
    LastButton = ButtonLeft;
    RunClickSteps();
}

void VykXpButton::UserControl_GotFocus() {
    HasFocus = VbTrue;
    Redraw(1);
}

void VykXpButton::UserControl_LostFocus() {
    HasFocus = VbFalse;
    Redraw(0);
}

void VykXpButton::UserControl_KeyDown(std::int16_t KeyCode, std::int16_t Shift) {
    EventArgs args{0, Shift, 0, 0, 0, KeyCode};
    LastKeyCode = KeyCode;
    switch (KeyCode) {
        case KeyCodeSpace:
        case KeyCodeEnter:
            Redraw(1);
            break;
        case KeyCodeLeft:
        case KeyCodeRight:
            host_.SendKeys(QStringLiteral("{Tab}"));
            break;
        case KeyCodeDown:
        case KeyCodeUp:
            host_.SendKeys(QStringLiteral("+{Tab}"));
            break;
        default:
            break;
    }
    RaiseEvent(ButtonEvent::KeyDown, args);
}

void VykXpButton::UserControl_KeyPress(std::int16_t KeyAscii) {
    EventArgs args{0, 0, 0, 0, KeyAscii, 0};
    RaiseEvent(ButtonEvent::KeyPress, args);
}

void VykXpButton::UserControl_KeyUp(std::int16_t KeyCode, std::int16_t Shift) {
    EventArgs args{0, Shift, 0, 0, 0, KeyCode};
    if ((KeyCode == KeyCodeEnter && LastKeyCode == KeyCodeEnter) ||
        (KeyCode == KeyCodeSpace && LastKeyCode == KeyCodeSpace)) {
        Redraw(0);
        LastButton = ButtonLeft;
        host_.Refresh();
        RaiseEvent(ButtonEvent::Click);
    }
    RaiseEvent(ButtonEvent::KeyUp, args);
}

}  // namespace qv
