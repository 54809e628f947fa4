// Runs the GoogleTest cases inside a Qt application on the offscreen platform unless a display is
// chosen, since text layout and widgets need one. The palette is a known one, so system colours
// have literal values.

#include <gtest/gtest.h>

#include <QApplication>

#include "KnownPalette.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::test::InstallKnownPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
