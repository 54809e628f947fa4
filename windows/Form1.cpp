#include "windows/Form1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>
#include <cstdlib>

#include "assets/Assets.h"
#include "net/EpollProbeSet.h"
#include "net/QueryNetwork.h"
#include "net/SystemTickClock.h"
#include "platform/ReportList.h"
#include "query/AskedGames.h"
#include "query/FoundRows.h"
#include "query/FoundServerCsv.h"
#include "query/ServerSummary.h"
#include "query/StatusQueryService.h"
#include "scanner/AddressRange.h"
#include "scanner/Scanner.h"
#include "windows/AccessibleFactory.h"
#include "windows/Form2.h"
#include "windows/FormLook.h"
#include "windows/GameCheckBox.h"
#include "windows/GlyphAccessible.h"
#include "windows/JoinServer.h"
#include "windows/ListMenu.h"
#include "windows/LiveList.h"
#include "windows/PictureBox.h"
#include "windows/Pictures.h"
#include "windows/PlayersWindow.h"
#include "windows/ProgressLabel.h"
#include "windows/ScreenPlacement.h"
#include "windows/ShownRows.h"
#include "windows/VersionText.h"
#include "windows/WindowDrag.h"
#include "windows/WindowSettings.h"
#include "windows/XpButtonWidget.h"

namespace qv {

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      endProgram([] { std::_Exit(0); }),
      background_(LoadPicture(assets::Background)),
      clock_(std::make_unique<SystemTickClock>()),
      winsock1_(new EpollProbeSet(this)),
      listItems_(new ReportList(this)),
      joinServer_(new JoinServer(this)),
      drag_(new WindowDrag(*this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvalinth"));
    // From the file, so the icon keeps both of its images (16 x 16 and 32 x 32) for the window
    // manager to choose from; an icon made from one picture would keep one size.
    setWindowIcon(QIcon(QString::fromLatin1(assets::Icon)));
    setFixedSize(ClientWidth, ClientHeight);
    QPalette look = palette();
    look.setColor(QPalette::Window, ToQColor(FormBackColor));
    setPalette(look);
    setAutoFillBackground(true);
    // Moves over the bare background put the glyphs back to normal, so they must arrive without a
    // button held.
    setMouseTracking(true);

    InstallAccessibleFactory(&GlyphAccessible::Factory);
    ui_.Setup(*this);
    ui_.AttachListModel(new ShownRows(listItems_, this));
    winsock1_->setObjectName(QStringLiteral("Winsock1(0)"));
    scanner_ = std::make_unique<Scanner>(*this, *winsock1_, *listItems_, *clock_);
    // The sockets are made when a run starts: a window whose user never asks opens none. The
    // asks' connections draw on the probes' descriptors.
    queries_ = std::make_unique<StatusQueryService>(*this, *listItems_, *clock_, &NewQuerySocket);
    playerQueries_ =
        std::make_unique<StatusQueryService>(*this, *listItems_, *clock_, &NewQuerySocket);
    ConnectToNetwork(*queries_, winsock1_->Budget());
    ConnectToNetwork(*playerQueries_, winsock1_->Budget());
    listMenu_ = new ListMenu(this);
    listMenu_->mnuAskAfterScan->setChecked(ReadAskAfterEveryScan());
    live_ = new LiveList(*listItems_, *this, *clock_, &NewQuerySocket, *this);
    ConnectToNetwork(live_->Queries(), winsock1_->Budget());
    listMenu_->mnuKeepListCurrent->setChecked(ReadKeepListCurrent());
    live_->SetOn(listMenu_->mnuKeepListCurrent->isChecked());
    ConnectHandlers();
    connect(drag_, &WindowDrag::Begun, this, &Form1::WindowDragBegun);
}

Form1::~Form1() = default;

void Form1::ConnectHandlers() {
    connect(ui_.Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(ui_.Text2, &QLineEdit::textChanged, this, &Form1::Text2_Change);
    connect(ui_.Text3, &QLineEdit::textChanged, this, &Form1::Text3_Change);
    connect(ui_.Text4, &QLineEdit::textChanged, this, &Form1::Text4_Change);
    connect(ui_.Text5, &QLineEdit::textChanged, this, &Form1::Text5_Change);
    connect(ui_.Text6, &QLineEdit::textChanged, this, &Form1::Text6_Change);
    connect(ui_.Text7, &QLineEdit::textChanged, this, &Form1::Text7_Change);
    connect(ui_.Text8, &QLineEdit::textChanged, this, &Form1::Text8_Change);

    connect(ui_.VykXpButton1, &XpButtonWidget::Click, this, &Form1::VykXpButton1_Click);
    connect(ui_.VykXpButton2, &XpButtonWidget::Click, this, &Form1::VykXpButton2_Click);
    connect(ui_.VykXpButton3, &XpButtonWidget::Click, this, &Form1::VykXpButton3_Click);

    connect(ui_.Label9, &FormLabel::MouseDown, this, &Form1::Label9_MouseDown);
    connect(ui_.Image5, &PictureBox::MouseDown, this, &Form1::Image5_MouseDown);
    connect(ui_.Image4, &PictureBox::MouseMove, this, &Form1::Image4_MouseMove);
    connect(ui_.Image2, &PictureBox::MouseMove, this, &Form1::Image2_MouseMove);
    connect(ui_.Image1, &PictureBox::Click, this, &Form1::Image1_Click);
    connect(ui_.Image3, &PictureBox::Click, this, &Form1::Image3_Click);
    // An assistive-technology press on either picture of a glyph does what a click on the lit
    // picture does: the lit one is hidden whenever the pointer is not over it.
    connect(ui_.Image1, &PictureBox::AccessiblePressed, this, &Form1::Image1_Click);
    connect(ui_.Image2, &PictureBox::AccessiblePressed, this, &Form1::Image1_Click);
    connect(ui_.Image3, &PictureBox::AccessiblePressed, this, &Form1::Image3_Click);
    connect(ui_.Image4, &PictureBox::AccessiblePressed, this, &Form1::Image3_Click);

    // The list's own events are watched for its context menu: the view and its viewport each get
    // a share of them (the pointer's on the viewport, the keyboard's on the view).
    ui_.ListView1->installEventFilter(this);
    ui_.ListView1->viewport()->installEventFilter(this);
    connect(listMenu_->mnuAskServers, &QAction::triggered, this, &Form1::mnuAskServers_Click);
    connect(listMenu_->mnuFindServers, &QAction::triggered, this, &Form1::mnuFindServers_Click);
    connect(listMenu_->mnuFindEveryGame, &QAction::triggered, this, &Form1::mnuFindEveryGame_Click);
    connect(listMenu_->mnuAskAfterScan, &QAction::triggered, this, &Form1::mnuAskAfterScan_Click);
    connect(listMenu_->mnuKeepListCurrent, &QAction::triggered, this,
            &Form1::mnuKeepListCurrent_Click);
    connect(listMenu_->mnuCopyAddress, &QAction::triggered, this, &Form1::mnuCopyAddress_Click);
    connect(listMenu_->mnuCopyList, &QAction::triggered, this, &Form1::mnuCopyList_Click);
    connect(listMenu_->mnuShowPlayers, &QAction::triggered, this, &Form1::mnuShowPlayers_Click);
    connect(listMenu_->mnuJoinServer, &QAction::triggered, this, &Form1::mnuJoinServer_Click);
    connect(queries_.get(), &StatusQueryService::RowEnded, this, &Form1::QueryRowEnded);
    connect(playerQueries_.get(), &StatusQueryService::RowEnded, this,
            [this](int row, const RowQuery& result) {
                if (row != playersRow_ || !playersWindow_) return;
                playersAnswered_ = true;
                playersWindow_->Answered(result.outcome == QueryOutcome::Answered
                                             ? result.info.playerList
                                             : std::nullopt);
            });
    connect(playerQueries_.get(), &StatusQueryService::Finished, this, [this] {
        // A row that was no server to ask ends the run without a word.
        if (!playersAnswered_ && playersWindow_) playersWindow_->Answered(std::nullopt);
    });
    // The view's row n is the list's row n + 1.
    connect(ui_.ListView1, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { ListView1_DblClick(index.row() + 1); });
}

void Form1::SetSplash(std::unique_ptr<Form2> splash) {
    splash_ = std::move(splash);
}

void Form1::Show() {
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    CentreOnScreen(*this);
    show();
    ui_.ListView1->setFocus(Qt::OtherFocusReason);
}

void Form1::Form_Load() {
    setWindowTitle(MainCaption());
    for (int i = 0; i <= LastGameRow(); ++i) {
        // A check box fills its background with its background role (the button colour), not
        // the window colour.
        QCheckBox* check = ui_.Check1[i];
        QPalette look = check->palette();
        look.setColor(check->backgroundRole(), ToQColor(SkinColor));
        check->setPalette(look);
    }
    scanner_->Load();
    UnloadSplash();
}

void Form1::UnloadSplash() {
    if (!splash_) return;
    splash_->hide();
    // Destroyed now, while its own load step is still on the stack: that step touches nothing of
    // the splash once the main window's show returns.
    splash_.reset();
}

void Form1::BuildAddressList() {
    scanner_->BuildAddressList();
}

void Form1::VykXpButton1_Click() {
    // A click while a run goes on comes back from the scanner at once, and must not touch the
    // queries that the run's own click will start.
    if (scanner_->ScanBusy) {
        scanner_->Refresh();
        return;
    }
    // A new run empties the list: queries about the old rows have nothing left to fill.
    queries_->Stop();
    live_->Stop();
    scanner_->Refresh();
    // An octet box edited during the run replaced the list the run went on with: the list as the
    // run left it is the one it covered last.
    AskAfterScan(scanner_->addressList);
}

void Form1::VykXpButton2_Click() {
    // With nothing listed there is no run, and so nothing to follow it.
    if (scanner_->ScanBusy || listItems_->Count() == 0) {
        scanner_->QuickRefresh();
        return;
    }
    // The run goes over the addresses listed now and empties the list first: they are taken
    // here, so that the servers that answer only their query are asked again too.
    const AddressList listed = scanner_->ListedAddresses();
    queries_->Stop();
    live_->Stop();
    scanner_->QuickRefresh();
    AskAfterScan(listed);
}

void Form1::VykXpButton3_Click() {
    scanner_->Cancel();
    queries_->Stop();
    playerQueries_->Stop();
    live_->Stop();
}

void Form1::AskAfterScan(const AddressList& targets) {
    if (scanner_->CancelRequested) return;
    // The list is the run's now: live rounds go on over it.
    live_->Resume();
    if (!listMenu_->mnuAskAfterScan->isChecked()) return;
    queries_->Sweep(targets, TickedGames(*this), QuerySettings{});
}

void Form1::ListView1_ContextMenu(QPoint viewportPosition, bool fromKeyboard) {
    QTreeView* const list = ui_.ListView1;
    QModelIndex row;
    QPoint at = viewportPosition;
    if (fromKeyboard) {
        const QItemSelectionModel* selection = list->selectionModel();
        row = selection->isRowSelected(list->currentIndex().row())
                  ? list->currentIndex()
                  : selection->selectedRows().value(0);
        // Below the row it concerns when that is in sight, else at the list's top-left corner.
        const QRect shown = row.isValid() ? list->visualRect(row) : QRect();
        at = list->viewport()->rect().contains(shown.bottomLeft()) ? shown.bottomLeft()
                                                                   : QPoint(0, 0);
    } else {
        row = list->indexAt(viewportPosition);
    }
    // The view's row n is the list's row n + 1.
    menuRowAddress_ =
        row.isValid() ? FoundRowAddress(*listItems_, row.row() + 1, *this) : std::nullopt;
    menuRowJoinUrl_ =
        row.isValid() ? FoundRowJoinUrl(*listItems_, row.row() + 1, *this) : std::nullopt;
    menuRow_ = row.isValid() && menuRowAddress_ ? row.row() + 1 : 0;
    listMenu_->mnuShowPlayers->setEnabled(menuRow_ != 0);
    listMenu_->mnuCopyAddress->setEnabled(menuRowAddress_.has_value());
    listMenu_->mnuJoinServer->setEnabled(menuRowJoinUrl_.has_value());
    // Not exec(): a scan runs its loop through the event loop, and must go on while the menu is
    // open.
    listMenu_->popup(list->viewport()->mapToGlobal(at));
    // From the keyboard the first item is lit at once, as menus opened by keys are, so that the
    // arrow keys start from it and a screen reader announces it.
    if (fromKeyboard) listMenu_->setActiveAction(listMenu_->mnuAskServers);
}

void Form1::mnuAskServers_Click() {
    queries_->AskListedRows(QuerySettings{});
    live_->Resume();
}

void Form1::mnuFindServers_Click() {
    // The boxes themselves: during a Quick refresh the scanner's list holds the listed addresses.
    queries_->Sweep(AddressListFromBoxes(*this), TickedGames(*this), QuerySettings{});
    live_->Resume();
}

void Form1::mnuFindEveryGame_Click() {
    // The same sweep as above, broadcasts first where the range reaches this machine's own
    // subnets, for every game: the window's four on their port boxes' ports, ticked or not.
    queries_->Sweep(AddressListFromBoxes(*this), EveryGame(*this), QuerySettings{});
}

void Form1::mnuAskAfterScan_Click() {
    WriteAskAfterEveryScan(listMenu_->mnuAskAfterScan->isChecked());
}

void Form1::mnuKeepListCurrent_Click() {
    const bool on = listMenu_->mnuKeepListCurrent->isChecked();
    WriteKeepListCurrent(on);
    live_->SetOn(on);
}

void Form1::mnuCopyAddress_Click() {
    if (menuRowAddress_) QGuiApplication::clipboard()->setText(*menuRowAddress_);
}

void Form1::mnuCopyList_Click() {
    QGuiApplication::clipboard()->setText(FoundServerCsv(*listItems_, *this));
}

void Form1::mnuShowPlayers_Click() {
    if (menuRow_ == 0 || menuRow_ > listItems_->Count()) return;
    if (!playersWindow_) playersWindow_ = new PlayersWindow(this);
    playersRow_ = menuRow_;
    playersAnswered_ = false;
    const QString name = listItems_->Text(playersRow_);
    const QString address = menuRowAddress_.value_or(listItems_->SubItem(playersRow_, IPSubItem));
    playersWindow_->Asking(name == UnknownCell ? address : name, address);
    playerQueries_->AskPlayers({playersRow_}, QuerySettings{});
}

void Form1::QueryRowEnded(int row, const RowQuery& result) {
    live_->RowEnded(row, result);
    if (result.kind != QueryKind::Info || result.outcome != QueryOutcome::Answered) return;
    listItems_->SetToolTipText(row, ServerSummary(result.info));
}

void Form1::mnuJoinServer_Click() {
    if (menuRowJoinUrl_) joinServer_->Join(*menuRowJoinUrl_);
}

void Form1::ListView1_DblClick(int row) {
    if (const auto link = FoundRowJoinUrl(*listItems_, row, *this)) joinServer_->Join(*link);
}

void Form1::Form_MouseDown(Qt::MouseButton button, QPointF globalPosition) {
    BeginWindowDrag(button, globalPosition);
}
void Form1::Label9_MouseDown(Qt::MouseButton button, QPointF globalPosition) {
    BeginWindowDrag(button, globalPosition);
}
void Form1::Image5_MouseDown(Qt::MouseButton button, QPointF globalPosition) {
    BeginWindowDrag(button, globalPosition);
}

void Form1::Form_MouseMove() {
    if (ui_.Image1->isVisible()) ui_.Image1->hide();
    if (ui_.Image3->isVisible()) ui_.Image3->hide();
}

void Form1::Image4_MouseMove() {
    if (ui_.Image3->isHidden()) ui_.Image3->show();
}

void Form1::Image2_MouseMove() {
    if (ui_.Image1->isHidden()) ui_.Image1->show();
}

void Form1::Image1_Click() {
    endProgram();
}

void Form1::Image3_Click() {
    showMinimized();
    ui_.Image3->hide();
}

void Form1::BeginWindowDrag(Qt::MouseButton button, QPointF globalPosition) {
    drag_->Begin(button, globalPosition);
}

int Form1::LastGameRow() const {
    return static_cast<int>(ui_.Check1.size()) - 1;
}

TickState Form1::GameTick(int row) const {
    return TickStateOf(ui_.Check1[row]->checkState());
}

QString Form1::GameCaption(int row) const {
    return ui_.Check1[row]->text();
}
QString Form1::GamePortText(int row) const {
    return ui_.txtPort[row]->text();
}

QString Form1::OctetBoxText(OctetBox box) const {
    return ui_.Box(box)->text();
}
void Form1::SetOctetBoxText(OctetBox box, const QString& text) {
    ui_.Box(box)->setText(text);
}

void Form1::ShowProgress(const ScanProgress& progress) {
    ui_.Label1->SetCount(progress.addressesScanned);
    ui_.Label10->SetCount(progress.connections);
}

void Form1::LetEventsRun() {
    // The probes' outcomes first, straight from the probe set: the whole pass that follows then
    // finds the probe set's descriptor idle, and Qt's delivery of its readiness (an event through
    // the application's notify and a signal) is left out. The pass itself is unchanged: input,
    // timers, repaints and every other descriptor are handled as before.
    winsock1_->HandleReadiness();
    QCoreApplication::processEvents();
}

void Form1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

void Form1::mousePressEvent(QMouseEvent* event) {
    // Only presses on the bare background arrive here: every control keeps its own.
    Form_MouseDown(event->button(), event->globalPosition());
    event->accept();
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    Form_MouseMove();
    event->accept();
}

void Form1::closeEvent(QCloseEvent* event) {
    queries_->Stop();
    playerQueries_->Stop();
    live_->Stop();
    QWidget::closeEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    QTreeView* const list = ui_.ListView1;
    if (watched != list && watched != list->viewport()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ContextMenu) {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        const QPoint position =
            watched == list ? list->viewport()->mapFrom(list, request->pos()) : request->pos();
        ListView1_ContextMenu(position, request->reason() != QContextMenuEvent::Mouse);
        return true;
    }
    // The Menu key comes as a context-menu request from the platform; Shift+F10 does not.
    if (event->type() == QEvent::KeyPress && watched == list) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            ListView1_ContextMenu(QPoint(), true);
            return true;
        }
        // Enter on the selected row joins its server, as a double click does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            list->selectionModel()->isRowSelected(list->currentIndex().row())) {
            ListView1_DblClick(list->currentIndex().row() + 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv
