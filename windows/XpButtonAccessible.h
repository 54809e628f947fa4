#pragma once

#include <QAccessibleWidget>
#include <QString>

namespace qv {

class XpButtonWidget;

// Presents an XP-style button to assistive technology as an ordinary push button: its name is the
// caption as the user reads it, its description the control's type name, and its press action
// activates it like the access key does.
class XpButtonAccessible : public QAccessibleWidget {
public:
    explicit XpButtonAccessible(XpButtonWidget* widget);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // Qt's accessibility layer asks here for every object: an XpButtonWidget gets this
    // interface, anything else none.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

private:
    XpButtonWidget* button() const;
};

}  // namespace qv
