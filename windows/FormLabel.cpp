#include "windows/FormLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>

namespace qv {

FormLabel::FormLabel(const QString& name, const QString& caption, QWidget* parent)
    : QLabel(parent) {
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
    setAttribute(Qt::WA_NoMousePropagation);
    SetCaption(caption);
}

void FormLabel::SetCaption(const QString& caption) {
    setText(caption);
    resize(FittedSize());
}

QSize FormLabel::FittedSize() const {
    const QFontMetrics metrics(font());
    return {std::max(MinimumWidth, metrics.horizontalAdvance(text())), metrics.height()};
}

void FormLabel::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event->button(), event->globalPosition());
    event->accept();
}

void FormLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The font arrives from the window after construction; the size follows it.
    if (event->type() == QEvent::FontChange) resize(FittedSize());
}

}  // namespace qv
