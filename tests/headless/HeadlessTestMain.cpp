#include <gtest/gtest.h>

#include <QCoreApplication>

// GoogleTest entry point with an application object: the scan command runs Qt's event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
