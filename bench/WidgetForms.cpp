#include "WidgetForms.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>

#include "scanner/AddressRange.h"
#include "scanner/GameTable.h"
#include "scanner/ScannerForms.h"
#include "windows/GameCheckBox.h"
#include "windows/ProgressLabel.h"

namespace qv {
WidgetForms::WidgetForms(QAbstractItemModel* rows, QWidget* parent) : QWidget(parent) {
    // Fixed places, as in the window: no layout manager recomputes sizes when a caption changes.
    for (int i = 0; i < static_cast<int>(GameTableRows); ++i) {
        const GameRow& game = GameTable()[static_cast<std::size_t>(i)];
        check1_[i] = new QCheckBox(game.caption, this);
        check1_[i]->setTristate(true);
        txtPort_[i] = new QLineEdit(game.initialPort, this);
        check1_[i]->setGeometry(8, 8 + 24 * i, 160, 20);
        txtPort_[i]->setGeometry(176, 8 + 24 * i, 60, 20);
    }
    // Text1 to Text8 with the window's initial texts.
    for (int b = 0; b < 8; ++b) {
        boxes_[b] = new QLineEdit(InitialOctetBoxText(static_cast<OctetBox>(b)), this);
        boxes_[b]->setGeometry(256 + 44 * (b % 4), 8 + 24 * (b / 4), 40, 20);
        connect(boxes_[b], &QLineEdit::textChanged, this, [this] {
            if (onBoxChange) onBoxChange();
        });
    }
    label1_ = new ProgressLabel(QStringLiteral("Label1"), AddressesScannedText, this);
    label10_ = new ProgressLabel(QStringLiteral("Label10"), ConnectionsText, this);
    label1_->setGeometry(8, 112, 240, 20);
    label10_->setGeometry(256, 112, 240, 20);
    listView1_ = new QTableView(this);
    listView1_->setModel(rows);
    listView1_->setGeometry(8, 140, 624, 332);
    resize(640, 480);
}

int WidgetForms::LastGameRow() const {
    return static_cast<int>(check1_.size()) - 1;
}

TickState WidgetForms::GameTick(int row) const {
    return TickStateOf(check1_[row]->checkState());
}

QString WidgetForms::GameCaption(int row) const {
    return check1_[row]->text();
}

QString WidgetForms::GamePortText(int row) const {
    return txtPort_[row]->text();
}

QString WidgetForms::OctetBoxText(OctetBox box) const {
    return boxes_[static_cast<std::size_t>(box)]->text();
}

void WidgetForms::SetOctetBoxText(OctetBox box, const QString& text) {
    boxes_[static_cast<std::size_t>(box)]->setText(text);
}

void WidgetForms::ShowProgress(const ScanProgress& progress) {
    label1_->SetCount(progress.addressesScanned);
    label10_->SetCount(progress.connections);
}

void WidgetForms::FlushLabels() {
    label1_->Flush();
    label10_->Flush();
}

void WidgetForms::LetEventsRun() {
    QCoreApplication::processEvents();
}

void WidgetForms::Tick(int row, const QString& port) {
    check1_[row]->setCheckState(Qt::Checked);
    txtPort_[row]->setText(port);
}

}  // namespace qv
