#include "windows/ListMenu.h"

#include <QAction>

#include "windows/FormLook.h"

namespace qv {
namespace {

QAction* AddItem(QMenu& menu, const QString& name, const QString& text) {
    QAction* item = menu.addAction(text);
    item->setObjectName(name);
    return item;
}

}  // namespace

ListMenu::ListMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("ListMenu"));
    // A menu is a window of its own and takes no font from the window it opens over.
    setFont(MsSansSerifFont());
    mnuAskServers = AddItem(*this, QStringLiteral("mnuAskServers"),
                            QStringLiteral("Ask servers for names and players"));
    mnuFindServers = AddItem(*this, QStringLiteral("mnuFindServers"),
                             QStringLiteral("Find servers that answer only their query"));
    mnuFindEveryGame = AddItem(*this, QStringLiteral("mnuFindEveryGame"),
                               QStringLiteral("Find every game's servers"));
    mnuAskAfterScan =
        AddItem(*this, QStringLiteral("mnuAskAfterScan"), QStringLiteral("Ask after every scan"));
    mnuAskAfterScan->setCheckable(true);
    mnuKeepListCurrent = AddItem(*this, QStringLiteral("mnuKeepListCurrent"),
                                 QStringLiteral("Keep the list current"));
    mnuKeepListCurrent->setCheckable(true);
    addSeparator();
    mnuShowPlayers =
        AddItem(*this, QStringLiteral("mnuShowPlayers"), QStringLiteral("Show players"));
    mnuJoinServer = AddItem(*this, QStringLiteral("mnuJoinServer"), QStringLiteral("Join server"));
    addSeparator();
    mnuCopyAddress =
        AddItem(*this, QStringLiteral("mnuCopyAddress"), QStringLiteral("Copy address"));
    mnuCopyList = AddItem(*this, QStringLiteral("mnuCopyList"), QStringLiteral("Copy list"));
}

}  // namespace qv
