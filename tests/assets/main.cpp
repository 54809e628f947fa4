#include <gtest/gtest.h>

#include <QCoreApplication>

// Image format plug-ins (GIF, ICO, JPEG) are found through the application object. No GUI one
// is needed, so test discovery also runs without a display.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
