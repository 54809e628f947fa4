#include "windows/Form2.h"

#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include "assets/Assets.h"
#include "windows/FormLook.h"
#include "windows/Pictures.h"
#include "windows/ScreenPlacement.h"

namespace qv {
namespace {

// Longest the splash waits for the display server to expose it before it paints anyway.
constexpr int ExposeWaitMilliseconds = 500;

}  // namespace

Form2::Form2(std::function<void()> showForm1, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      showForm1_(std::move(showForm1)),
      picture_(LoadPicture(assets::Splash)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(ClientSize, ClientSize);
    QPalette look = palette();
    look.setColor(QPalette::Window, ToQColor(SplashBackColor));
    setPalette(look);
    setAutoFillBackground(true);
}

void Form2::Form_Load() {
    // Show the splash, still opaque: a window shown from inside its own load step appears at once.
    CentreOnScreen(*this);
    show();
    MakeWhiteTransparent();
    // Let it paint in its new shape; a click on it now can only hide it. On X11 the first expose
    // arrives some time after the map, and a single pass of the event loop usually returns before
    // it: the splash would be taken down again without ever having been drawn. So events run until
    // the window is exposed (for a bounded time), then the picture is painted and the shape and
    // the drawing are pushed to the display server.
    QApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    QTimer wake;  // keeps the blocking waits below short when the expose never comes
    wake.start(10);
    while (windowHandle() != nullptr && !windowHandle()->isExposed() &&
           waited.elapsed() < ExposeWaitMilliseconds) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    wake.stop();
    repaint();
    QGuiApplication::sync();
    setVisible(true);
    // Showing the main window runs its load step, which unloads this window: copy the call out of
    // the member first and touch nothing of this object afterwards.
    const std::function<void()> showForm1 = showForm1_;
    showForm1();
}

void Form2::Form_Click() {
    setVisible(false);
}

void Form2::MakeWhiteTransparent() {
    if (picture_.isNull()) return;
    // createMaskFromColor(MaskInColor) sets the key-coloured pixels to colour 0 of the bitmap,
    // which a region built from the bitmap leaves out.
    // A shape mask from the colour key gives the effect of a layered window with a colour key on
    // every X server, with or without a compositor: the key-coloured pixels are simply not part of
    // the window. Outside the picture (none, at its designed size) the window stays as it is.
    const QImage image = picture_.toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shape =
        image.createMaskFromColor(ToQColor(SplashColourKey).rgb(), Qt::MaskInColor);
    QRegion region(QBitmap::fromImage(shape));
    if (image.width() < width() || image.height() < height())
        region += QRegion(rect()).subtracted(QRegion(image.rect()));
    setMask(region);
}

void Form2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void Form2::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void Form2::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) pressed_ = false;
    if (click) Form_Click();
}

}  // namespace qv
