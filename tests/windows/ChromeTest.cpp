#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <cctype>
#include <string>

#include "WindowsTestSupport.h"
#include "tests/EventuallyTrue.h"
#include "windows/FormLabel.h"
#include "windows/PictureBox.h"

namespace qv {
namespace {

class Chrome : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowActive(&form1())); }
    Form1& form1() { return *started.form1; }
    const Form1Layout& c() { return form1().Controls(); }
    bool MinimiseLit() { return c().Image3->isVisible(); }
    bool CloseLit() { return c().Image1->isVisible(); }

    // A press and release sent straight to one control, with no pointer move before it.
    static void ClickWithoutMove(QWidget* control) {
        const QPoint centre = control->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, control->mapToGlobal(centre),
                          Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, centre, control->mapToGlobal(centre),
                            Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(control, &press);
        QCoreApplication::sendEvent(control, &release);
    }

    // QTest hands a widget's press to that very widget, so find the one the pointer is over.
    void ClickWhatIsAt(QPoint at) {
        QWidget* target = form1().childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&form1(), at));
    }

    test::StartedWindows started;
};

// Pointer positions in window coordinates.
constexpr QPoint OverMinimise(418, 18), OverClose(450, 18), BetweenGlyphs(434, 18),
    BareBackground(200, 40), OverRangeLabel(340, 28), OverList(100, 150);

TEST_F(Chrome, HoverGlyphsFollowThePointerAsTheHandlersSay) {
    const struct Step {
        QPoint to;
        bool minimiseLit, closeLit;
    } path[] = {
        {OverMinimise, true, false},
        {OverMinimise + QPoint(3, 3), true, false},  // now over the lit picture: no handler
        {BetweenGlyphs, false, false},               // background between the glyphs
        {OverClose, false, true},
        {OverRangeLabel, false, true},  // other controls leave the glyphs as they are
        {OverList, false, true},
        {BareBackground, false, false},
        {OverMinimise, true, false},
    };
    for (const Step& step : path) {
        QTest::mouseMove(&form1(), step.to);
        EXPECT_EQ(MinimiseLit(), step.minimiseLit) << step.to.x() << "," << step.to.y();
        EXPECT_EQ(CloseLit(), step.closeLit) << step.to.x() << "," << step.to.y();
    }
}

TEST_F(Chrome, ClickOnANormalGlyphDoesNothing) {
    ClickWithoutMove(c().Image2);
    ClickWithoutMove(c().Image4);
    EXPECT_EQ(started.endRequests, 0);
    EXPECT_FALSE(form1().isMinimized());
    EXPECT_FALSE(CloseLit());
    EXPECT_FALSE(MinimiseLit());
}

TEST_F(Chrome, ClickOnLitCloseGlyphEndsTheProgram) {
    QTest::mouseMove(&form1(), OverClose);
    ASSERT_TRUE(CloseLit());
    ClickWhatIsAt(OverClose);
    EXPECT_EQ(started.endRequests, 1);
}

TEST_F(Chrome, ClickOnLitMinimiseGlyphMinimisesAndComesBackNormal) {
    QTest::mouseMove(&form1(), OverMinimise);
    ASSERT_TRUE(MinimiseLit());
    ClickWhatIsAt(OverMinimise);
    EXPECT_TRUE(form1().windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(c().Image3->isHidden());
    form1().showNormal();
    EXPECT_TRUE(c().Image3->isHidden());
    EXPECT_FALSE(c().Image4->isHidden());
}

TEST_F(Chrome, AccessiblePressActsFromTheEventLoop) {
    QAccessibleInterface* close = QAccessible::queryAccessibleInterface(c().Image2);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(close->actionInterface(), nullptr);
    EXPECT_EQ(close->text(QAccessible::Name), "Close");
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(started.endRequests, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(started.endRequests, 1);

    QAccessibleInterface* minimise = QAccessible::queryAccessibleInterface(c().Image4);
    ASSERT_NE(minimise, nullptr);
    EXPECT_EQ(minimise->text(QAccessible::Name), "Minimise");
    minimise->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_TRUE(form1().windowState() & Qt::WindowMinimized);
}

TEST_F(Chrome, GameCheckBoxesToggleAnywhereOnTheirAreaAndShowItWhole) {
    for (QCheckBox* check : c().Check1) {
        SCOPED_TRACE(check->text().toStdString());
        // Corners and the empty stretch right of the caption, short of the port box that lies
        // over the last 9 pixels.
        for (const QPoint local : {QPoint(0, 0), QPoint(90, 8), QPoint(60, 16), QPoint(2, 15)}) {
            const Qt::CheckState before = check->checkState();
            ClickWhatIsAt(check->pos() + local);
            EXPECT_NE(check->checkState(), before) << local.x() << "," << local.y();
        }
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(check);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->role(), QAccessible::CheckBox);
        EXPECT_EQ(shown->rect(), QRect(check->mapToGlobal(QPoint(0, 0)), QSize(105, 17)));
        EXPECT_EQ(shown->text(QAccessible::Name), check->text());
        const bool wasChecked = check->isChecked();
        EXPECT_EQ(shown->state().checked, wasChecked);
        ASSERT_NE(shown->actionInterface(), nullptr);
        shown->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_NE(check->isChecked(), wasChecked);
        EXPECT_EQ(shown->state().checked, !wasChecked);
    }
}

struct PressCase {
    const char* control;  // nullptr: the bare background
    Qt::MouseButton button;
    bool drags;
};

class DragAreas : public Chrome, public ::testing::WithParamInterface<PressCase> {};

TEST_P(DragAreas, OnlyBackgroundTitleAndLogoStartADrag) {
    const PressCase& press = GetParam();
    QSignalSpy begun(&form1(), &Form1::WindowDragBegun);
    QWidget* target = &form1();
    QPoint at = BareBackground;
    if (press.control) {
        target = test::Find(form1(), press.control);
        ASSERT_NE(target, nullptr);
        at = target->rect().center();
        if (auto* list = qobject_cast<QTreeView*>(target)) {
            target = list->viewport();
            at = target->rect().center();
        }
    }
    ASSERT_EQ(form1().childAt(BareBackground), nullptr);
    QTest::mousePress(target, press.button, {}, at);
    QTest::mouseRelease(target, press.button, {}, at);
    EXPECT_EQ(begun.count(), press.drags ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Chrome, DragAreas,
    ::testing::Values(
        PressCase{nullptr, Qt::LeftButton, true}, PressCase{nullptr, Qt::RightButton, true},
        PressCase{nullptr, Qt::MiddleButton, true}, PressCase{"Label9", Qt::LeftButton, true},
        PressCase{"Image5", Qt::RightButton, true}, PressCase{"Label2", Qt::LeftButton, false},
        PressCase{"Label1", Qt::LeftButton, false}, PressCase{"Label3", Qt::LeftButton, false},
        PressCase{"ListView1", Qt::LeftButton, false}, PressCase{"Picture1", Qt::LeftButton, false},
        PressCase{"Image4", Qt::LeftButton, false}, PressCase{"Check1(0)", Qt::LeftButton, false}),
    [](const ::testing::TestParamInfo<PressCase>& info) {
        std::string name = info.param.control ? info.param.control : "Background";
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        const char* button = info.param.button == Qt::LeftButton    ? "Left"
                             : info.param.button == Qt::RightButton ? "Right"
                                                                    : "Middle";
        return name + "_" + button;
    });

TEST_F(Chrome, WithoutAWindowManagerTheWindowFollowsThePointerUntilRelease) {
    const QPoint start = form1().pos();
    const QPoint travel(40, 25);
    QTest::mousePress(c().Label9, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&form1(), c().Label9->pos() + QPoint(5, 5) + travel);
    test::EventuallyTrue([&] { return form1().pos() == start + travel; });
    EXPECT_EQ(form1().pos(), start + travel);
    QTest::mouseRelease(&form1(), Qt::LeftButton, {}, c().Label9->pos() + QPoint(5, 5) + travel);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // After the release, moves no longer carry the window.
    QTest::mouseMove(&form1(), BareBackground);
    EXPECT_EQ(form1().pos(), start + travel);
}

}  // namespace
}  // namespace qv
