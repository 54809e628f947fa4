#include "windows/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace qv {

WindowDrag::WindowDrag(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
}

void WindowDrag::Begin(Qt::MouseButton button, QPointF globalPressPosition) {
    emit Begun();
    if (following_) return;
    QWindow* handle = window_.windowHandle();
    if (button == Qt::LeftButton && handle && handle->startSystemMove()) return;
    following_ = true;
    button_ = button;
    pointerStart_ = globalPressPosition;
    windowStart_ = window_.pos();
    // The press may have landed on a child (the title, the logo): the grab sends every move and
    // the release to the window itself from here on.
    window_.grabMouse();
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (!following_ || watched != &window_) return false;
    switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            const QPointF travel = move->globalPosition() - pointerStart_;
            window_.move(windowStart_ + travel.toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // Other buttons pressed and released meanwhile change nothing.
            const auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() == button_) End();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
    }
}

void WindowDrag::End() {
    following_ = false;
    button_ = Qt::NoButton;
    window_.releaseMouse();
}

}  // namespace qv
