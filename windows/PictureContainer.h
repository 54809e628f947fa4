#pragma once

#include <QFrame>

namespace qv {

// A container with a flat one-pixel frame. Its children live in Client(), the area inside the
// frame, so their positions count from the inner corner and anything reaching past the inner
// area (the lower part of the octet boxes) is cut off there, not drawn over the frame.
class PictureContainer : public QFrame {
    Q_OBJECT
public:
    PictureContainer(const QString& name, QWidget* parent);

    QWidget* Client() const { return client_; }
    // Places the container in its parent and its inner area inside the frame.
    void SetBounds(const QRect& bounds);

    static constexpr int FrameWidth = 1;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* client_;
};

}  // namespace qv
