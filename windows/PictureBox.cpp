#include "windows/PictureBox.h"

#include <QMouseEvent>

namespace qv {

PictureBox::PictureBox(const QString& name, const QPixmap& picture, QWidget* parent)
    : QLabel(parent) {
    setObjectName(name);
    setPixmap(picture);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_NoMousePropagation);
}

void PictureBox::AccessiblePress() {
    QMetaObject::invokeMethod(this, &PictureBox::AccessiblePressed, Qt::QueuedConnection);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    emit MouseDown(event->button(), event->globalPosition());
    event->accept();
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove();
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) pressed_ = false;
    event->accept();
    if (click) emit Click();
}

}  // namespace qv
