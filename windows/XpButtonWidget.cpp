#include "windows/XpButtonWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include "platform/FontMapping.h"
#include "platform/WindowShape.h"
#include "windows/AccessibleFactory.h"
#include "windows/KeyTranslation.h"
#include "windows/XpButtonAccessible.h"

namespace qv {
namespace {

constexpr int HoverIntervalMs = 1;

// A container's foreground colour defaults to the system button-text colour.
constexpr OleColor DefaultAmbientForeColor = SystemColor(ColorButtonText);

std::int16_t ButtonMask(Qt::MouseButtons buttons) {
    std::int16_t mask = 0;
    if (buttons & Qt::LeftButton) mask |= ButtonLeft;
    if (buttons & Qt::RightButton) mask |= ButtonRight;
    if (buttons & Qt::MiddleButton) mask |= ButtonMiddle;
    return mask;
}

std::int16_t ShiftMask(Qt::KeyboardModifiers modifiers) {
    std::int16_t mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= 1;
    if (modifiers & Qt::ControlModifier) mask |= 2;
    if (modifiers & Qt::AltModifier) mask |= 4;
    return mask;
}

// The key's classic code, from its place on the keyboard where the platform tells it.
std::int16_t VirtualKeyCodeOf(const QKeyEvent& event) {
    const std::uint32_t keycode = PlatformGivesXKeycodes() ? event.nativeScanCode() : 0;
    return VirtualKeyCode(keycode, event.key(), event.modifiers());
}

}  // namespace

XpButtonWidget::XpButtonWidget(const QString& instanceName, QWidget* parent)
    : QWidget(parent), instanceName_(instanceName), control_(*this, surface_) {
    static const int registered = qRegisterMetaType<XpButtonWidget*>(VykXpButton::TypeName);
    (void)registered;
    InstallAccessibleFactory(&XpButtonAccessible::Factory);
    setObjectName(instanceName);
    setMouseTracking(true);  // moves without a button are how the control notices the mouse coming
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);

    hoverTimer_ = new QTimer(this);
    hoverTimer_->setInterval(HoverIntervalMs);
    connect(hoverTimer_, &QTimer::timeout, this, [this] { control_.HoverTimer_Timer(); });

    control_.UserControl_InitProperties();
    control_.UserControl_Resize();
}

XpButtonWidget::~XpButtonWidget() = default;

void XpButtonWidget::Load(const PropertyBag& stored) {
    control_.UserControl_ReadProperties(stored);
    control_.UserControl_Resize();
}

PropertyBag XpButtonWidget::Save() const {
    PropertyBag bag;
    control_.UserControl_WriteProperties(bag);
    return bag;
}

bool XpButtonWidget::HoverTimerActive() const {
    return hoverTimer_->isActive();
}

void XpButtonWidget::SetCursorPosProvider(std::function<std::optional<QPoint>()> provider) {
    cursorPosProvider_ = std::move(provider);
}

void XpButtonWidget::SetWindowAtProvider(std::function<QWidget*(const QPoint&)> provider) {
    windowAtProvider_ = std::move(provider);
}

void XpButtonWidget::PressFromAccessibility() {
    QPointer<XpButtonWidget> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->isEnabled()) self->control_.UserControl_AccessKeyPress(0);
        },
        Qt::QueuedConnection);
}

void XpButtonWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, surface_.Image());
}

void XpButtonWidget::resizeEvent(QResizeEvent*) {
    control_.UserControl_Resize();
}

void XpButtonWidget::showEvent(QShowEvent*) {
    control_.UserControl_Show();
}

void XpButtonWidget::mousePressEvent(QMouseEvent* event) {
    const std::int16_t button = ButtonMask(event->button());
    if (button == 0) return;
    pressedButtons_ |= button;
    const QPointF at = event->position();
    control_.UserControl_MouseDown(button, ShiftMask(event->modifiers()),
                                   static_cast<float>(at.x()), static_cast<float>(at.y()));
}

void XpButtonWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the left button has a double click; a fast second press of another button is a press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    pressedButtons_ |= ButtonLeft;
    secondPressOfDouble_ = true;
    control_.UserControl_DblClick();
}

void XpButtonWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    control_.UserControl_MouseMove(ButtonMask(event->buttons()), ShiftMask(event->modifiers()),
                                   static_cast<float>(at.x()), static_cast<float>(at.y()));
}

bool XpButtonWidget::ReleaseCompletesClick(const QPoint& position) const {
    return shape_.isEmpty() ? rect().contains(position) : shape_.contains(position);
}

void XpButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
    const std::int16_t button = ButtonMask(event->button());
    if (button == 0) return;
    // Everything about this release is settled before the handlers run: a container's handler may
    // let events run, and this window may see further presses before they return.
    const bool pressedHere = (pressedButtons_ & button) != 0;
    pressedButtons_ &= ~button;
    const bool afterDouble = button == ButtonLeft && secondPressOfDouble_;
    if (button == ButtonLeft) secondPressOfDouble_ = false;
    const bool click =
        pressedHere && !afterDouble && ReleaseCompletesClick(event->position().toPoint());
    if (captured_ && event->buttons() == Qt::NoButton) {
        captured_ = false;
        releaseMouse();
    }

    QPointer<XpButtonWidget> self(this);
    const QPointF at = event->position();
    control_.UserControl_MouseUp(button, ShiftMask(event->modifiers()), static_cast<float>(at.x()),
                                 static_cast<float>(at.y()));
    if (self && click) control_.UserControl_Click();
}

void XpButtonWidget::keyPressEvent(QKeyEvent* event) {
    const std::int16_t keyCode = VirtualKeyCodeOf(*event);
    const std::optional<std::int16_t> keyAscii =
        KeyAsciiOf(event->text(), keyCode, event->modifiers());
    QPointer<XpButtonWidget> self(this);
    if (keyCode != 0) control_.UserControl_KeyDown(keyCode, ShiftMask(event->modifiers()));
    if (self && keyAscii) control_.UserControl_KeyPress(*keyAscii);
}

void XpButtonWidget::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its key-down only, as the classic keyboard does.
    if (event->isAutoRepeat()) return;
    const std::int16_t keyCode = VirtualKeyCodeOf(*event);
    if (keyCode != 0) control_.UserControl_KeyUp(keyCode, ShiftMask(event->modifiers()));
}

void XpButtonWidget::focusInEvent(QFocusEvent*) {
    control_.UserControl_GotFocus();
}

void XpButtonWidget::focusOutEvent(QFocusEvent*) {
    control_.UserControl_LostFocus();
}

FontObject XpButtonWidget::AmbientFont() const {
    return FontObjectFromQFont(parentWidget() ? parentWidget()->font() : QApplication::font());
}

OleColor XpButtonWidget::AmbientForeColor() const {
    return DefaultAmbientForeColor;
}

void XpButtonWidget::PropertyChanged(const QString& key) {
    changedKeys_.insert(key);
    if (key == QLatin1String("Caption")) {
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
}

void XpButtonWidget::RaiseEvent(ButtonEvent event, EventArgs& args) {
    // Signals carry copies: no handler of this program changes the arguments, and the control
    // never reads them back.
    switch (event) {
        case ButtonEvent::Click:
            emit Click();
            break;
        case ButtonEvent::MouseDown:
            emit MouseDown(args.Button, args.Shift, args.X, args.Y);
            break;
        case ButtonEvent::MouseMove:
            emit MouseMove(args.Button, args.Shift, args.X, args.Y);
            break;
        case ButtonEvent::MouseUp:
            emit MouseUp(args.Button, args.Shift, args.X, args.Y);
            break;
        case ButtonEvent::KeyPress:
            emit KeyPress(args.KeyAscii);
            break;
        case ButtonEvent::KeyDown:
            emit KeyDown(args.KeyCode, args.Shift);
            break;
        case ButtonEvent::KeyUp:
            emit KeyUp(args.KeyCode, args.Shift);
            break;
        case ButtonEvent::MouseOver:
            emit MouseOver();
            break;
        case ButtonEvent::MouseOut:
            emit MouseOut();
            break;
    }
}

void XpButtonWidget::SetEnabledState(bool enabled) {
    setEnabled(enabled);
}

void XpButtonWidget::SetAccessKeys(const QString& keys) {
    accessKeys_ = keys;
    qDeleteAll(accessShortcuts_);
    accessShortcuts_.clear();
    for (const QChar key : keys) {
        const int qtKey = key.toUpper().unicode();
        auto* shortcut =
            new QShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(qtKey))), this);
        shortcut->setContext(Qt::WindowShortcut);
        const auto keyAscii = static_cast<std::int16_t>(key.unicode());
        connect(shortcut, &QShortcut::activated, this, [this, keyAscii] {
            // A disabled control gets no access key, whatever the shortcut machinery decides.
            if (isEnabled()) control_.UserControl_AccessKeyPress(keyAscii);
        });
        accessShortcuts_.append(shortcut);
    }
}

Rect XpButtonWidget::GetClientRect() const {
    return Rect{0, 0, width(), height()};
}

bool XpButtonWidget::GetCursorPos(QPoint& position) const {
    if (cursorPosProvider_) {
        const std::optional<QPoint> at = cursorPosProvider_();
        if (!at) return false;
        position = *at;
        return true;
    }
    position = QCursor::pos();
    return true;
}

const void* XpButtonWidget::WindowFromPoint(const QPoint& position) const {
    // widgetAt honours window masks, so a cut-off corner pixel belongs to whatever lies below.
    QWidget* widget =
        windowAtProvider_ ? windowAtProvider_(position) : QApplication::widgetAt(position);
    return widget;
}

void XpButtonWidget::SetCapture() {
    if (!isVisible()) return;
    grabMouse();
    captured_ = true;
}

void XpButtonWidget::Refresh() {
    repaint();
}

void XpButtonWidget::SetHoverTimerEnabled(bool on) {
    if (on)
        hoverTimer_->start();
    else
        hoverTimer_->stop();
}

void XpButtonWidget::SendKeys(const QString& keys) {
    const bool backwards = keys.startsWith(u'+');
    // Typed into whatever has the focus once the current handler has returned.
    QMetaObject::invokeMethod(
        this,
        [backwards] {
            QWidget* target = QApplication::focusWidget();
            if (!target) return;
            const Qt::Key key = backwards ? Qt::Key_Backtab : Qt::Key_Tab;
            const Qt::KeyboardModifiers modifiers = backwards ? Qt::ShiftModifier : Qt::NoModifier;
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, modifiers);
            if (QWidget* now = QApplication::focusWidget()) QApplication::sendEvent(now, &release);
        },
        Qt::QueuedConnection);
}

void XpButtonWidget::SetWindowRgn(const Region& region, bool redraw) {
    const QRegion shape = ToQRegion(region);
    shape_ = shape;
    // Qt reads an empty mask as "no mask"; a shape with no pixels must hide the whole window, so
    // it becomes a mask that lies entirely outside it.
    if (shape.isEmpty())
        setMask(QRegion(-1, -1, 1, 1));
    else
        setMask(shape);
    if (redraw) update();
}

}  // namespace qv
