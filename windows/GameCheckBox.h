#pragma once

#include <QAccessibleWidget>
#include <QCheckBox>

#include "scanner/ScannerForms.h"

namespace qv {

// A check box of the game table. A classic check box toggles on a press anywhere on its client
// area, not only on its box and caption as Qt's does, and assistive technology sees the whole
// control too.
class GameCheckBox : public QCheckBox {
    Q_OBJECT
public:
    GameCheckBox(const QString& caption, QWidget* parent);

protected:
    bool hitButton(const QPoint& position) const override;
};

// The tick a check box's state stands for: unticked, ticked, or greyed for the third state.
TickState TickStateOf(Qt::CheckState state);

// What an assistive-technology client sees of a game check box: a check box whose extents are the
// whole control (Qt's own interface reports only the box and caption), with its checked state and
// a toggle action.
class GameCheckBoxAccessible : public QAccessibleWidget {
public:
    explicit GameCheckBoxAccessible(GameCheckBox* box);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Qt's accessibility layer asks here for every object: a game check box gets this interface,
    // anything else none.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

private:
    GameCheckBox* box() const;
};

}  // namespace qv
