#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

class QWidget;

namespace qv {

// Moves a borderless top-level window with the pointer from a press on one of its drag areas.
// The window manager's own interactive move is used where there is one; a bare X server (or the
// offscreen platform) has none, so there the window grabs the pointer and follows its global
// position until any button is released.
class WindowDrag : public QObject {
    Q_OBJECT
public:
    explicit WindowDrag(QWidget& window);

    // Starts a move from a press at the given global pointer position.
    void Begin(QPointF globalPressPosition);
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
    QPointF pointerStart_;
    QPoint windowStart_;
};

}  // namespace qv
