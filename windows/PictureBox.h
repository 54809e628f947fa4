#pragma once

#include <QLabel>
#include <QPixmap>

namespace qv {

// A picture control: shows its picture unscaled at its top left, transparent where the picture
// is, and reports presses, moves and clicks to the window's handlers. Pointer events never pass
// on to the window behind it: a press on a picture is not a press on the background.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    PictureBox(const QString& name, const QPixmap& picture, QWidget* parent);

    // Offers a press action to assistive technology; the action runs from the event loop, so the
    // caller gets its answer before the handler acts (which may end the program).
    void SetAccessiblePress(bool offered) { accessiblePress_ = offered; }
    bool HasAccessiblePress() const { return accessiblePress_; }
    void AccessiblePress();

signals:
    void MouseDown(Qt::MouseButton button, QPointF globalPosition);
    void MouseMove();
    // A press and a release of the left button, both on the picture.
    void Click();
    // The press action of the accessibility layer, delivered from the event loop.
    void AccessiblePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
    bool accessiblePress_ = false;
};

}  // namespace qv
