#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "scanner/ScannerForms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class QAbstractItemModel;

namespace qv {

// A plain widget host of the scanner for the benchmark: the window's kinds of controls (check
// boxes, line edits, labels, a table view on the found-server rows) at fixed places, so that a
// scan pays what the window pays for label repaints and list updates, without the skinned window.
// Like the window's progress labels, a caption set at every position is stored at once and shown
// by a coalescing timer a few dozen times a second: no screen shows more, and painting a label
// per position would set the pace of the scan.
class WidgetForms : public QWidget, public ScannerForms {
public:
    explicit WidgetForms(QAbstractItemModel* rows, QWidget* parent = nullptr);

    int Check1UBound() const override;
    int Check1Value(int i) const override;
    QString Check1Caption(int i) const override;
    QString TxtPortText(int i) const override;
    QString BoxText(OctetBox box) const override;
    void SetBoxText(OctetBox box, const QString& text) override;
    void SetLabel1Caption(const QString& text) override;
    void SetLabel10Caption(const QString& text) override;
    void DoEvents() override;

    void Tick(int row, const QString& port);
    // Shows the captions last set.
    void FlushLabels();

    // Raised by every octet box's change of text, typed or set.
    std::function<void()> onBoxChange;

private:
    std::array<QCheckBox*, 4> check1_{};
    std::array<QLineEdit*, 4> txtPort_{};
    std::array<QLineEdit*, 8> boxes_{};
    QLabel* label1_ = nullptr;
    QLabel* label10_ = nullptr;
    QTableView* listView1_ = nullptr;
    QString caption1_;
    QString caption10_;
    QTimer labelRefresh_;
};

}  // namespace qv
