#pragma once

#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "query/StatusQueryService.h"
#include "scanner/AddressList.h"
#include "scanner/ScannerForms.h"
#include "windows/Form1Layout.h"

class QLineEdit;

namespace qv {

class EpollProbeSet;
class Form2;
class JoinServer;
class LiveList;
class PlayersWindow;
class ListMenu;
class ReportList;
class Scanner;
class SystemTickClock;
class WindowDrag;

// The main window: a borderless, picture-skinned window of fixed size that hosts the scanner. It
// owns the scanner state, the probe set `Winsock1` and the found-server rows of `ListView1`, and
// gives the scanner its controls through ScannerForms. The list's context menu runs the games'
// status queries beside the window, on its event loop; nothing but the TCP probes is sent unless
// the user asks for them there.
class Form1 : public QWidget, public ScannerForms {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The splash window, which the load step unloads.
    void SetSplash(std::unique_ptr<Form2> splash);
    Form2* Splash() const { return splash_.get(); }

    // Shows the window, running its load step first the first time.
    void Show();
    bool Loaded() const { return loaded_; }

    // Load step
    void Form_Load();

    // Octet boxes: each change rebuilds the target list and does nothing else.
    void Text1_Change() { BuildAddressList(); }
    void Text2_Change() { BuildAddressList(); }
    void Text3_Change() { BuildAddressList(); }
    void Text4_Change() { BuildAddressList(); }
    void Text5_Change() { BuildAddressList(); }
    void Text6_Change() { BuildAddressList(); }
    void Text7_Change() { BuildAddressList(); }
    void Text8_Change() { BuildAddressList(); }

    // Push buttons
    void VykXpButton1_Click();
    void VykXpButton2_Click();
    void VykXpButton3_Click();

    // Window chrome
    void Form_MouseDown(Qt::MouseButton button, QPointF globalPosition);
    void Label9_MouseDown(Qt::MouseButton button, QPointF globalPosition);
    void Image5_MouseDown(Qt::MouseButton button, QPointF globalPosition);
    void Form_MouseMove();
    void Image4_MouseMove();
    void Image2_MouseMove();
    void Image1_Click();
    void Image3_Click();

    // The found-server list's context menu: a right click on the list opens it, and so do the Menu
    // key and Shift+F10 while the list has the focus. `viewportPosition` is where the pointer was
    // in the list's viewport; a menu from the keyboard concerns the selected row instead.
    void ListView1_ContextMenu(QPoint viewportPosition, bool fromKeyboard);
    void mnuAskServers_Click();
    void mnuFindServers_Click();
    void mnuFindEveryGame_Click();
    void mnuAskAfterScan_Click();
    void mnuKeepListCurrent_Click();
    void mnuCopyAddress_Click();
    void mnuCopyList_Click();
    void mnuShowPlayers_Click();
    void mnuJoinServer_Click();
    // A double click on a row, or Enter on the selected one, joins its server, as "Join server"
    // does; `row` counts from 1. Nothing else: no scan starts and the list stays as it is.
    void ListView1_DblClick(int row);

    // ScannerForms
    int LastGameRow() const override;
    TickState GameTick(int row) const override;
    QString GameCaption(int row) const override;
    QString GamePortText(int row) const override;
    QString OctetBoxText(OctetBox box) const override;
    void SetOctetBoxText(OctetBox box, const QString& text) override;
    void ShowProgress(const ScanProgress& progress) override;
    void LetEventsRun() override;

    const Form1Layout& Controls() const { return ui_; }
    Scanner& Scanner1() { return *scanner_; }
    EpollProbeSet& Winsock1() { return *winsock1_; }
    ReportList& ListItems() { return *listItems_; }
    ListMenu& ListMenu1() { return *listMenu_; }
    StatusQueryService& Queries() { return *queries_; }
    PlayersWindow* Players() const { return playersWindow_; }
    LiveList& Live() { return *live_; }

    // How the program ends from the close glyph: at once, with status 0, nothing closed in order.
    // Tests put something harmless here.
    std::function<void()> endProgram;

    static constexpr int ClientWidth = 470;
    static constexpr int ClientHeight = 302;

signals:
    // A press on a drag area has started moving the window.
    void WindowDragBegun();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildAddressList();
    // After a scan run that was not cancelled, when the user chose so: one sweep over the run's
    // targets fills the rows the run listed and adds the servers that answer only their query.
    void AskAfterScan(const AddressList& targets);
    // A row's status query ended: an answered one shows what it said when the pointer rests on it.
    void QueryRowEnded(int row, const RowQuery& result);
    void BeginWindowDrag(Qt::MouseButton button, QPointF globalPosition);
    void UnloadSplash();
    void ConnectHandlers();

    Form1Layout ui_;
    QPixmap background_;
    std::unique_ptr<SystemTickClock> clock_;
    EpollProbeSet* winsock1_;
    ReportList* listItems_;
    std::unique_ptr<Scanner> scanner_;
    std::unique_ptr<StatusQueryService> queries_;
    ListMenu* listMenu_;
    // What "Copy address" copies: the address of the row the menu was opened for, read then; and
    // the link "Join server" opens.
    std::optional<QString> menuRowAddress_;
    std::optional<QUrl> menuRowJoinUrl_;
    int menuRow_ = 0;
    JoinServer* joinServer_;
    // "Show players" asks beside any other run, which goes on meanwhile.
    std::unique_ptr<StatusQueryService> playerQueries_;
    PlayersWindow* playersWindow_ = nullptr;
    // "Keep the list current": its rounds run on a service of their own.
    LiveList* live_;
    int playersRow_ = 0;
    bool playersAnswered_ = false;
    WindowDrag* drag_;
    std::unique_ptr<Form2> splash_;
    bool loaded_ = false;
};

}  // namespace qv
