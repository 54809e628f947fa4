#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <optional>

#include "WindowsTestSupport.h"
#include "platform/ReportList.h"
#include "query/FoundRows.h"
#include "query/StatusQueryService.h"
#include "scanner/AddressRange.h"
#include "scanner/FoundServerList.h"
#include "scanner/ProbeTag.h"
#include "scanner/Scanner.h"
#include "tests/EventuallyTrue.h"
#include "tests/query/FakeGameServer.h"
#include "tests/query/ReplyLayouts.h"
#include "tests/scanner/FakeForms.h"
#include "windows/ListMenu.h"
#include "windows/LiveList.h"
#include "windows/PlayersWindow.h"
#include "windows/WindowSettings.h"
#include "windows/XpButtonWidget.h"

namespace qv {
namespace {

struct AddressCase {
    const char* name;
    const char* caption;  // the game in the row's tag
    int game;             // whose port box is set
    const char* portText;
    int row;  // asked for; the list holds one row
    std::optional<QString> expected;
};

class FoundRowAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FoundRowAddressTest, IsTheIPWithTheGamePort) {
    const AddressCase& c = GetParam();
    ReportList list;
    test::FakeForms forms;
    forms.ports[static_cast<std::size_t>(c.game)] = QString::fromUtf8(c.portText);
    AddFoundRow(list, MakeProbeTag(QString::fromUtf8(c.caption), 1234), "127.0.9.5");
    EXPECT_EQ(FoundRowAddress(list, c.row, forms), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FoundRowAddressTest,
    ::testing::Values(
        AddressCase{"SourceGame", "Counter Strike", 0, "27016", 1, "127.0.9.5:27016"},
        // Players join Battlefield 1942 on its game port, not on the port its query goes to.
        AddressCase{"Battlefield", "Battlefield 1942", 1, "14567", 1, "127.0.9.5:14567"},
        AddressCase{"PortBoxBlanksAround", "Half-Life", 2, " 6004 ", 1, "127.0.9.5:6004"},
        AddressCase{"PortBoxHoldsNoPort", "Battlefield 1942", 1, "70000", 1, "127.0.9.5:14567"},
        AddressCase{"TagNamesNoGame", "Quake", 0, "27015", 1, std::nullopt},
        AddressCase{"NoRow", "Counter Strike", 0, "27015", 0, std::nullopt},
        AddressCase{"PastTheEnd", "Counter Strike", 0, "27015", 2, std::nullopt}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

// A Source game's join link carries the row's own port; Battlefield 1942 has none.
TEST(FoundRowJoinUrl, SteamConnectWithTheRowsOwnPort) {
    ReportList list;
    test::FakeForms forms;
    AddFoundRow(list, MakeProbeTag("Counter Strike", 1), "127.0.9.5");
    list.SetPorts(1, {27017, 27017});
    AddFoundRow(list, MakeProbeTag("Half-Life \u00B2", 1), "127.0.9.6");
    AddFoundRow(list, MakeProbeTag("Battlefield 1942", 1), "127.0.9.7");
    EXPECT_EQ(FoundRowJoinUrl(list, 1, forms), QUrl("steam://connect/127.0.9.5:27017"));
    EXPECT_EQ(FoundRowJoinUrl(list, 2, forms), QUrl("steam://connect/127.0.9.6:27015"));
    EXPECT_EQ(FoundRowJoinUrl(list, 3, forms), std::nullopt);
    EXPECT_EQ(FoundRowAddress(list, 1, forms), "127.0.9.5:27017");
}

void SetRange(Form1& form1, const QString& from, const QString& to) {
    const QStringList f = from.split('.');
    const QStringList t = to.split('.');
    for (int octet = 0; octet < 4; ++octet) {
        form1.SetOctetBoxText(FromBox[octet], f[octet]);
        form1.SetOctetBoxText(ToBox[octet], t[octet]);
    }
}

void Click(XpButtonWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

QString SettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/quorvalinth/quorvalinth.conf";
}

// Each case starts from a user who has chosen nothing.
class ListMenuTest : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(SettingsFile()); }
    void TearDown() override { QFile::remove(SettingsFile()); }

    // Opens the menu the way Qt delivers a right click on the list: to its viewport.
    static void RightClick(Form1& form1, QPoint at) {
        QWidget* viewport = form1.Controls().ListView1->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    }

    static void ListTwoRows(Form1& form1) {
        AddFoundRow(form1.ListItems(), MakeProbeTag("Counter Strike", 1), "127.0.9.3");
        AddFoundRow(form1.ListItems(), MakeProbeTag("Battlefield 1942", 2), "127.0.9.5");
        test::EventuallyTrue([&] { return form1.Controls().ListView1->model()->rowCount() == 2; });
    }
};

TEST_F(ListMenuTest, CopyAddressFollowsThePointerOrTheSelectionAndIsOffWithoutARow) {
    test::StartedWindows started;
    Form1& form1 = *started.form1;
    ListTwoRows(form1);
    QTreeView* list = form1.Controls().ListView1;
    ListMenu& menu = form1.ListMenu1();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // The second row under the pointer while the first is selected: the pointer's row counts.
    list->setCurrentIndex(list->model()->index(0, 0));
    RightClick(form1, list->visualRect(list->model()->index(1, 2)).center());
    ASSERT_TRUE(test::EventuallyTrue([&] { return menu.isVisible(); }));
    EXPECT_TRUE(menu.mnuCopyAddress->isEnabled());
    menu.mnuCopyAddress->trigger();
    EXPECT_EQ(clipboard->text(), "127.0.9.5:14567");
    menu.hide();

    // Below the last row there is nothing to copy.
    RightClick(form1, QPoint(10, list->viewport()->height() - 5));
    EXPECT_FALSE(menu.mnuCopyAddress->isEnabled());
    menu.hide();

    // From the keyboard the selected row counts, and the first item is lit.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(test::EventuallyTrue([&] { return menu.isVisible(); }));
    EXPECT_EQ(menu.activeAction(), menu.mnuAskServers);
    ASSERT_TRUE(menu.mnuCopyAddress->isEnabled());
    menu.mnuCopyAddress->trigger();
    EXPECT_EQ(clipboard->text(), "127.0.9.3:27015");
    menu.hide();

    // Nothing selected: the keyboard's menu has no row either.
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(menu.mnuCopyAddress->isEnabled());
    menu.hide();
}

TEST_F(ListMenuTest, AskAfterEveryScanIsOffUntilChosenAndKeptForTheNextRun) {
    {
        test::StartedWindows started;
        Form1& form1 = *started.form1;
        EXPECT_FALSE(form1.ListMenu1().mnuAskAfterScan->isChecked());
        // A user who never chooses leaves no settings behind, even after a scan.
        SetRange(form1, "127.0.91.1", "127.0.91.2");
        Click(form1.Controls().VykXpButton1);
        EXPECT_FALSE(QFile::exists(SettingsFile()));
        EXPECT_FALSE(form1.Queries().Running());
        EXPECT_EQ(form1.Queries().Counts().sent, 0);

        form1.ListMenu1().mnuAskAfterScan->trigger();
        EXPECT_TRUE(form1.ListMenu1().mnuAskAfterScan->isChecked());
    }
    EXPECT_EQ(QSettings(SettingsFile(), QSettings::IniFormat).value(AskAfterEveryScanKey),
              QVariant(true));
    test::StartedWindows again;
    EXPECT_TRUE(again.form1->ListMenu1().mnuAskAfterScan->isChecked());
    again.form1->ListMenu1().mnuAskAfterScan->trigger();
    EXPECT_FALSE(ReadAskAfterEveryScan());
}

TEST_F(ListMenuTest, KeepTheListCurrentIsOffUntilChosenAndKeptForTheNextRun) {
    {
        test::StartedWindows started;
        ListMenu& menu = started.form1->ListMenu1();
        EXPECT_FALSE(menu.mnuKeepListCurrent->isChecked());
        EXPECT_FALSE(started.form1->Live().On());
        menu.mnuKeepListCurrent->trigger();
        EXPECT_TRUE(started.form1->Live().On());
        // Nothing listed and no game ticked: nothing to ask, and no socket opened for it.
        EXPECT_FALSE(started.form1->Live().Queries().Running());
    }
    EXPECT_EQ(QSettings(SettingsFile(), QSettings::IniFormat).value(KeepListCurrentKey),
              QVariant(true));
    test::StartedWindows again;
    EXPECT_TRUE(again.form1->ListMenu1().mnuKeepListCurrent->isChecked());
    EXPECT_TRUE(again.form1->Live().On());
    again.form1->ListMenu1().mnuKeepListCurrent->trigger();
    EXPECT_FALSE(again.form1->Live().On());
    EXPECT_FALSE(ReadKeepListCurrent());
}

TEST_F(ListMenuTest, AScanRunIsFollowedByTheQueriesOnlyWhenChosenAndNotCancelled) {
    test::FakeGameServer server("127.0.92.5",
                                test::AnswerInfo({test::SourceInfo({"Den", "", 3, 8})}));
    test::StartedWindows started;
    Form1& form1 = *started.form1;
    SetRange(form1, "127.0.92.1", "127.0.92.10");
    form1.Controls().txtPort[0]->setText(QString::number(server.Port()));
    form1.Controls().Check1[0]->setCheckState(Qt::Checked);
    form1.ListMenu1().mnuAskAfterScan->trigger();

    // Cancelled during the run: nothing follows it.
    QTimer::singleShot(0, &form1, [&] { Click(form1.Controls().VykXpButton3); });
    Click(form1.Controls().VykXpButton1);
    EXPECT_TRUE(form1.Scanner1().CancelRequested);
    EXPECT_FALSE(form1.Queries().Running());

    Click(form1.Controls().VykXpButton1);
    EXPECT_TRUE(form1.Queries().Running());
    ASSERT_TRUE(test::EventuallyTrue([&] { return form1.ListItems().Text(1) == "Den"; }));
    EXPECT_EQ(form1.ListItems().SubItem(1, PlayersSubItem), "3/8");
    EXPECT_EQ(form1.ListItems().Count(), 1);
}

// An answered row shows what its server said when the pointer rests on it; "Show players" asks
// the row's server and lists who is playing, highest score first, in a window of their own that
// Escape closes.
TEST_F(ListMenuTest, AnAnsweredRowsTooltipAndShowPlayers) {
    const QByteArray challenge = test::Challenge(0x00C0FFEE);
    test::FakeGameServer server(
        "127.0.95.9",
        test::AnswerEach(
            {test::AnswerInfo({test::SourceInfo({"Full house", "de_nuke", 3, 16, 1})}),
             test::AnswerPlayers(
                 challenge, {test::SourcePlayers(
                                {{"Ann", 3, 61.5f}, {"Cy", 12, 3725.0f}, {"Bob", 9, 7.0f}})})}),
        false);
    test::StartedWindows started;
    Form1& form1 = *started.form1;
    form1.Controls().txtPort[0]->setText(QString::number(server.Port()));
    AddFoundRow(form1.ListItems(), MakeProbeTag("Counter Strike", 1), "127.0.95.9");
    QTreeView* list = form1.Controls().ListView1;
    ASSERT_TRUE(test::EventuallyTrue([&] { return list->model()->rowCount() == 1; }));
    EXPECT_FALSE(list->model()->index(0, 0).data(Qt::ToolTipRole).isValid())
        << "no tooltip before an answer";

    form1.ListMenu1().mnuAskServers->trigger();
    ASSERT_TRUE(test::EventuallyTrue([&] { return form1.ListItems().Text(1) == "Full house"; }));
    const QString tip = list->model()->index(0, 3).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^de_nuke \u00B7 \\d+ ms \u00B7 3/16 players, "
                                                  "1 bot \u00B7 password: no \u00B7 VAC: yes "
                                                  "\u00B7 1\\.0\\.0\\.71$"))
                    .match(tip)
                    .hasMatch())
        << tip.toStdString();
    EXPECT_EQ(list->model()->index(0, 1).data(Qt::AccessibleDescriptionRole).toString(), tip);

    RightClick(form1, list->visualRect(list->model()->index(0, 0)).center());
    ListMenu& menu = form1.ListMenu1();
    ASSERT_TRUE(test::EventuallyTrue([&] { return menu.isVisible(); }));
    ASSERT_TRUE(menu.mnuShowPlayers->isEnabled());
    EXPECT_TRUE(menu.mnuJoinServer->isEnabled());
    menu.mnuShowPlayers->trigger();
    menu.hide();
    PlayersWindow* players = form1.Players();
    ASSERT_NE(players, nullptr);
    ASSERT_TRUE(test::EventuallyTrue([&] { return players->List()->topLevelItemCount() == 3; }));
    EXPECT_TRUE(players->isVisible());
    EXPECT_EQ(players->windowTitle(), "Full house");
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        const QTreeWidgetItem* item = players->List()->topLevelItem(i);
        shown << item->text(0) + " " + item->text(1) + " " + item->text(2);
    }
    EXPECT_EQ(shown, (QStringList{"Cy 12 1:02:05", "Bob 9 0:07", "Ann 3 1:01"}));
    EXPECT_EQ(players->Status()->text(), "3 players");
    QTest::keyClick(players->List(), Qt::Key_Escape);
    EXPECT_FALSE(players->isVisible());
}

// What ends queries still running: a new scan run (it empties the list they would fill), Cancel,
// and closing the window.
struct EndingCase {
    const char* name;
    void (*act)(Form1&);
};

class QueriesEndTest : public ListMenuTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(QueriesEndTest, QueriesStillRunningEnd) {
    test::StartedWindows started;
    Form1& form1 = *started.form1;
    // A sweep of a silent /16 of loopback would run for minutes.
    form1.Controls().txtPort[0]->setText("27999");
    form1.Controls().Check1[0]->setCheckState(Qt::Checked);
    SetRange(form1, "127.93.0.0", "127.93.255.255");
    form1.ListMenu1().mnuFindServers->trigger();
    ASSERT_TRUE(form1.Queries().Running());
    ASSERT_TRUE(test::EventuallyTrue([&] { return form1.Queries().Counts().sent > 0; }));
    // A live round beside it: the ticked game's broadcast in loopback, which the range reaches.
    form1.ListMenu1().mnuKeepListCurrent->trigger();
    ASSERT_TRUE(form1.Live().Queries().Running());
    GetParam().act(form1);
    EXPECT_FALSE(form1.Queries().Running());
    EXPECT_FALSE(form1.Live().Queries().Running());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, QueriesEndTest,
    ::testing::Values(EndingCase{"Refresh",
                                 [](Form1& form1) {
                                     SetRange(form1, "127.0.94.1", "127.0.94.2");
                                     Click(form1.Controls().VykXpButton1);
                                 }},
                      EndingCase{"QuickRefresh",
                                 [](Form1& form1) {
                                     AddFoundRow(form1.ListItems(),
                                                 MakeProbeTag("Counter Strike", 1), "127.0.94.3");
                                     Click(form1.Controls().VykXpButton2);
                                 }},
                      EndingCase{"Cancel",
                                 [](Form1& form1) { Click(form1.Controls().VykXpButton3); }},
                      EndingCase{"Close", [](Form1& form1) { form1.close(); }}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qv
