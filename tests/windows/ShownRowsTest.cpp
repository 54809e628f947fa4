#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "platform/ReportList.h"
#include "windows/ShownRows.h"

namespace qv {
namespace {

// Servers found in a burst join the list view together, within the refresh interval, while the
// found-server list that the scanner reads has them at once. A clear empties the view at once,
// and a changed cell reaches the view only for rows it already shows.
TEST(ShownRows, RowsJoinTheViewInBatchesAndAClearEmptiesItAtOnce) {
    ReportList list;
    ShownRows shown(&list);
    QSignalSpy inserted(&shown, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&shown, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(shown.columnCount(), ReportList::ColumnCount);
    EXPECT_EQ(shown.headerData(3, Qt::Horizontal).toString(), "IP");

    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= 50; ++i) {
        list.Add(QStringLiteral(".."));
        list.SetSubItem(i, 3, QStringLiteral("127.0.0.%1").arg(i));
    }
    EXPECT_EQ(list.Count(), 50);
    EXPECT_EQ(shown.rowCount(), 0) << "shown only at the next refresh";
    EXPECT_EQ(changed.count(), 0) << "cells of rows not shown yet are read when the rows join";
    // QTest's QTRY macros only return from a GoogleTest test on failure: wait, then expect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.rowCount() == 50; }, 2000));
    EXPECT_LT(clock.elapsed(), 20 * ShownRows::RefreshIntervalMs);
    EXPECT_EQ(inserted.count(), 1) << "one batch, one relayout";
    EXPECT_EQ(shown.data(shown.index(49, 3)).toString(), "127.0.0.50");

    list.SetSubItem(3, 2, QStringLiteral("16"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(shown.data(shown.index(2, 2)).toString(), "16");

    list.Add(QStringLiteral(".."));
    list.Clear();
    EXPECT_EQ(shown.rowCount(), 0) << "a clear empties the view at once";
    QTest::qWait(3 * ShownRows::RefreshIntervalMs);
    EXPECT_EQ(shown.rowCount(), 0) << "and no row of the cleared list comes back";
    list.Add(QStringLiteral(".."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.rowCount() == 1; }, 2000));
}

}  // namespace
}  // namespace qv
