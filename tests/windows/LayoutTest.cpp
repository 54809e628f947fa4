#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeView>

#include "WindowsTestSupport.h"
#include "platform/FontMapping.h"
#include "platform/ReportList.h"
#include "windows/FormLabel.h"
#include "windows/PictureBox.h"
#include "windows/PictureContainer.h"
#include "windows/ProgressLabel.h"
#include "windows/XpButtonWidget.h"

namespace qv {
namespace {

constexpr int SelfSized = -1;

struct ControlRow {
    const char* name;
    const char* container;  // "" for the window itself
    int left, top, width, height;
    const char* text;  // nullptr where the control has no text
};

// Every control at its designed place, with its initial text (before the load step).
constexpr ControlRow DesignedLayout[] = {
    {"Image5", "", 12, 12, 48, 48, nullptr},
    {"Label9", "", 72, 8, SelfSized, SelfSized, "Find your quorvalinth"},
    {"Image4", "", 408, 8, 20, 20, nullptr},
    {"Image3", "", 408, 8, 20, 20, nullptr},
    {"Image2", "", 440, 8, 20, 20, nullptr},
    {"Image1", "", 440, 8, 20, 20, nullptr},
    {"Label2", "", 336, 24, SelfSized, SelfSized, "Range"},
    {"Picture1", "", 338, 40, 125, 19, nullptr},
    {"Text3", "Picture1", 2, 2, 19, 19, "255"},
    {"Label3", "Picture1", 25, 2, SelfSized, SelfSized, "."},
    {"Text4", "Picture1", 32, 2, 19, 19, "255"},
    {"Label4", "Picture1", 55, 2, SelfSized, SelfSized, "."},
    {"Text5", "Picture1", 64, 2, 19, 19, "255"},
    {"Label5", "Picture1", 87, 2, SelfSized, SelfSized, "."},
    {"Text6", "Picture1", 96, 2, 19, 19, "1"},
    {"Picture2", "", 338, 64, 125, 19, nullptr},
    {"Text8", "Picture2", 2, 2, 19, 19, "255"},
    {"Label8", "Picture2", 25, 2, SelfSized, SelfSized, "."},
    {"Text7", "Picture2", 32, 2, 19, 19, "255"},
    {"Label7", "Picture2", 55, 2, SelfSized, SelfSized, "."},
    {"Text2", "Picture2", 64, 2, 19, 19, "255"},
    {"Label6", "Picture2", 87, 2, SelfSized, SelfSized, "."},
    {"Text1", "Picture2", 96, 2, 19, 19, "20"},
    {"Check1(0)", "", 336, 96, 105, 17, "Counter Strike"},
    {"Check1(1)", "", 336, 120, 105, 17, "Battlefield 1942"},
    {"Check1(2)", "", 336, 144, 105, 17, "Half-Life"},
    {"Check1(3)", "", 336, 168, 105, 17, "Half-Life \u00B2"},
    {"txtPort(0)", "", 432, 96, 41, 19, "27015"},
    {"txtPort(1)", "", 432, 120, 41, 19, "14567"},
    {"txtPort(2)", "", 432, 144, 41, 19, "6003"},
    {"txtPort(3)", "", 432, 168, 41, 19, "27015"},
    {"ListView1", "", 8, 72, 321, 193, nullptr},
    {"VykXpButton1", "", 8, 272, 97, 23, nullptr},
    {"VykXpButton2", "", 120, 272, 97, 23, nullptr},
    {"VykXpButton3", "", 232, 272, 97, 23, nullptr},
    {"Label1", "", 336, 264, SelfSized, SelfSized, ""},
    {"Label10", "", 336, 280, SelfSized, SelfSized, ""},
};

QString TextOf(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* check = qobject_cast<const QCheckBox*>(control)) return check->text();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    return {};
}

TEST(Layout, EveryControlAtItsDesignedPlaceWithItsInitialText) {
    Form1 form1;
    for (const ControlRow& row : DesignedLayout) {
        SCOPED_TRACE(row.name);
        auto* control = test::Find(form1, row.name);
        ASSERT_NE(control, nullptr);
        const QWidget* expectedParent = &form1;
        if (*row.container) {
            auto* container = test::Find<PictureContainer>(form1, row.container);
            ASSERT_NE(container, nullptr);
            expectedParent = container->Client();
        }
        EXPECT_EQ(control->parentWidget(), expectedParent);
        EXPECT_EQ(control->pos(), QPoint(row.left, row.top));
        if (row.width == SelfSized) {
            // Sized to its text on one line; an empty label keeps a sliver of three pixels.
            auto* label = qobject_cast<FormLabel*>(control);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(control->size(), label->FittedSize());
            EXPECT_FALSE(label->autoFillBackground());
            EXPECT_FALSE(label->wordWrap());
        } else {
            EXPECT_EQ(control->size(), QSize(row.width, row.height));
        }
        if (row.text) {
            EXPECT_EQ(TextOf(control), QString::fromUtf8(row.text));
        }
    }
}

TEST(Layout, WindowFontsAreTheStandInsAtFixedPixelSizes) {
    Form1 form1;
    for (QWidget* control : std::initializer_list<QWidget*>{
             form1.Controls().Text3, form1.Controls().Label2, form1.Controls().Check1[0],
             form1.Controls().txtPort[0], form1.Controls().ListView1}) {
        const QFontInfo body(control->font());
        EXPECT_EQ(body.pixelSize(), 11) << control->objectName().toStdString();
        EXPECT_FALSE(body.bold());
    }
    // Three digits fit an octet box without scrolling its text.
    QLineEdit* box = form1.Controls().Text3;
    box->setText(QStringLiteral("255"));
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()),
              box->width() - 2 * 2 - box->textMargins().left() - box->textMargins().right());
    const QFontInfo title(form1.Controls().Label9->font());
    EXPECT_EQ(title.pixelSize(), 15);
    EXPECT_TRUE(title.bold());
    // The title fits its designed 189 x 18 within a few pixels in the stand-in face.
    EXPECT_NEAR(form1.Controls().Label9->width(), 189, 20);
    EXPECT_NEAR(form1.Controls().Label9->height(), 18, 2);
    EXPECT_EQ(form1.Controls().Label1->size(),
              QSize(FormLabel::MinimumWidth, form1.Controls().Label1->height()));
}

TEST(Layout, ButtonsAndWindowShareOneStandInAndEveryCaptionFits) {
    Form1 form1;
    const auto& c = form1.Controls();
    const QString windowFamily = QFontInfo(c.Label2->font()).family();
    for (XpButtonWidget* button : {c.VykXpButton1, c.VykXpButton2, c.VykXpButton3}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QFont caption = ToQFont(button->control().Font());
        EXPECT_EQ(QFontInfo(caption).family(), windowFamily);
        EXPECT_LE(QFontMetrics(caption).horizontalAdvance(button->control().Caption()),
                  button->width() - 4);
    }
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        EXPECT_EQ(windowFamily, "Liberation Sans");
    // "Range" keeps its designed width.
    EXPECT_EQ(c.Label2->width(), 32);
    // Each game's caption fits between its box and the port box lying over the last 9 pixels.
    for (QCheckBox* check : c.Check1) {
        QStyleOptionButton option;
        option.initFrom(check);
        const int textLeft =
            check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).left();
        EXPECT_LE(textLeft + check->fontMetrics().horizontalAdvance(check->text()),
                  check->width() - 9)
            << check->text().toStdString();
    }
}

TEST(Layout, WindowIconKeepsBothOfItsImages) {
    Form1 form1;
    const QList<QSize> sizes = form1.windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

TEST(Layout, OctetBoxesRefuseAFourthCharacterAndPortBoxesTakeAnyLength) {
    Form1 form1;
    const auto& c = form1.Controls();
    for (QLineEdit* box :
         {c.Text1, c.Text2, c.Text3, c.Text4, c.Text5, c.Text6, c.Text7, c.Text8}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->hasFrame());
        box->clear();
        QTest::keyClicks(box, "1234");
        EXPECT_EQ(box->text(), "123");
    }
    for (QLineEdit* port : c.txtPort) {
        EXPECT_TRUE(port->hasFrame());
        port->clear();
        QTest::keyClicks(port, "1234567890");
        EXPECT_EQ(port->text(), "1234567890");
    }
}

TEST(Layout, OctetBoxesAreCutOffByTheirRowsInnerArea) {
    Form1 form1;
    for (const char* row : {"Picture1", "Picture2"}) {
        auto* container = test::Find<PictureContainer>(form1, row);
        EXPECT_EQ(container->frameWidth(), 1);
        EXPECT_EQ(container->Client()->geometry(), QRect(1, 1, 123, 17));
        EXPECT_NE(container->focusPolicy() & Qt::TabFocus, 0);
    }
}

TEST(Layout, OverlapsStackAsDesigned) {
    Form1 form1;
    const auto& c = form1.Controls();
    const QObjectList& order = form1.children();
    EXPECT_GT(order.indexOf(c.Image1), order.indexOf(c.Image2));
    EXPECT_GT(order.indexOf(c.Image3), order.indexOf(c.Image4));
    for (std::size_t i = 0; i < c.Check1.size(); ++i) {
        // A point in the 9 pixels where the port box overlaps its check box.
        const QPoint overlap(436, c.Check1[i]->y() + 8);
        EXPECT_EQ(form1.childAt(overlap), c.txtPort[i]) << i;
        // The port box reaches past the window's right edge and is cut off there.
        EXPECT_GT(c.txtPort[i]->geometry().right(), form1.width() - 1);
    }
    EXPECT_TRUE(c.Image1->isHidden());
    EXPECT_TRUE(c.Image3->isHidden());
}

TEST(Layout, FoundServerListHasFourHundredPixelColumnsAndScrollsSideways) {
    test::StartedWindows started;
    Form1& form1 = *started.form1;
    QTreeView* list = form1.Controls().ListView1;
    const QStringList headers{"Name", "Type", "Players", "IP"};
    ASSERT_EQ(list->model()->columnCount(), 4);
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(list->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        EXPECT_EQ(list->header()->sectionSize(column), 100);
    }
    form1.ListItems().Add(QStringLiteral(".."));
    form1.ListItems().SetSubItem(1, 3, QStringLiteral("127.0.77.5"));
    QCoreApplication::processEvents();
    // The address column starts 300 pixels into the list, so it needs sideways scrolling.
    EXPECT_EQ(list->header()->sectionPosition(3), 300);
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(list->accessibleName(), "Found servers");
}

TEST(Layout, AccessibleNames) {
    Form1 form1;
    const struct {
        const char* control;
        const char* name;
    } names[] = {
        {"Text3", "From octet 1"},
        {"Text4", "From octet 2"},
        {"Text5", "From octet 3"},
        {"Text6", "From octet 4"},
        {"Text8", "To octet 1"},
        {"Text7", "To octet 2"},
        {"Text2", "To octet 3"},
        {"Text1", "To octet 4"},
        {"txtPort(0)", "Counter Strike port"},
        {"txtPort(3)", "Half-Life \u00B2 port"},
        {"Check1(1)", "Battlefield 1942"},
        {"Image2", "Close"},
        {"Image4", "Minimise"},
    };
    for (const auto& entry : names)
        EXPECT_EQ(test::Find(form1, entry.control)->accessibleName(),
                  QString::fromUtf8(entry.name));
}

TEST(Layout, TabVisitsTheControlsInDesignedOrderAndWraps) {
    test::StartedWindows started;
    Form1& form1 = *started.form1;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form1));
    const QStringList expected{
        "Check1(0)",    "VykXpButton1", "VykXpButton2", "Check1(1)", "Check1(2)", "Check1(3)",
        "VykXpButton3", "Picture1",     "Text3",        "Text4",     "Text5",     "Text6",
        "Picture2",     "Text1",        "Text2",        "Text7",     "Text8",     "txtPort(0)",
        "txtPort(1)",   "txtPort(2)",   "txtPort(3)",   "ListView1"};
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form1.Controls().ListView1));
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                : QStringLiteral("<none>"));
    }
    EXPECT_EQ(visited, expected);
}

}  // namespace
}  // namespace qv
