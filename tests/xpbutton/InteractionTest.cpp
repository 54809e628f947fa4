// The interaction handlers against a recording host: hover states, presses, keys and focus.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FakeHost.h"
#include "xpbutton/VykXpButton.h"

namespace qv::test {
namespace {

using E = ButtonEvent;

// A button on a recording host, with the moves and ticks spelled as the user would cause them.
struct Rig {
    FakeHost host;
    VykXpButton button{host, host.surface};

    Rig() {
        button.UserControl_InitProperties();
        button.UserControl_Resize();
        host.Clear();
    }
    void MoveOver(std::int16_t buttons = 0) {
        host.cursorOver = true;
        button.UserControl_MouseMove(buttons, 0, 5, 5);
    }
    void MoveOutside(std::int16_t buttons = 0) {
        host.cursorOver = false;
        button.UserControl_MouseMove(buttons, 0, -5, -5);
    }
    void Tick() { button.HoverTimer_Timer(); }
    struct State {
        std::int16_t hovering, latch;
        bool timer;
        friend bool operator==(const State&, const State&) = default;
    };
    State Now() const { return {button.Hovering, button.MoveLatch, host.timerOn}; }
    int Paints() const { return static_cast<int>(host.log.count("paint")); }
};

struct Interaction : ::testing::Test, Rig {};

constexpr Rig::State Away{VbFalse, 0, false}, Entered{VbTrue, 0, true}, Settled{VbTrue, 1, true},
    Dragged{VbFalse, 1, true};

TEST_F(Interaction, HoverStateTable) {
    enum Action { OverNone, OverLeft, OutsideNone, OutsideLeft, OverRight, TickOver, TickOutside };
    struct Case {
        const char* name;
        std::function<void(Rig&)> reach;
        Action action;
        State after;
        std::vector<E> events;
        int paints;
        Look look;
    };
    auto entered = [](Rig& t) { t.MoveOver(); };
    auto settled = [](Rig& t) {
        t.MoveOver();
        t.MoveOver();
    };
    auto dragged = [](Rig& t) {
        t.MoveOver();
        t.MoveOver(ButtonLeft);
    };
    auto away = [](Rig&) {};
    const Case cases[] = {
        {"away, over", away, OverNone, Entered, {E::MouseOver, E::MouseMove}, 1, Look::Hovered},
        {"away, outside", away, OutsideNone, Away, {}, 0, Look::Normal},
        {"entered, over", entered, OverNone, Settled, {E::MouseMove}, 0, Look::Hovered},
        {"entered, over left", entered, OverLeft, Dragged, {E::MouseMove}, 1, Look::Hovered},
        {"entered, outside", entered, OutsideNone, Entered, {}, 0, Look::Hovered},
        {"entered, tick over", entered, TickOver, Entered, {}, 0, Look::Hovered},
        {"entered, tick outside", entered, TickOutside, Away, {E::MouseOut}, 1, Look::Normal},
        {"settled, over", settled, OverNone, Settled, {}, 0, Look::Hovered},
        {"settled, over left", settled, OverLeft, Settled, {}, 0, Look::Hovered},
        {"settled, outside", settled, OutsideNone, Settled, {E::MouseMove}, 1, Look::Hovered},
        {"settled, outside left", settled, OutsideLeft, Settled, {E::MouseMove}, 1, Look::Hovered},
        {"settled, right held", settled, OverRight, Settled, {E::MouseMove}, 0, Look::Hovered},
        {"settled, tick outside", settled, TickOutside, Away, {E::MouseOut}, 1, Look::Normal},
        {"dragged, over", dragged, OverNone, Dragged, {}, 0, Look::Hovered},
        {"dragged, outside left", dragged, OutsideLeft, Dragged, {E::MouseMove}, 1, Look::Normal},
        {"dragged, tick over", dragged, TickOver, Dragged, {}, 0, Look::Hovered},
        {"dragged, tick outside", dragged, TickOutside, Away, {E::MouseOut}, 1, Look::Normal},
        // The implementer's case: a left drag back onto an Away control runs the timer, so a later
        // tick outside resets the latch and the hover look can return.
        {"away, over left", away, OverLeft, Dragged, {E::MouseMove}, 1, Look::Hovered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig t;
        c.reach(t);
        t.host.Clear();
        switch (c.action) {
            case OverNone:
                t.MoveOver();
                break;
            case OverLeft:
                t.MoveOver(ButtonLeft);
                break;
            case OutsideNone:
                t.MoveOutside();
                break;
            case OutsideLeft:
                t.MoveOutside(ButtonLeft);
                break;
            case OverRight:
                t.MoveOver(ButtonRight);
                break;
            case TickOver:
                t.host.cursorOver = true;
                t.Tick();
                break;
            case TickOutside:
                t.host.cursorOver = false;
                t.Tick();
                break;
        }
        EXPECT_EQ(t.Now(), c.after);
        EXPECT_EQ(t.host.events, c.events);
        EXPECT_EQ(t.Paints(), c.paints);
        EXPECT_EQ(LookOf(t.button), c.look);
    }
}

TEST_F(Interaction, DraggingBackAfterMouseOutBringsTheHoverLookBack) {
    MoveOver();
    MoveOver(ButtonLeft);
    MoveOutside(ButtonLeft);
    Tick();
    ASSERT_EQ(Now(), Away);
    MoveOver(ButtonLeft);  // back on, button still held
    MoveOutside();
    Tick();
    MoveOver();
    EXPECT_EQ(Now(), Entered);
    EXPECT_EQ(LookOf(button), Look::Hovered);
}

TEST_F(Interaction, CommonSequences) {
    // Left click while hovering: pressed, hovered, hovered again with Click last.
    MoveOver();
    host.Clear();
    button.UserControl_MouseDown(ButtonLeft, 0, 3, 4);
    EXPECT_EQ(LookOf(button), Look::Pressed);
    button.UserControl_MouseUp(ButtonLeft, 0, 3, 4);
    EXPECT_EQ(LookOf(button), Look::Hovered);
    button.UserControl_Click();
    EXPECT_EQ(LookOf(button), Look::Hovered);
    EXPECT_EQ(host.events, (std::vector<E>{E::MouseDown, E::MouseUp, E::Click}));
    EXPECT_EQ(host.eventArgs[0].X, 3.0f);
    // The repaint and refresh come before the container hears of the click.
    EXPECT_EQ(host.log.mid(host.log.size() - 3), (QStringList{"paint", "refresh", "event:1"}));

    // Right click: no repaint on the press, no Click even when the host sends one.
    host.Clear();
    button.UserControl_MouseDown(ButtonRight, 0, 1, 1);
    EXPECT_EQ(Paints(), 0);
    button.UserControl_MouseUp(ButtonRight, 0, 1, 1);
    button.UserControl_Click();
    EXPECT_EQ(host.events, (std::vector<E>{E::MouseDown, E::MouseUp}));
    EXPECT_EQ(button.LastButton, ButtonRight);

    // Middle button: repaints with 1 but never pressed.
    button.UserControl_MouseDown(ButtonMiddle, 0, 1, 1);
    EXPECT_EQ(LookOf(button), Look::Hovered);
}

TEST_F(Interaction, SpaceAndEnterKeys) {
    button.UserControl_GotFocus();
    // First Space on a fresh control: no pressed look (LastButton is 0), Click on the key-up.
    host.Clear();
    button.UserControl_KeyDown(KeyCodeSpace, 0);
    EXPECT_EQ(LookOf(button), Look::Focused);
    button.UserControl_KeyPress(32);
    button.UserControl_KeyUp(KeyCodeSpace, 0);
    EXPECT_EQ(host.events, (std::vector<E>{E::KeyDown, E::KeyPress, E::Click, E::KeyUp}));
    EXPECT_EQ(button.LastButton, ButtonLeft);
    // Now LastButton is 1: Space draws the pressed look.
    button.UserControl_KeyDown(KeyCodeSpace, 0);
    EXPECT_EQ(LookOf(button), Look::Pressed);
    button.UserControl_KeyUp(KeyCodeSpace, 0);
    // Enter held, Space pressed, Enter released: no Click.
    host.Clear();
    button.UserControl_KeyDown(KeyCodeEnter, 0);
    button.UserControl_KeyDown(KeyCodeSpace, 0);
    button.UserControl_KeyUp(KeyCodeEnter, 0);
    EXPECT_EQ(host.events, (std::vector<E>{E::KeyDown, E::KeyDown, E::KeyUp}));
}

TEST_F(Interaction, ArrowKeysQueueTabBeforeRaisingKeyDown) {
    struct Case {
        std::int16_t key;
        const char* keys;
    } cases[] = {{KeyCodeLeft, "sendkeys:{Tab}"},
                 {KeyCodeRight, "sendkeys:{Tab}"},
                 {KeyCodeUp, "sendkeys:+{Tab}"},
                 {KeyCodeDown, "sendkeys:+{Tab}"}};
    for (const Case& c : cases) {
        host.Clear();
        button.UserControl_KeyDown(c.key, 0);
        EXPECT_EQ(host.log, (QStringList{c.keys, "event:6"})) << c.key;
    }
}

TEST_F(Interaction, DoubleClickPressesAgainAndCaptures) {
    button.UserControl_MouseDown(ButtonLeft, 0, 7, 8);
    button.UserControl_MouseUp(ButtonLeft, 0, 7, 8);
    button.UserControl_Click();
    button.UserControl_DblClick();
    EXPECT_EQ(LookOf(button), Look::Pressed);
    button.UserControl_MouseUp(ButtonLeft, 0, 7, 8);
    EXPECT_EQ(host.events,
              (std::vector<E>{E::MouseDown, E::MouseUp, E::Click, E::MouseDown, E::MouseUp}));
    EXPECT_EQ(host.eventArgs[3].X, 0.0f);
    EXPECT_EQ(host.log.count("capture"), 1);

    // Disabled: the press part does nothing, the capture is still asked for.
    button.EnabledFlag = VbFalse;
    host.Clear();
    button.UserControl_DblClick();
    EXPECT_EQ(host.log, QStringList{"capture"});
}

TEST_F(Interaction, AccessKeyClicksWithoutThePressedLook) {
    button.LastButton = ButtonRight;
    button.UserControl_AccessKeyPress('r');
    EXPECT_EQ(host.log, (QStringList{"paint", "refresh", "event:1"}));
    EXPECT_EQ(button.LastButton, ButtonLeft);
    // From now on gaining the focus draws the pressed look.
    button.UserControl_GotFocus();
    EXPECT_EQ(LookOf(button), Look::Pressed);
    button.UserControl_LostFocus();
    EXPECT_EQ(LookOf(button), Look::Normal);
}

TEST_F(Interaction, ResizeRecordsTheBoundsAndRepaints) {
    host.width = 0;
    host.height = 0;
    button.UserControl_Resize();
    EXPECT_EQ(button.DrawRight, -1);
    EXPECT_EQ(button.DrawBottom, 0);
    EXPECT_EQ(button.RegionWidth, 0);
    EXPECT_EQ(button.RegionHeight, 0);
    EXPECT_EQ(Paints(), 1);
}

TEST_F(Interaction, UnreadableCursorAsksForTheWindowAtTheOrigin) {
    host.cursorOver = true;
    host.cursorReadable = false;
    EXPECT_EQ(button.IsMouseOver(), VbFalse);
}

}  // namespace
}  // namespace qv::test
