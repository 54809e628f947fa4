#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <limits>
#include <vector>

#include "tests/EventuallyTrue.h"
#include "windows/PlayersWindow.h"

namespace qv {
namespace {

constexpr int NameColumn = 0;
constexpr int ScoreColumn = 1;
constexpr int TimeColumn = 2;

// One player whose score or time is as wide as the protocols allow, beside an ordinary one.
struct WideCellCase {
    const char* name;
    PlayerInfo player;
    int column;
    const char* shown;  // the cell's text, which must fit whole
};

void PrintTo(const WideCellCase& c, std::ostream* os) {
    *os << c.name;
}

class WideCellTest : public ::testing::TestWithParam<WideCellCase> {};

// The cell is as wide as the delegate needs to draw the text without eliding it: the text and a
// margin either side, as Qt's styles lay an item's text out. The name column keeps the rest.
TEST_P(WideCellTest, FitsWholeAndTheNameTakesTheRest) {
    const WideCellCase& c = GetParam();
    PlayersWindow window(nullptr);
    window.Asking(QStringLiteral("Wide numbers"), QStringLiteral("127.0.97.1:27015"));
    window.Answered(std::vector<PlayerInfo>{c.player, {QStringLiteral("Bob"), 9, 7}});
    QTreeWidget* list = window.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const auto shown = [&] {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(NameColumn) == c.player.name) {
                return list->topLevelItem(i)->text(c.column);
            }
        }
        return QString();
    }();
    ASSERT_EQ(shown, QString::fromUtf8(c.shown));

    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int needed = QFontMetrics(list->font()).horizontalAdvance(shown) + 2 * margin;
    const auto columns = [&] {
        return list->columnWidth(NameColumn) + list->columnWidth(ScoreColumn) +
               list->columnWidth(TimeColumn);
    };
    EXPECT_TRUE(test::EventuallyTrue([&] {
        return list->columnWidth(c.column) >= needed && columns() == list->viewport()->width();
    }));
    EXPECT_GE(list->columnWidth(c.column), needed) << shown.toStdString();
    EXPECT_EQ(columns(), list->viewport()->width());
}

INSTANTIATE_TEST_SUITE_P(
    Cells, WideCellTest,
    ::testing::Values(WideCellCase{"HighestScore",
                                   {QStringLiteral("Ann"), std::numeric_limits<int>::max(), 61},
                                   ScoreColumn,
                                   "2147483647"},
                      WideCellCase{"LowestScore",
                                   {QStringLiteral("Ann"), std::numeric_limits<int>::min(), 61},
                                   ScoreColumn,
                                   "-2147483648"},
                      WideCellCase{"LongestTime",
                                   {QStringLiteral("Ann"), 3, std::numeric_limits<int>::max()},
                                   TimeColumn,
                                   "596523:14:07"}),
    [](const ::testing::TestParamInfo<WideCellCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace qv
