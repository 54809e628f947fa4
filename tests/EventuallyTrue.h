#pragma once

#include <QTest>

namespace qv::test {

// Lets events run until `condition` holds or `milliseconds` have passed, and gives whether it held.
// QTest's QTRY_ macros report to Qt Test, not to GoogleTest: inside a GoogleTest case a wait that
// times out there only returns from the test quietly, and the case passes. Follow this wait with
// the GoogleTest expectation itself, so a failure shows the values.
template <typename Condition>
bool EventuallyTrue(Condition condition, int milliseconds = 5000) {
    return QTest::qWaitFor(condition, milliseconds);
}

}  // namespace qv::test
