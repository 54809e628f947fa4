#include <gtest/gtest.h>

#include <QBitmap>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>

#include "WindowsTestSupport.h"
#include "net/EpollProbeSet.h"
#include "platform/WindowPlatform.h"
#include "scanner/Scanner.h"
#include "windows/StartUp.h"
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

// The splash window, when one is loaded and shown.
Form2* SplashOnScreen() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<Form2*>(window); splash && splash->isVisible())
            return splash;
    return nullptr;
}

TEST(Startup, MainWindowIsReadyAndSplashGoneWhenFirstShown) {
    FirstShow first;
    bool splashVisibleAtLoad = false;
    QString captionBeforeLoad;
    StartUp startUp([&](Form1& form1) {
        form1.endProgram = [] {};
        first.form1 = &form1;
        form1.installEventFilter(&first);
        form1.Winsock1().SetLocalAddressOverride(QStringLiteral("127.0.3.9"));
        splashVisibleAtLoad = form1.Splash() == nullptr && SplashOnScreen() != nullptr;
        captionBeforeLoad = form1.windowTitle();
    });
    startUp.Run();
    Form1& form1 = *startUp.MainWindow();
    EXPECT_EQ(captionBeforeLoad, "Quorvalinth");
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

TEST(Startup, MainWindowIsBuiltOnlyOnceTheSplashIsOnTheScreen) {
    // What stood when the main window had just been built: the splash on the screen, and the
    // window's controls and probe set built with it.
    QStringList builtWhile;
    StartUp startUp([&](Form1& form1) {
        builtWhile << (SplashOnScreen() ? QStringLiteral("splash shown")
                                        : QStringLiteral("no splash"));
        builtWhile << (form1.Controls().ListView1 && form1.Controls().VykXpButton1
                           ? QStringLiteral("controls")
                           : QStringLiteral("no controls"));
        builtWhile << form1.Winsock1().objectName();
    });
    EXPECT_EQ(startUp.MainWindow(), nullptr);
    startUp.Run();
    ASSERT_NE(startUp.MainWindow(), nullptr);
    EXPECT_EQ(builtWhile, (QStringList{"splash shown", "controls", "Winsock1(0)"}));
    EXPECT_EQ(SplashOnScreen(), nullptr);
    EXPECT_TRUE(startUp.MainWindow()->isVisible());
}

TEST(Startup, WindowRunsOnXcbUnlessTheUserNamesAPlatformAndRefusesWithoutADisplay) {
    const struct Case {
        const char* what;
        WindowPlatformInputs inputs;
        bool refused, forceXcb;
    } cases[] = {
        {"X session", {"", "", ":0", false}, false, true},
        {"no display", {"", "", "", false}, true, false},
        {"-display on the command line", {"", "", "", true}, false, true},
        {"user names xcb, no display", {"xcb", "", "", false}, true, false},
        {"user names xcb with options", {"xcb:nograb", "", ":0", false}, false, false},
        {"user names offscreen", {"offscreen", "", "", false}, false, false},
        {"user names wayland", {"wayland", "", ":0", false}, false, false},
        {"-platform wins over the variable", {"xcb", "offscreen", "", false}, false, false},
        {"-platform xcb without a display", {"offscreen", "xcb", "", false}, true, false},
    };
    for (const Case& c : cases) {
        const WindowPlatformChoice choice = ChooseWindowPlatform(c.inputs);
        EXPECT_EQ(!choice.refusal.empty(), c.refused) << c.what;
        EXPECT_EQ(choice.forceXcb, c.forceXcb) << c.what;
        if (c.refused) {
            EXPECT_EQ(choice.refusal.find('\n'), std::string::npos) << c.what;
            EXPECT_NE(choice.refusal.find("quorvalinth-scan"), std::string::npos) << c.what;
        }
    }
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
