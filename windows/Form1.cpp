#include "windows/Form1.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>
#include <cstdlib>

#include "assets/Assets.h"
#include "net/EpollProbeSet.h"
#include "net/SystemTickClock.h"
#include "platform/ReportList.h"
#include "scanner/GameCatalogue.h"
#include "scanner/Scanner.h"
#include "windows/Form2.h"
#include "windows/FormLook.h"
#include "windows/GameCheckBox.h"
#include "windows/GlyphAccessible.h"
#include "windows/PictureBox.h"
#include "windows/Pictures.h"
#include "windows/ProgressLabel.h"
#include "windows/ScreenPlacement.h"
#include "windows/ShownRows.h"
#include "windows/VersionText.h"
#include "windows/WindowDrag.h"
#include "windows/XpButtonWidget.h"

namespace qv {

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      endProgram([] { std::_Exit(0); }),
      background_(LoadPicture(assets::Background)),
      clock_(std::make_unique<SystemTickClock>()),
      winsock1_(new EpollProbeSet(this)),
      listItems_(new ReportList(this)),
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

    GlyphAccessible::Install();
    ui_.Setup(*this);
    ui_.AttachListModel(new ShownRows(listItems_, this));
    winsock1_->setObjectName(QStringLiteral("Winsock1(0)"));
    scanner_ = std::make_unique<Scanner>(*this, *winsock1_, *listItems_, *clock_);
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
    scanner_->Refresh();
}
void Form1::VykXpButton2_Click() {
    scanner_->QuickRefresh();
}
void Form1::VykXpButton3_Click() {
    scanner_->Cancel();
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

}  // namespace qv
