#include "windows/XpButtonAccessible.h"

#include "windows/XpButtonWidget.h"
#include "xpbutton/CaptionText.h"

namespace qv {

XpButtonAccessible::XpButtonAccessible(XpButtonWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Button) {}

XpButtonWidget* XpButtonAccessible::button() const {
    return static_cast<XpButtonWidget*>(widget());
}

QString XpButtonAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name)
        // The caption as the user reads it: without its access-key marks.
        return ResolveAccessKeyMarks(button()->control().Caption()).shown;
    // Qt's AT-SPI bridge has no field for a class name: the description is what a client reads
    // of the control beyond its name and role, so the type name goes there unless the host
    // describes the button itself.
    if (t == QAccessible::Description && button()->accessibleDescription().isEmpty())
        return QString::fromLatin1(VykXpButton::TypeName);
    if (t == QAccessible::Accelerator && !button()->AccessKeys().isEmpty())
        return QStringLiteral("Alt+") + button()->AccessKeys().left(1).toUpper();
    return QAccessibleWidget::text(t);
}

QAccessible::State XpButtonAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.hotTracked = button()->control().Hovering != VbFalse;
    return s;
}

QStringList XpButtonAccessible::actionNames() const {
    // Besides the press, what every widget offers: taking the focus.
    if (!widget()->isEnabled()) return QAccessibleWidget::actionNames();
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void XpButtonAccessible::doAction(const QString& actionName) {
    // Queued: the client gets its answer at once, and a long Click handler runs from the event
    // loop.
    if (actionName == pressAction()) {
        if (widget()->isEnabled()) button()->PressFromAccessibility();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList XpButtonAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction() && !button()->AccessKeys().isEmpty())
        return {QStringLiteral("Alt+") + button()->AccessKeys().left(1).toUpper()};
    return {};
}

QAccessibleInterface* XpButtonAccessible::Factory(const QString& /*className*/, QObject* object) {
    if (auto* widget = qobject_cast<XpButtonWidget*>(object)) return new XpButtonAccessible(widget);
    return nullptr;
}

}  // namespace qv
