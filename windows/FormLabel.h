#pragma once

#include <QLabel>

namespace qv {

// A label of the skinned window: one line, sized to its text (it grows to the right from its
// left edge), no background of its own so the window's picture shows around the letters. It
// takes pointer presses itself, so a press on a label never reaches the window background.
class FormLabel : public QLabel {
    Q_OBJECT
public:
    FormLabel(const QString& name, const QString& caption, QWidget* parent);

    void SetCaption(const QString& caption);
    // Width of the text on one line (at least MinimumWidth) by the font's line height.
    QSize FittedSize() const;

    // An empty label still occupies this many pixels, as an empty auto-sized label does.
    static constexpr int MinimumWidth = 3;

signals:
    void MouseDown(Qt::MouseButton button, QPointF globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

}  // namespace qv
