#include "windows/Form1Layout.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QWidget>

#include "assets/Assets.h"
#include "platform/SystemColors.h"
#include "scanner/AddressRange.h"
#include "scanner/GameTable.h"
#include "scanner/ScannerForms.h"
#include "windows/FormLabel.h"
#include "windows/FormLook.h"
#include "windows/GameCheckBox.h"
#include "windows/PictureBox.h"
#include "windows/PictureContainer.h"
#include "windows/Pictures.h"
#include "windows/ProgressLabel.h"
#include "windows/XpButtonWidget.h"
#include "xpbutton/FontObject.h"
#include "xpbutton/PropertyBag.h"

namespace qv {
namespace {

constexpr int OctetBoxLength = 3;
constexpr int OctetBoxSize = 19;
constexpr int OctetBoxTop = 2;
constexpr int DotLabelTop = 2;

QLineEdit* MakeOctetBox(QWidget* row, const QString& name, int left, const QString& text) {
    auto* box = new QLineEdit(row);
    box->setObjectName(name);
    box->setFrame(false);
    box->setMaxLength(OctetBoxLength);
    box->setFont(OctetBoxFont());
    box->setText(text);
    box->setGeometry(left, OctetBoxTop, OctetBoxSize, OctetBoxSize);
    return box;
}

FormLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, int left,
                     int top) {
    auto* label = new FormLabel(name, caption, parent);
    label->move(left, top);
    return label;
}

PictureBox* MakePicture(QWidget* parent, const QString& name, const char* path, int left, int top,
                        int size) {
    auto* picture = new PictureBox(name, LoadPicture(path), parent);
    picture->setGeometry(left, top, size, size);
    return picture;
}

// One row of the range: four octet boxes left to right with a dot between each two, made in
// that order. Each box is named and starts with its initial text; each dot is a label of its own.
struct OctetBoxCell {
    QLineEdit** box;
    const char* name;
    OctetBox id;
};
struct DotCell {
    FormLabel** label;
    const char* name;
};
void MakeOctetRow(QWidget* row, const std::array<OctetBoxCell, 4>& boxes,
                  const std::array<DotCell, 3>& dots) {
    constexpr int BoxLeft[4] = {2, 32, 64, 96};
    constexpr int DotLeft[3] = {25, 55, 87};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        *boxes[i].box = MakeOctetBox(row, QString::fromLatin1(boxes[i].name), BoxLeft[i],
                                     InitialOctetBoxText(boxes[i].id));
        if (i < dots.size()) {
            *dots[i].label = MakeLabel(row, QString::fromLatin1(dots[i].name), QStringLiteral("."),
                                       DotLeft[i], DotLabelTop);
        }
    }
}

// One of the three push buttons, loaded from its stored set as the window designed it: the caption,
// the window-frame colour for the caption, black while hovered, and the window's font. "Enabled"
// is not stored, so the button loads enabled. The keys are in lower case, as the window stored
// them; the set matches keys whatever their case.
XpButtonWidget* MakeXpButton(QWidget& form1, const QString& name, const QString& caption,
                             int left) {
    constexpr int ButtonTop = 272, ButtonWidth = 97, ButtonHeight = 23;
    FontObject font;
    font.Name = QStringLiteral("MS Sans Serif");
    font.Size = 8.25;
    font.Weight = 400;
    font.Charset = 0;
    PropertyBag stored;
    stored.Write(QStringLiteral("font"), QVariant::fromValue(font));
    stored.Write(QStringLiteral("caption"), caption);
    stored.Write(QStringLiteral("forecolor"),
                 QVariant::fromValue<OleColor>(SystemColor(ColorWindowFrame)));
    stored.Write(QStringLiteral("forehover"), QVariant::fromValue<OleColor>(Rgb(0, 0, 0)));
    auto* button = new XpButtonWidget(name, &form1);
    button->setObjectName(name);
    button->setGeometry(left, ButtonTop, ButtonWidth, ButtonHeight);
    button->Load(stored);
    button->setAttribute(Qt::WA_NoMousePropagation);
    return button;
}

}  // namespace

void Form1Layout::Setup(QWidget& form1) {
    // Children created after this inherit the window's font.
    form1.setFont(MsSansSerifFont());
    SetupTitleBand(form1);
    SetupRange(form1);
    SetupGameTable(form1);
    SetupListAndButtons(form1);
    SetupTabOrder();
    SetupAccessibleNames();
}

void Form1Layout::SetupTitleBand(QWidget& form1) {
    constexpr int LogoSize = 48;
    constexpr int GlyphSize = 20;
    Image5 = MakePicture(&form1, QStringLiteral("Image5"), assets::Logo, 12, 12, LogoSize);
    Label9 = new FormLabel(QStringLiteral("Label9"), QString(), &form1);
    Label9->setFont(VerdanaBoldFont());
    Label9->SetCaption(QStringLiteral("Find your quorvalinth"));
    Label9->move(72, 8);
    Image4 = MakePicture(&form1, QStringLiteral("Image4"), assets::Minimise, 408, 8, GlyphSize);
    Image3 =
        MakePicture(&form1, QStringLiteral("Image3"), assets::MinimiseHover, 408, 8, GlyphSize);
    Image2 = MakePicture(&form1, QStringLiteral("Image2"), assets::Close, 440, 8, GlyphSize);
    Image1 = MakePicture(&form1, QStringLiteral("Image1"), assets::CloseHover, 440, 8, GlyphSize);
    // Only the normal glyphs react to the pointer passing over them.
    Image4->setMouseTracking(true);
    Image2->setMouseTracking(true);
    Image3->hide();
    Image1->hide();
}

void Form1Layout::SetupRange(QWidget& form1) {
    constexpr int RowWidth = 125;
    constexpr int RowHeight = 19;
    Label2 = MakeLabel(&form1, QStringLiteral("Label2"), QStringLiteral("Range"), 336, 24);

    Picture1 = new PictureContainer(QStringLiteral("Picture1"), &form1);
    Picture1->SetBounds(QRect(338, 40, RowWidth, RowHeight));
    QWidget* from = Picture1->Client();
    MakeOctetRow(from,
                 {{{&Text3, "Text3", OctetBox::Text3},
                   {&Text4, "Text4", OctetBox::Text4},
                   {&Text5, "Text5", OctetBox::Text5},
                   {&Text6, "Text6", OctetBox::Text6}}},
                 {{{&Label3, "Label3"}, {&Label4, "Label4"}, {&Label5, "Label5"}}});

    Picture2 = new PictureContainer(QStringLiteral("Picture2"), &form1);
    Picture2->SetBounds(QRect(338, 64, RowWidth, RowHeight));
    QWidget* to = Picture2->Client();
    MakeOctetRow(to,
                 {{{&Text8, "Text8", OctetBox::Text8},
                   {&Text7, "Text7", OctetBox::Text7},
                   {&Text2, "Text2", OctetBox::Text2},
                   {&Text1, "Text1", OctetBox::Text1}}},
                 {{{&Label8, "Label8"}, {&Label7, "Label7"}, {&Label6, "Label6"}}});
}

void Form1Layout::SetupGameTable(QWidget& form1) {
    constexpr int CheckLeft = 336, PortLeft = 432, FirstRowTop = 96, RowPitch = 24;
    constexpr int CheckWidth = 105, CheckHeight = 17, PortWidth = 41, PortHeight = 19;
    const auto& games = GameTable();
    for (std::size_t i = 0; i < games.size(); ++i) {
        auto* check = new GameCheckBox(games[i].caption, &form1);
        check->setObjectName(QStringLiteral("Check1(%1)").arg(i));
        check->setGeometry(CheckLeft, FirstRowTop + RowPitch * static_cast<int>(i), CheckWidth,
                           CheckHeight);
        check->setCheckState(Qt::Unchecked);
        // Painted with the platform's control colour until the load step gives it the skin's.
        check->setAutoFillBackground(true);
        check->setAttribute(Qt::WA_NoMousePropagation);
        // The second text each check box carries (its row's initial port): kept, not shown.
        check->setProperty("initialPort", games[i].initialPort);
        Check1[i] = check;
    }
    // Created after the check boxes so that each lies above the right end of its check box.
    for (std::size_t i = 0; i < games.size(); ++i) {
        auto* port = new QLineEdit(games[i].initialPort, &form1);
        port->setObjectName(QStringLiteral("txtPort(%1)").arg(i));
        port->setGeometry(PortLeft, FirstRowTop + RowPitch * static_cast<int>(i), PortWidth,
                          PortHeight);
        port->setAttribute(Qt::WA_NoMousePropagation);
        txtPort[i] = port;
    }
}

void Form1Layout::SetupListAndButtons(QWidget& form1) {
    ListView1 = new QTreeView(&form1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(8, 72, 321, 193);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setDefaultSectionSize(ListColumnWidth);
    ListView1->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette look = ListView1->palette();
    look.setColor(QPalette::Base, ToQColor(SystemColor(ColorWindow)));
    look.setColor(QPalette::Text, ToQColor(SystemColor(ColorWindowText)));
    ListView1->setPalette(look);
    ListView1->setAttribute(Qt::WA_NoMousePropagation);

    VykXpButton1 =
        MakeXpButton(form1, QStringLiteral("VykXpButton1"), QStringLiteral("Refresh"), 8);
    VykXpButton2 =
        MakeXpButton(form1, QStringLiteral("VykXpButton2"), QStringLiteral("Quick refresh"), 120);
    VykXpButton3 =
        MakeXpButton(form1, QStringLiteral("VykXpButton3"), QStringLiteral("Cancel"), 232);

    Label1 = new ProgressLabel(QStringLiteral("Label1"), AddressesScannedText, &form1);
    Label1->move(336, 264);
    Label10 = new ProgressLabel(QStringLiteral("Label10"), ConnectionsText, &form1);
    Label10->move(336, 280);
}

QLineEdit* Form1Layout::Box(OctetBox box) const {
    switch (box) {
        case OctetBox::Text1:
            return Text1;
        case OctetBox::Text2:
            return Text2;
        case OctetBox::Text3:
            return Text3;
        case OctetBox::Text4:
            return Text4;
        case OctetBox::Text5:
            return Text5;
        case OctetBox::Text6:
            return Text6;
        case OctetBox::Text7:
            return Text7;
        case OctetBox::Text8:
            return Text8;
    }
    return Text1;
}

void Form1Layout::AttachListModel(QAbstractItemModel* rows) {
    ListView1->setModel(rows);
    for (int column = 0; column < rows->columnCount(); ++column)
        ListView1->header()->resizeSection(column, ListColumnWidth);
}

void Form1Layout::SetupTabOrder() {
    // Labels hold tab positions too but never the focus, so only the focusable controls chain.
    // The to row runs right to left: Text1 is its rightmost box.
    QWidget* const chain[] = {
        ListView1,  Check1[0],    VykXpButton1, VykXpButton2, Check1[1], Check1[2],
        Check1[3],  VykXpButton3, Picture1,     Text3,        Text4,     Text5,
        Text6,      Picture2,     Text1,        Text2,        Text7,     Text8,
        txtPort[0], txtPort[1],   txtPort[2],   txtPort[3],
    };
    for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void Form1Layout::SetupAccessibleNames() {
    for (int octet = 0; octet < 4; ++octet) {
        Box(FromBox[octet])->setAccessibleName(QStringLiteral("From octet %1").arg(octet + 1));
        Box(ToBox[octet])->setAccessibleName(QStringLiteral("To octet %1").arg(octet + 1));
    }
    const auto& games = GameTable();
    for (std::size_t i = 0; i < games.size(); ++i) {
        Check1[i]->setAccessibleName(games[i].caption);
        txtPort[i]->setAccessibleName(games[i].caption + QStringLiteral(" port"));
    }
    ListView1->setAccessibleName(QStringLiteral("Found servers"));
    for (PictureBox* glyph : {Image4, Image3}) {
        glyph->SetAccessiblePress(true);
        glyph->setAccessibleName(QStringLiteral("Minimise"));
    }
    for (PictureBox* glyph : {Image2, Image1}) {
        glyph->SetAccessiblePress(true);
        glyph->setAccessibleName(QStringLiteral("Close"));
    }
    Image5->setAccessibleName(QStringLiteral("Logo"));
}

}  // namespace qv
