#include "windows/GameCheckBox.h"

#include "windows/AccessibleFactory.h"
#include "xpbutton/CaptionText.h"

namespace qv {

TickState TickStateOf(Qt::CheckState state) {
    switch (state) {
        case Qt::Unchecked:
            return TickState::Unticked;
        case Qt::Checked:
            return TickState::Ticked;
        case Qt::PartiallyChecked:
            return TickState::Greyed;
    }
    return TickState::Unticked;
}

GameCheckBox::GameCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    InstallAccessibleFactory(&GameCheckBoxAccessible::Factory);
}

bool GameCheckBox::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

GameCheckBoxAccessible::GameCheckBoxAccessible(GameCheckBox* box)
    : QAccessibleWidget(box, QAccessible::CheckBox) {}

GameCheckBox* GameCheckBoxAccessible::box() const {
    return static_cast<GameCheckBox*>(widget());
}

QString GameCheckBoxAccessible::text(QAccessible::Text t) const {
    // The caption as the user reads it, "&" marks resolved as the buttons resolve theirs.
    if (t == QAccessible::Name && box()->accessibleName().isEmpty())
        return ResolveAccessKeyMarks(box()->text()).shown;
    return QAccessibleWidget::text(t);
}

QAccessible::State GameCheckBoxAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = box()->checkState() == Qt::Checked;
    s.checkStateMixed = box()->checkState() == Qt::PartiallyChecked;
    s.pressed = box()->isDown();
    return s;
}

QStringList GameCheckBoxAccessible::actionNames() const {
    if (!box()->isEnabled()) return QAccessibleWidget::actionNames();
    return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
}

void GameCheckBoxAccessible::doAction(const QString& actionName) {
    // A click, as the user's: the box toggles and says so.
    if (actionName == toggleAction() && box()->isEnabled())
        box()->click();
    else
        QAccessibleWidget::doAction(actionName);
}

QAccessibleInterface* GameCheckBoxAccessible::Factory(const QString&, QObject* object) {
    if (auto* box = qobject_cast<GameCheckBox*>(object)) return new GameCheckBoxAccessible(box);
    return nullptr;
}

}  // namespace qv
