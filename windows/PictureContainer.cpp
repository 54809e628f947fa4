#include "windows/PictureContainer.h"

#include <QMouseEvent>

#include "windows/FormLook.h"

namespace qv {

PictureContainer::PictureContainer(const QString& name, QWidget* parent)
    : QFrame(parent), client_(new QWidget(this)) {
    setObjectName(name);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(FrameWidth);
    // Background in the window colour, drawing colour (the frame) in the window-text colour.
    QPalette look = palette();
    look.setColor(QPalette::Window, ToQColor(SystemColor(ColorWindow)));
    look.setColor(QPalette::WindowText, ToQColor(SystemColor(ColorWindowText)));
    setPalette(look);
    setAutoFillBackground(true);
    // A picture container takes the focus like any control with a tab position.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    client_->setObjectName(name + QStringLiteral(".client"));
    client_->setAutoFillBackground(true);
}

void PictureContainer::SetBounds(const QRect& bounds) {
    setGeometry(bounds);
    client_->setGeometry(FrameWidth, FrameWidth, width() - 2 * FrameWidth,
                         height() - 2 * FrameWidth);
}

void PictureContainer::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

}  // namespace qv
