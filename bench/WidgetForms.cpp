#include "bench/WidgetForms.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "scanner/GameTable.h"

namespace qv {
namespace {

// The window's progress labels show their latest caption at this interval.
constexpr int LabelRefreshMilliseconds = 40;

}  // namespace

WidgetForms::WidgetForms(QAbstractItemModel* rows, QWidget* parent) : QWidget(parent) {
    // Fixed places, as in the window: no layout manager recomputes sizes when a caption changes.
    for (int i = 0; i < 4; ++i) {
        const GameRow& game = GameTable()[static_cast<std::size_t>(i)];
        check1_[i] = new QCheckBox(game.caption, this);
        check1_[i]->setTristate(true);
        txtPort_[i] = new QLineEdit(game.initialPort, this);
        check1_[i]->setGeometry(8, 8 + 24 * i, 160, 20);
        txtPort_[i]->setGeometry(176, 8 + 24 * i, 60, 20);
    }
    // Text1 to Text8 with the window's initial texts.
    const char* initial[8] = {"20", "255", "255", "255", "255", "1", "255", "255"};
    for (int b = 0; b < 8; ++b) {
        boxes_[b] = new QLineEdit(QString::fromLatin1(initial[b]), this);
        boxes_[b]->setGeometry(256 + 44 * (b % 4), 8 + 24 * (b / 4), 40, 20);
        connect(boxes_[b], &QLineEdit::textChanged, this, [this] {
            if (onBoxChange) onBoxChange();
        });
    }
    label1_ = new QLabel(this);
    label10_ = new QLabel(this);
    label1_->setGeometry(8, 112, 240, 20);
    label10_->setGeometry(256, 112, 240, 20);
    listView1_ = new QTableView(this);
    listView1_->setModel(rows);
    listView1_->setGeometry(8, 140, 624, 332);
    resize(640, 480);
    labelRefresh_.setSingleShot(true);
    labelRefresh_.setInterval(LabelRefreshMilliseconds);
    labelRefresh_.setTimerType(Qt::CoarseTimer);
    connect(&labelRefresh_, &QTimer::timeout, this, &WidgetForms::FlushLabels);
}

int WidgetForms::Check1UBound() const {
    return static_cast<int>(check1_.size()) - 1;
}

int WidgetForms::Check1Value(int i) const {
    switch (check1_[i]->checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
    }
    return 0;
}

QString WidgetForms::Check1Caption(int i) const {
    return check1_[i]->text();
}
QString WidgetForms::TxtPortText(int i) const {
    return txtPort_[i]->text();
}
QString WidgetForms::BoxText(OctetBox box) const {
    return boxes_[static_cast<std::size_t>(box)]->text();
}
void WidgetForms::SetBoxText(OctetBox box, const QString& text) {
    boxes_[static_cast<std::size_t>(box)]->setText(text);
}
void WidgetForms::SetLabel1Caption(const QString& text) {
    caption1_ = text;
    if (!labelRefresh_.isActive()) labelRefresh_.start();
}

void WidgetForms::SetLabel10Caption(const QString& text) {
    caption10_ = text;
    if (!labelRefresh_.isActive()) labelRefresh_.start();
}

void WidgetForms::FlushLabels() {
    labelRefresh_.stop();
    if (label1_->text() != caption1_) label1_->setText(caption1_);
    if (label10_->text() != caption10_) label10_->setText(caption10_);
}
void WidgetForms::DoEvents() {
    QCoreApplication::processEvents();
}

void WidgetForms::Tick(int row, const QString& port) {
    check1_[row]->setCheckState(Qt::Checked);
    txtPort_[row]->setText(port);
}

}  // namespace qv
