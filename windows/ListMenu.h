#pragma once

#include <QMenu>

class QAction;

namespace qv {

// The context menu of the found-server list (`ListView1`): the games' status queries, the choice
// to run them after every scan, and copies of a row's address or of the whole list. It only offers
// the items; the main window's handlers act on them. Qt's own menu in the window's font: the
// window has no menu bar whose look it would have to match.
class ListMenu : public QMenu {
    Q_OBJECT
public:
    explicit ListMenu(QWidget* parent);

    QAction* mnuAskServers = nullptr;
    QAction* mnuFindServers = nullptr;
    // The LAN search and the sweep of the range for every game the program knows, not only the
    // window's four: each server listed under its own game.
    QAction* mnuFindEveryGame = nullptr;
    // A check item; its tick is the stored choice, set by the main window.
    QAction* mnuAskAfterScan = nullptr;
    // A check item too: while ticked, the rows follow their servers (LiveList).
    QAction* mnuKeepListCurrent = nullptr;
    // Asks the row's server who is playing, and shows them in a window of their own.
    QAction* mnuShowPlayers = nullptr;
    // Opens the game with the row's server: for the games with a standard link to do so.
    QAction* mnuJoinServer = nullptr;
    QAction* mnuCopyAddress = nullptr;
    QAction* mnuCopyList = nullptr;
};

}  // namespace qv
