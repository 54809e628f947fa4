#include "platform/widgets/XpButtonAccessible.h"

#include "platform/widgets/XpButtonWidget.h"

namespace qv {
namespace {

QAccessibleInterface* CreateXpButtonAccessible(const QString& /*className*/, QObject* object)
{
    if (auto* widget = qobject_cast<XpButtonWidget*>(object))
        return new XpButtonAccessible(widget);
    return nullptr;
}

}  // namespace

XpButtonAccessible::XpButtonAccessible(XpButtonWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

XpButtonWidget* XpButtonAccessible::button() const { return static_cast<XpButtonWidget*>(widget()); }

QString XpButtonAccessible::StripAccessKeyMarks(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 >= caption.size())
                break;
            ++i;
        }
        shown.append(caption[i]);
    }
    return shown;
}

QString XpButtonAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return StripAccessKeyMarks(button()->control().Caption());
    if (t == QAccessible::Accelerator && !button()->AccessKeys().isEmpty())
        return QStringLiteral("Alt+") + button()->AccessKeys().left(1).toUpper();
    return QAccessibleWidget::text(t);
}

QAccessible::State XpButtonAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.hotTracked = button()->control().Hovering != VbFalse;
    return s;
}

QStringList XpButtonAccessible::actionNames() const
{
    if (!widget()->isEnabled())
        return {};
    return {pressAction()};
}

void XpButtonAccessible::doAction(const QString& actionName)
{
    // Queued: the client gets its answer at once, and a long Click handler runs from the event loop.
    if (actionName == pressAction() && widget()->isEnabled())
        button()->PressFromAccessibility();
}

QStringList XpButtonAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction() && !button()->AccessKeys().isEmpty())
        return {QStringLiteral("Alt+") + button()->AccessKeys().left(1).toUpper()};
    return {};
}

void InstallXpButtonAccessibleFactory()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&CreateXpButtonAccessible);
}

}  // namespace qv
