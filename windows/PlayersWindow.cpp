#include "windows/PlayersWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "query/ServerSummary.h"
#include "windows/FormLook.h"

namespace qv {
namespace {

constexpr int ScoreColumn = 1;
constexpr int TimeColumn = 2;

}  // namespace

PlayersWindow::PlayersWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), list_(new QTreeWidget(this)), status_(new QLabel(this)) {
    setObjectName(QStringLiteral("PlayersWindow"));
    setFont(MsSansSerifFont());
    list_->setObjectName(QStringLiteral("PlayerList"));
    list_->setAccessibleName(QStringLiteral("Players"));
    list_->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Score"), QStringLiteral("Time")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSortingEnabled(false);  // the order is the scores', set when the list is filled
    // A score runs to eleven characters ("-2147483648") and a time to twelve; a fixed width
    // would cut them, so both columns take what their widest cell needs and the name the rest.
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(ScoreColumn, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(TimeColumn, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);
    status_->setObjectName(QStringLiteral("PlayersStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(list_);
    layout->addWidget(status_);
    resize(320, 260);
    // Escape closes it wherever the focus is inside it, as it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void PlayersWindow::Asking(const QString& title, const QString& address) {
    address_ = address;
    setWindowTitle(title);
    list_->clear();
    status_->setText(QStringLiteral("Asking %1 who is playing\u2026").arg(address));
    show();
    raise();
    activateWindow();
}

void PlayersWindow::Answered(const std::optional<std::vector<PlayerInfo>>& players) {
    list_->clear();
    if (!players) {
        status_->setText(QStringLiteral("%1 did not say who is playing.").arg(address_));
        return;
    }
    for (const PlayerInfo& player : PlayersByScore(*players)) {
        auto* item = new QTreeWidgetItem(
            list_, {player.name, player.score ? QString::number(*player.score) : QString(),
                    player.seconds ? ConnectedTime(*player.seconds) : QString()});
        item->setTextAlignment(ScoreColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(TimeColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    status_->setText(players->size() == 1 ? QStringLiteral("1 player")
                                          : QStringLiteral("%1 players").arg(players->size()));
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
}

}  // namespace qv
