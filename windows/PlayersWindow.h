#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "query/PlayerInfo.h"

class QLabel;
class QTreeWidget;

namespace qv {

// Who is playing on one server: a small window of its own with the players' names, scores and
// time connected, highest score first, titled with the server's name. "Show players" opens it and
// asks the server; asking again refreshes it. Escape closes it. A plain Qt window, so that
// assistive technology reads its rows as it reads any list.
class PlayersWindow : public QWidget {
    Q_OBJECT
public:
    explicit PlayersWindow(QWidget* parent);

    // Shows the window for the server `title` at `address`, empty while the server is asked.
    void Asking(const QString& title, const QString& address);
    // The server's answer: its players, or nothing when it gave no list.
    void Answered(const std::optional<std::vector<PlayerInfo>>& players);

    QTreeWidget* List() const { return list_; }
    QLabel* Status() const { return status_; }

private:
    QTreeWidget* list_;
    QLabel* status_;
    QString address_;
};

}  // namespace qv
