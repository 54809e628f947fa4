#pragma once

#include <array>

#include "scanner/GameTable.h"
#include "scanner/ScannerForms.h"

class QAbstractItemModel;
class QCheckBox;
class QLineEdit;
class QTreeView;
class QWidget;

namespace qv {

class FormLabel;
class PictureBox;
class PictureContainer;
class ProgressLabel;
class XpButtonWidget;

// The 32 controls of the main window, created at their designed places. Positions and sizes are
// 96-dpi pixels from the top-left of the control's container (the window, or the inner area of
// Picture1 or Picture2). Creation order is stacking order: a later sibling lies above an earlier
// one, which puts the hover glyphs above the normal ones and the port boxes above the check boxes.
class Form1Layout {
public:
    void Setup(QWidget& form1);
    // Puts the found-server rows into the list and gives its four columns their widths.
    void AttachListModel(QAbstractItemModel* rows);
    // The octet box with the given control name.
    QLineEdit* Box(OctetBox box) const;

    // Title band
    PictureBox* Image5 = nullptr;
    FormLabel* Label9 = nullptr;
    PictureBox* Image4 = nullptr;
    PictureBox* Image3 = nullptr;
    PictureBox* Image2 = nullptr;
    PictureBox* Image1 = nullptr;

    // Address range
    FormLabel* Label2 = nullptr;
    PictureContainer* Picture1 = nullptr;
    QLineEdit* Text3 = nullptr;
    FormLabel* Label3 = nullptr;
    QLineEdit* Text4 = nullptr;
    FormLabel* Label4 = nullptr;
    QLineEdit* Text5 = nullptr;
    FormLabel* Label5 = nullptr;
    QLineEdit* Text6 = nullptr;
    PictureContainer* Picture2 = nullptr;
    QLineEdit* Text8 = nullptr;
    FormLabel* Label8 = nullptr;
    QLineEdit* Text7 = nullptr;
    FormLabel* Label7 = nullptr;
    QLineEdit* Text2 = nullptr;
    FormLabel* Label6 = nullptr;
    QLineEdit* Text1 = nullptr;

    // Game table
    std::array<QCheckBox*, GameTableRows> Check1{};
    std::array<QLineEdit*, GameTableRows> txtPort{};

    // Found-server list, buttons, progress
    QTreeView* ListView1 = nullptr;
    XpButtonWidget* VykXpButton1 = nullptr;
    XpButtonWidget* VykXpButton2 = nullptr;
    XpButtonWidget* VykXpButton3 = nullptr;
    ProgressLabel* Label1 = nullptr;
    ProgressLabel* Label10 = nullptr;

    static constexpr int ListColumnWidth = 100;

private:
    void SetupTitleBand(QWidget& form1);
    void SetupRange(QWidget& form1);
    void SetupGameTable(QWidget& form1);
    void SetupListAndButtons(QWidget& form1);
    void SetupTabOrder();
    void SetupAccessibleNames();
};

}  // namespace qv
