#include <gtest/gtest.h>

#include <QBitmap>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>

#include "WindowsTestSupport.h"
#include "platform/EpollProbeSet.h"
#include "scanner/Scanner.h"
#include "windows/VersionText.h"

namespace qv {
namespace {

// What the main window looks like at the moment it is first shown.
struct FirstShow : QObject {
    Form1* form1 = nullptr;
    bool seen = false;
    bool splashGone = false;
    QString caption;
    bool checksSkinned = true;
    QStringList boxes;
    Position targets = -1;
    QString firstTarget, lastTarget;
    int timeout = -1;
    bool splashWasVisibleDuringLoad = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form1 && event->type() == QEvent::Show && !seen) {
            seen = true;
            splashGone = form1->Splash() == nullptr;
            caption = form1->windowTitle();
            for (QCheckBox* check : form1->Controls().Check1) {
                // What the user sees: a pixel of the box's background right of its caption.
                const QColor shown =
                    check->grab().toImage().pixelColor(check->width() - 2, check->height() / 2);
                checksSkinned = checksSkinned && shown == QColor(125, 191, 219);
            }
            const auto& c = form1->Controls();
            for (QLineEdit* box :
                 {c.Text3, c.Text8, c.Text4, c.Text7, c.Text5, c.Text2, c.Text6, c.Text1})
                boxes << box->text();
            targets = form1->Scanner1().addressList.UBound();
            firstTarget = form1->Scanner1().addressList.At(1);
            lastTarget = form1->Scanner1().addressList.At(targets);
            timeout = form1->Scanner1().ProbeTimeoutSeconds;
        }
        return false;
    }
};

TEST(Startup, MainWindowIsReadyAndSplashGoneWhenFirstShown) {
    Form1 form1;
    form1.endProgram = [] {};
    FirstShow first;
    first.form1 = &form1;
    form1.installEventFilter(&first);
    form1.Winsock1().SetLocalAddressOverride(QStringLiteral("127.0.3.9"));
    bool splashVisibleAtLoad = false;
    Form1* main = &form1;
    form1.SetSplash(std::make_unique<Form2>([&, main] {
        splashVisibleAtLoad = main->Splash() && main->Splash()->isVisible();
        main->Show();
    }));
    EXPECT_EQ(form1.windowTitle(), "Quorvalinth");
    form1.Splash()->Form_Load();

    EXPECT_TRUE(splashVisibleAtLoad);
    ASSERT_TRUE(first.seen);
    EXPECT_TRUE(first.splashGone);
    EXPECT_EQ(first.caption, "Quorvalinth v" QV_VERSION);
    EXPECT_TRUE(first.checksSkinned);
    // 127.0.3.9: third octet 3 is at most 5, so octet 3 spans 0 to 10; octet 4 keeps 1 to 20.
    EXPECT_EQ(first.boxes, QStringList({"127", "127", "0", "0", "0", "10", "1", "20"}));
    EXPECT_EQ(first.targets, 11 * 20);
    EXPECT_EQ(first.firstTarget, "127.0.0.1");
    EXPECT_EQ(first.lastTarget, "127.0.10.20");
    EXPECT_EQ(first.timeout, 5);
    EXPECT_EQ(form1.focusWidget(), static_cast<QWidget*>(form1.Controls().ListView1));
}

TEST(Startup, VersionTexts) {
    EXPECT_EQ(MainCaption(), "Quorvalinth v" QV_VERSION);
    EXPECT_EQ(FileVersionText(), QV_FILE_VERSION);
}

TEST(Startup, WindowsAreCentredBorderlessAndFixed) {
    test::StartedWindows started;
    Form1& form1 = *started.form1;
    const QRect screen = form1.screen()->geometry();
    EXPECT_EQ(form1.size(), QSize(470, 302));
    EXPECT_EQ(form1.minimumSize(), form1.maximumSize());
    EXPECT_TRUE(form1.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form1.pos(), QPoint(screen.x() + (screen.width() - 470) / 2,
                                  screen.y() + (screen.height() - 302) / 2));
}

TEST(Startup, SplashClickHidesItAndChangesNothingElse) {
    int mainShown = 0;
    Form2 splash([&] { ++mainShown; });
    splash.Form_Load();
    ASSERT_EQ(mainShown, 1);
    ASSERT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(211, 211));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    const QPoint inside(105, 105);
    QMouseEvent press(QEvent::MouseButtonPress, inside, splash.mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, inside, splash.mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(&splash, &press);
    QCoreApplication::sendEvent(&splash, &release);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(mainShown, 1);
}

TEST(Startup, SplashShapeLeavesOutExactlyTheWhitePixels) {
    const QPixmap picture(QStringLiteral(":/assets/splash.bmp"));
    if (picture.isNull()) GTEST_SKIP() << "splash picture not built in";
    Form2 splash([] {});
    splash.Form_Load();
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion shape = splash.mask();
    int white = 0, mismatches = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool isWhite = image.pixel(x, y) == qRgb(255, 255, 255);
            white += isWhite;
            mismatches += shape.contains(QPoint(x, y)) == isWhite;
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qv
