#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    // Listing the tests happens without ctest's environment: never reach for a real display, and
    // never let the suggested range leave the loopback network.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QUORVALINTH_LOCAL_ADDRESS", "127.0.3.9", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
