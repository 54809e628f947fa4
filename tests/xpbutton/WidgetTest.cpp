// The real widget driven with Qt Test mouse and key events on the offscreen platform.
//
// The offscreen platform does place the cursor (QCursor::setPos) and QApplication::widgetAt honours
// masks, but moving the cursor also sends a move event. Most tests therefore inject the cursor
// position and send the moves themselves; the corner test uses the real cursor.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "tests/EventuallyTrue.h"
#include "windows/XpButtonWidget.h"

namespace qv::test {
namespace {

PropertyBag StoredSet(const QString& caption) {
    PropertyBag bag;
    bag.Write("caption", caption);
    bag.Write("forecolor", static_cast<int>(0x80000006u));
    bag.Write("forehover", 0);
    bag.Write("font",
              QVariant::fromValue(FontObject{"MS Sans Serif", 8.25, 400, false, false, false, 0}));
    return bag;
}

// Which look a 75 x 23 button shows, from one pixel of its second-lowest row.
const char* LookOf(XpButtonWidget* button) {
    const OleColor probe = button->Surface().PixelAt(37, 21);
    if (probe == Rgb(214, 208, 197)) return "normal";
    if (probe == Rgb(229, 151, 0)) return "hovered";
    if (probe == Rgb(97, 125, 229)) return "focused";
    if (probe == Rgb(242, 241, 238)) return "pressed";
    if (probe == Rgb(245, 244, 234)) return "disabled";
    return "unknown";
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(300, 120);
        first = new QLineEdit(window.get());
        first->setGeometry(200, 10, 80, 20);
        for (int i = 0; i < 3; ++i) {
            buttons[i] =
                new XpButtonWidget(QStringLiteral("VykXpButton%1").arg(i + 1), window.get());
            buttons[i]->setGeometry(10 + 90 * i, 50, 75, 23);
            buttons[i]->SetCursorPosProvider([this] { return std::optional<QPoint>(cursor); });
            Record(buttons[i], QStringLiteral("b%1.").arg(i + 1));
        }
        buttons[0]->Load(StoredSet("&Refresh"));
        buttons[1]->Load(StoredSet("Quick refresh"));
        buttons[2]->Load(StoredSet("Cancel"));
        QWidget::setTabOrder(first, buttons[0]);
        QWidget::setTabOrder(buttons[0], buttons[1]);
        QWidget::setTabOrder(buttons[1], buttons[2]);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Qt drops a move to the last known position; start every test from a neutral spot.
        cursor = window->mapToGlobal(QPoint(290, 110));
        // An Alt shortcut of an earlier test can leave Alt in Qt's modifier state; a plain key
        // sets it back.
        QTest::keyClick(first, Qt::Key_Home);
        QTest::mouseMove(window.get(), QPoint(290, 110));
        log.clear();
    }
    void TearDown() override { window.reset(); }

    void Record(XpButtonWidget* b, const QString& p) {
        auto mouse = [this, p](const char* name) {
            return [this, p, name](int button, int shift, float x, float y) {
                log << p + QStringLiteral("%1(%2,%3,%4,%5)")
                               .arg(name)
                               .arg(button)
                               .arg(shift)
                               .arg(x)
                               .arg(y);
            };
        };
        QObject::connect(b, &XpButtonWidget::Click, b, [this, p] { log << p + "Click"; });
        QObject::connect(b, &XpButtonWidget::MouseDown, b, mouse("MouseDown"));
        QObject::connect(b, &XpButtonWidget::MouseMove, b, mouse("MouseMove"));
        QObject::connect(b, &XpButtonWidget::MouseUp, b, mouse("MouseUp"));
        QObject::connect(b, &XpButtonWidget::KeyPress, b,
                         [this, p](int k) { log << p + QStringLiteral("KeyPress(%1)").arg(k); });
        QObject::connect(b, &XpButtonWidget::KeyDown, b, [this, p](int k, int s) {
            log << p + QStringLiteral("KeyDown(%1,%2)").arg(k).arg(s);
        });
        QObject::connect(b, &XpButtonWidget::KeyUp, b, [this, p](int k, int s) {
            log << p + QStringLiteral("KeyUp(%1,%2)").arg(k).arg(s);
        });
        QObject::connect(b, &XpButtonWidget::MouseOver, b, [this, p] { log << p + "MouseOver"; });
        QObject::connect(b, &XpButtonWidget::MouseOut, b, [this, p] { log << p + "MouseOut"; });
    }

    // The user moves the mouse to a point of the button (the cursor follows).
    void MoveTo(XpButtonWidget* b, QPoint local) {
        cursor = b->mapToGlobal(local);
        QTest::mouseMove(b, local);
    }
    void Leave() { cursor = window->mapToGlobal(QPoint(290, 110)); }
    QStringList Take() {
        QStringList taken = log;
        log.clear();
        return taken;
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* first = nullptr;
    XpButtonWidget* buttons[3] = {};
    QPoint cursor;
    QStringList log;
};

TEST_F(Window, EnterMoveAndLeave) {
    XpButtonWidget* b = buttons[0];
    MoveTo(b, {5, 5});
    EXPECT_EQ(Take(), (QStringList{"b1.MouseOver", "b1.MouseMove(0,0,5,5)"}));
    EXPECT_STREQ(LookOf(b), "hovered");
    EXPECT_TRUE(b->HoverTimerActive());
    MoveTo(b, {6, 5});
    EXPECT_EQ(Take(), QStringList{"b1.MouseMove(0,0,6,5)"});
    MoveTo(b, {7, 5});
    EXPECT_EQ(Take(), QStringList{});
    Leave();
    test::EventuallyTrue([&] { return log == QStringList{"b1.MouseOut"}; });
    EXPECT_EQ(log, QStringList{"b1.MouseOut"});
    EXPECT_STREQ(LookOf(b), "normal");
    EXPECT_FALSE(b->HoverTimerActive());
}

TEST_F(Window, LeftClickRightClickAndReleaseOutside) {
    XpButtonWidget* b = buttons[0];
    MoveTo(b, {5, 5});
    Take();
    QTest::mousePress(b, Qt::LeftButton, {}, {5, 6});
    EXPECT_STREQ(LookOf(b), "pressed");
    QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 6});
    EXPECT_EQ(Take(), (QStringList{"b1.MouseDown(1,0,5,6)", "b1.MouseUp(1,0,5,6)", "b1.Click"}));
    EXPECT_STREQ(LookOf(b), "hovered");

    QTest::mouseClick(b, Qt::RightButton, Qt::ShiftModifier, {8, 9});
    EXPECT_EQ(Take(), (QStringList{"b1.MouseDown(2,1,8,9)", "b1.MouseUp(2,1,8,9)"}));

    QTest::mousePress(b, Qt::LeftButton, {}, {5, 6});
    cursor = window->mapToGlobal(QPoint(290, 110));
    QTest::mouseMove(b, {200, 40});
    QTest::mouseRelease(b, Qt::LeftButton, {}, {200, 40});
    const QStringList outside = Take();
    EXPECT_FALSE(outside.contains("b1.Click")) << outside.join(' ').toStdString();
    EXPECT_TRUE(outside.contains("b1.MouseUp(1,0,200,40)"));
}

TEST_F(Window, DoubleClickRaisesClickOnce) {
    XpButtonWidget* b = buttons[0];
    QTest::mouseClick(b, Qt::LeftButton, {}, {5, 5});
    QTest::mouseDClick(b, Qt::LeftButton, {}, {5, 5});  // the second press, as a double click
    EXPECT_STREQ(LookOf(b), "pressed");
    QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});
    const QStringList events = Take().filter(QRegularExpression("MouseDown|MouseUp|Click"));
    EXPECT_EQ(events, (QStringList{"b1.MouseDown(1,0,5,5)", "b1.MouseUp(1,0,5,5)", "b1.Click",
                                   "b1.MouseDown(1,0,0,0)", "b1.MouseUp(1,0,5,5)"}));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(Window, SpaceAndEnterHeldWithSpace) {
    XpButtonWidget* b = buttons[0];
    b->setFocus();
    EXPECT_STREQ(LookOf(b), "focused");
    Take();
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(Take(),
              (QStringList{"b1.KeyDown(32,0)", "b1.KeyPress(32)", "b1.Click", "b1.KeyUp(32,0)"}));
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_STREQ(LookOf(b), "pressed");  // LastButton is 1 now
    QTest::keyRelease(b, Qt::Key_Space);
    Take();
    QTest::keyPress(b, Qt::Key_Return);
    QTest::keyPress(b, Qt::Key_Space);
    QTest::keyRelease(b, Qt::Key_Return);
    EXPECT_FALSE(Take().contains("b1.Click"));
    QTest::keyRelease(b, Qt::Key_Space);
}

TEST_F(Window, EveryKeyIsAKeyDownSoOnlyTheSameKeyReleasedClicks) {
    XpButtonWidget* b = buttons[0];
    b->setFocus();
    // A key between the press and the release of Enter becomes the last key down, whatever it is.
    for (Qt::Key between : {Qt::Key_Comma, Qt::Key_Exclam, Qt::Key_Menu, Qt::Key_NumLock}) {
        SCOPED_TRACE(between);
        QTest::keyPress(b, Qt::Key_Return);
        QTest::keyPress(b, between);
        EXPECT_NE(b->control().LastKeyCode, 13);
        QTest::keyRelease(b, Qt::Key_Return);
        QTest::keyRelease(b, between);
        const QStringList log = Take();
        EXPECT_FALSE(log.contains("b1.Click")) << log.join(' ').toStdString();
        EXPECT_EQ(log.filter("b1.KeyDown").size(), 2) << log.join(' ').toStdString();
    }
    // Delete raises its key events and types nothing.
    QTest::keyClick(b, Qt::Key_Delete);
    EXPECT_EQ(Take(), (QStringList{"b1.KeyDown(46,0)", "b1.KeyUp(46,0)"}));
    // A shifted digit is its digit key, and types its character; Shift is a key of its own.
    QTest::keyClick(b, Qt::Key_Exclam, Qt::ShiftModifier);
    EXPECT_EQ(Take(), (QStringList{"b1.KeyDown(16,1)", "b1.KeyDown(49,1)", "b1.KeyPress(33)",
                                   "b1.KeyUp(49,1)", "b1.KeyUp(16,0)"}));
}

TEST_F(Window, ArrowKeysMoveTheFocusAfterKeyDown) {
    QWidget* focusAtKeyDown = nullptr;
    for (XpButtonWidget* b : buttons)
        QObject::connect(b, &XpButtonWidget::KeyDown, b,
                         [&] { focusAtKeyDown = QApplication::focusWidget(); });
    struct Case {
        int from;
        Qt::Key key;
        QWidget* to;
    } cases[] = {{1, Qt::Key_Right, buttons[2]},
                 {1, Qt::Key_Left, buttons[2]},
                 {1, Qt::Key_Up, buttons[0]},
                 {1, Qt::Key_Down, buttons[0]},
                 {0, Qt::Key_Up, first}};
    for (const Case& c : cases) {
        buttons[c.from]->setFocus();
        QTest::keyClick(buttons[c.from], c.key);
        EXPECT_EQ(focusAtKeyDown, buttons[c.from]);
        test::EventuallyTrue([&] { return QApplication::focusWidget() == c.to; });
        EXPECT_EQ(QApplication::focusWidget(), c.to);
    }
}

TEST_F(Window, DisabledControlIgnoresInputButKeepsItsTimer) {
    XpButtonWidget* b = buttons[0];
    MoveTo(b, {5, 5});
    ASSERT_TRUE(b->HoverTimerActive());
    b->control().SetEnabled(VbFalse);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_STREQ(LookOf(b), "disabled");
    EXPECT_TRUE(b->HoverTimerActive());
    Take();
    QTest::mouseClick(b, Qt::LeftButton, {}, {5, 5});
    QTest::keyClick(b, Qt::Key_Space);
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    MoveTo(b, {9, 9});
    EXPECT_TRUE(
        Take().filter(QRegularExpression("b1\\.(Click|Mouse(Down|Up|Move)|Key)")).isEmpty());
}

TEST_F(Window, AccessKeyClicks) {
    EXPECT_EQ(buttons[0]->AccessKeys(), "r");
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(Take().contains("b1.Click"));
    buttons[1]->control().SetCaption("&Quick");
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_TRUE(Take().contains("b2.Click"));
}

TEST_F(Window, CornerPixelIsNotOverTheControl) {
    XpButtonWidget* b = buttons[2];
    b->SetCursorPosProvider({});  // the real cursor and window lookup
    struct Case {
        QPoint at;
        std::int16_t over;
    } cases[] = {{{0, 0}, VbFalse}, {{74, 0}, VbFalse}, {{0, 22}, VbFalse}, {{74, 22}, VbFalse},
                 {{1, 0}, VbTrue},  {{0, 1}, VbTrue},   {{37, 11}, VbTrue}, {{75, 11}, VbFalse}};
    for (const Case& c : cases) {
        QCursor::setPos(b->mapToGlobal(c.at));
        EXPECT_EQ(b->control().IsMouseOver(), c.over) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(Window, ClickHandlerThatLetsEventsRunSeesNestedClicks) {
    XpButtonWidget* b = buttons[0];
    int clicks = 0;
    QObject::connect(b, &XpButtonWidget::Click, b, [&] {
        if (++clicks > 1) return;
        // A long scan lets pending events run; a second click of the same button arrives there.
        QCoreApplication::postEvent(
            b,
            new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            b, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5),
                               b->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                               Qt::NoModifier));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    });
    QTest::mouseClick(b, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(clicks, 2);
    EXPECT_STREQ(LookOf(b),
                 "focused");  // the press gave it the focus; no pressed look is left over
}

TEST_F(Window, AccessiblePressIsQueuedAndClicks) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(buttons[0]);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), "Refresh");
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Take().isEmpty());  // answered at once
    test::EventuallyTrue([&] { return log.contains("b1.Click"); });
    EXPECT_TRUE(log.contains("b1.Click")) << log.join(' ').toStdString();
}

TEST_F(Window, ReportsItsTypeNameToAssistiveTechnologyAndThroughItsMetaObject) {
    const QString typeName = QStringLiteral("Quorvalinth.VykXpButton");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(buttons[1]);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Description), typeName);
    // A description the host gives wins: it is meant for the user.
    buttons[2]->setAccessibleDescription(QStringLiteral("Stops the search"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(buttons[2])->text(QAccessible::Description),
              "Stops the search");

    const QMetaObject* meta = buttons[0]->metaObject();
    const int info = meta->indexOfClassInfo("TypeName");
    ASSERT_GE(info, 0);
    EXPECT_EQ(QString::fromLatin1(meta->classInfo(info).value()), typeName);
    const QMetaType registered = QMetaType::fromName(typeName.toLatin1());
    ASSERT_TRUE(registered.isValid());
    EXPECT_EQ(registered.metaObject(), &XpButtonWidget::staticMetaObject);
}

TEST_F(Window, LoadedInstancesShowTheirImageAndSaveOnlyWhatDiffers) {
    XpButtonWidget* b = buttons[0];
    EXPECT_TRUE(b->ChangedKeys().isEmpty());
    EXPECT_EQ(b->control().Caption(), "&Refresh");
    const PropertyBag saved = b->Save();
    EXPECT_EQ(saved.Value("ForeColor").toLongLong(), 0x80000006LL);
    EXPECT_FALSE(saved.Contains("Enabled"));
    // What the screen shows is the control's image inside the shape.
    const QImage shown = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& image = b->Surface().Image();
    ASSERT_EQ(shown.size(), image.size());
    for (QPoint p : {QPoint(1, 0), QPoint(37, 21), QPoint(10, 11), QPoint(73, 22)})
        EXPECT_EQ(shown.pixel(p), image.pixel(p)) << p.x() << "," << p.y();
    EXPECT_EQ(b->mask(), b->Shape());
    XpButtonWidget fresh("VykXpButton9", window.get());
    EXPECT_EQ(fresh.control().Caption(), "VykXpButton9");
}

}  // namespace
}  // namespace qv::test
