#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "scanner/GameTable.h"
#include "scanner/ScannerForms.h"

class QCheckBox;
class QLineEdit;
class QTableView;
class QAbstractItemModel;

namespace qv {

class ProgressLabel;

// A plain widget host of the scanner for the benchmark: the window's kinds of controls (check
// boxes, line edits, labels, a table view on the found-server rows) at fixed places, so that a
// scan pays what the window pays for label repaints and list updates, without the skinned window.
// The progress labels are the window's own coalescing ProgressLabel.
class WidgetForms : public QWidget, public ScannerForms {
public:
    explicit WidgetForms(QAbstractItemModel* rows, QWidget* parent = nullptr);

    int LastGameRow() const override;
    TickState GameTick(int row) const override;
    QString GameCaption(int row) const override;
    QString GamePortText(int row) const override;
    QString OctetBoxText(OctetBox box) const override;
    void SetOctetBoxText(OctetBox box, const QString& text) override;
    void ShowProgress(const ScanProgress& progress) override;
    void LetEventsRun() override;

    void Tick(int row, const QString& port);
    // Shows the captions last set.
    void FlushLabels();

    // Raised by every octet box's change of text, typed or set.
    std::function<void()> onBoxChange;

private:
    std::array<QCheckBox*, GameTableRows> check1_{};
    std::array<QLineEdit*, GameTableRows> txtPort_{};
    std::array<QLineEdit*, 8> boxes_{};
    ProgressLabel* label1_ = nullptr;
    ProgressLabel* label10_ = nullptr;
    QTableView* listView1_ = nullptr;
};

}  // namespace qv
