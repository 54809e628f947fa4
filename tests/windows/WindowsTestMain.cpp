#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
    // Listing the tests happens without ctest's environment: never reach for a real display, and
    // never let the suggested range leave the loopback network.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QUORVALINTH_LOCAL_ADDRESS", "127.0.3.9", 0);
    // The window's settings go to a folder of the test's own, so that the tests neither read nor
    // leave a user's. Set before Qt first looks for the folder.
    const QTemporaryDir configHome;
    setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
