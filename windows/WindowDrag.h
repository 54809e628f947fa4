#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

class QWidget;

namespace qv {

// Moves a borderless top-level window with the pointer from a press of any button on one of its
// drag areas, until that button is released.
//
// A left-button press hands the move to the window manager's own interactive move where there is
// one. That move assumes the left button drives it (on X11 it waits for the left button's
// release), so a press of any other button, and any press where the platform has no such move (a
// bare X server, Qt's offscreen platform), makes the window grab the pointer and follow its global
// position by hand until the pressed button is released.
class WindowDrag : public QObject {
    Q_OBJECT
public:
    explicit WindowDrag(QWidget& window);

    // Starts a move from a press of `button` at the given global pointer position.
    void Begin(Qt::MouseButton button, QPointF globalPressPosition);
    // True while the window follows the pointer by hand.
    bool Following() const { return following_; }

signals:
    void Begun();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void End();

    QWidget& window_;
    bool following_ = false;
    Qt::MouseButton button_ = Qt::NoButton;  // the button whose release ends a move by hand
    QPointF pointerStart_;
    QPoint windowStart_;
};

}  // namespace qv
