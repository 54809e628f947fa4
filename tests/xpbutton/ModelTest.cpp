// Properties, the access-key rule and the persisted property set.

#include <gtest/gtest.h>

#include <functional>

#include "FakeHost.h"
#include "xpbutton/PropertyBag.h"
#include "xpbutton/VykXpButton.h"

namespace qv::test {
namespace {

TEST(ParseAccessKey, FollowsTheFirstTwoAmpersandRuns) {
    struct Case {
        const char* caption;
        const char* keys;
    } cases[] = {
        {"&Refresh", "r"}, {"Quick &refresh", "r"},
        {"Can&Cel", "c"},  {"&&a&Bc", "b"},
        {"a&&b", ""},      {"&&x&&y&z", ""},
        {"Refresh", ""},   {"Refresh&", ""},
        {"&", ""},         {"x", ""},
        {"", ""},          {"&&&x", "x"},
        {"A&&", ""},       {"&&&", ""},
        {"&1st", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VykXpButton::AccessKeysOf(QString::fromUtf8(c.caption)),
                  QString::fromUtf8(c.keys))
            << c.caption;
}

struct Fixture : ::testing::Test {
    FakeHost host;
    VykXpButton button{host, host.surface};
};

TEST_F(Fixture, InitialiseTakesTheContainersDefaultsAndDoesNothingElse) {
    button.UserControl_InitProperties();
    EXPECT_EQ(button.Caption(), "VykXpButton1");
    EXPECT_EQ(button.Font(), host.ambientFont);
    EXPECT_EQ(button.Enabled(), VbTrue);
    EXPECT_EQ(button.ForeHover(), 0u);
    EXPECT_EQ(button.ForeColor(), SystemColor(ColorWindowFrame));
    EXPECT_TRUE(host.log.isEmpty()) << host.log.join(' ').toStdString();
}

TEST_F(Fixture, SettersRepaintMarkAndUpdateTheAccessKeyInTheirOrder) {
    button.UserControl_InitProperties();
    struct Case {
        const char* property;
        std::function<void()> set;
        QStringList log;
    } cases[] = {
        {"Enabled", [&] { button.SetEnabled(VbFalse); }, {"changed:Enabled", "enabled:0", "paint"}},
        {"Font", [&] { button.SetFont(FontObject{}); }, {"paint", "changed:Font"}},
        {"Caption",
         [&] { button.SetCaption("&Go"); },
         {"paint", "keys:", "keys:g", "changed:Caption"}},
        {"ForeColor", [&] { button.SetForeColor(Rgb(1, 2, 3)); }, {"paint", "changed:ForeColor"}},
        {"ForeHover", [&] { button.SetForeHover(Rgb(4, 5, 6)); }, {"changed:ForeHover"}},
    };
    for (const Case& c : cases) {
        host.Clear();
        c.set();
        EXPECT_EQ(host.log, c.log) << c.property << ": " << host.log.join(' ').toStdString();
    }
    EXPECT_EQ(button.Enabled(), VbFalse);
    EXPECT_EQ(button.Caption(), "&Go");
    EXPECT_EQ(button.ForeColor(), Rgb(1, 2, 3));
    EXPECT_EQ(button.ForeHover(), Rgb(4, 5, 6));
}

TEST_F(Fixture, EnabledStoresTrueForEveryNonZeroValueAndThePressesGoThrough) {
    // A value such as 1 (what a C++ true becomes) must not leave a window that looks enabled while
    // the press handler, which asks for exactly True, refuses it.
    button.UserControl_InitProperties();
    button.UserControl_Resize();
    const struct {
        std::int16_t given, stored;
    } cases[] = {{1, VbTrue}, {5, VbTrue}, {-2, VbTrue}, {VbTrue, VbTrue}, {0, VbFalse}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        button.SetEnabled(VbFalse);
        button.SetEnabled(c.given);
        EXPECT_EQ(button.Enabled(), c.stored);
        EXPECT_EQ(host.enabledState, c.stored != VbFalse);
        host.Clear();
        button.UserControl_MouseDown(ButtonLeft, 0, 3, 3);
        EXPECT_EQ(host.events.size(), c.stored == VbTrue ? 1u : 0u);
    }
}

PropertyBag MainWindowSet(const QString& caption) {
    PropertyBag bag;
    bag.Write("_extentx", 2566);
    bag.Write("caption", caption);
    bag.Write("forecolor", static_cast<int>(0x80000006u));  // stored as a signed 32-bit value
    bag.Write("forehover", 0);
    bag.Write("font",
              QVariant::fromValue(FontObject{"MS Sans Serif", 8.25, 400, false, false, false, 0}));
    return bag;
}

TEST_F(Fixture, LoadReadsKeysInAnyCaseWithoutRepaintingOrMarking) {
    host.ambientFont.Name = "Verdana";
    button.UserControl_ReadProperties(MainWindowSet("&Refresh"));
    EXPECT_EQ(button.Caption(), "&Refresh");
    EXPECT_EQ(button.ForeColor(), 0x80000006u);
    EXPECT_EQ(button.ForeHover(), 0u);
    EXPECT_EQ(button.Font().Name, "MS Sans Serif");
    EXPECT_EQ(button.Enabled(), VbTrue);
    EXPECT_EQ(host.accessKeys, "r");
    EXPECT_EQ(host.log, (QStringList{"enabled:1", "keys:", "keys:r"}));
}

TEST_F(Fixture, LoadDefaultsAndConversions) {
    struct Case {
        const char* what;
        std::function<void(PropertyBag&)> fill;
        std::function<void()> check;
    } cases[] = {
        {"empty set", [](PropertyBag&) {},
         [&] {
             EXPECT_EQ(button.Enabled(), VbTrue);
             EXPECT_EQ(button.Caption(), host.name);
             EXPECT_EQ(button.Font(), host.ambientFont);
             EXPECT_EQ(button.ForeColor(), host.ambientForeColor);
             EXPECT_EQ(button.ForeHover(), host.ambientForeColor);
         }},
        {"ForeHover missing follows the loaded ForeColor",
         [](PropertyBag& b) { b.Write("FORECOLOR", 255); },
         [&] { EXPECT_EQ(button.ForeHover(), 255u); }},
        {"non-zero Enabled is True", [](PropertyBag& b) { b.Write("enabled", 5); },
         [&] { EXPECT_EQ(button.Enabled(), VbTrue); }},
        {"Enabled False disables the window", [](PropertyBag& b) { b.Write("Enabled", false); },
         [&] {
             EXPECT_EQ(button.Enabled(), VbFalse);
             EXPECT_FALSE(host.enabledState);
         }},
        {"unconvertible values keep their defaults",
         [](PropertyBag& b) {
             b.Write("ForeColor", "blue");
             b.Write("Font", 12);
             b.Write("Enabled", "perhaps");
         },
         [&] {
             EXPECT_EQ(button.ForeColor(), host.ambientForeColor);
             EXPECT_EQ(button.Font(), host.ambientFont);
             EXPECT_EQ(button.Enabled(), VbTrue);
         }},
        {"numbers convert to a caption", [](PropertyBag& b) { b.Write("Caption", 42); },
         [&] { EXPECT_EQ(button.Caption(), "42"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PropertyBag bag;
        c.fill(bag);
        host.enabledState = true;
        button.UserControl_ReadProperties(bag);
        c.check();
    }
}

TEST_F(Fixture, SaveLeavesOutDefaultsButAlwaysStoresForeColor) {
    button.UserControl_ReadProperties(PropertyBag());
    PropertyBag saved;
    button.UserControl_WriteProperties(saved);
    EXPECT_EQ(saved.Keys(),
              QList<QString>{"ForeColor"});  // ForeColor even when it is the ambient one
    EXPECT_EQ(saved.Value("forecolor").toLongLong(), host.ambientForeColor);

    button.SetEnabled(VbFalse);
    button.SetCaption("Other");
    button.SetFont(FontObject{"Verdana", 10, 700, true, false, false, 0});
    button.SetForeHover(Rgb(9, 9, 9));
    PropertyBag changed;
    button.UserControl_WriteProperties(changed);
    EXPECT_EQ(changed.Keys(),
              (QList<QString>{"Enabled", "Font", "Caption", "ForeColor", "ForeHover"}));
}

TEST_F(Fixture, HoverColourEqualToTheAmbientOneComesBackAsForeColor) {
    button.UserControl_ReadProperties(PropertyBag());
    button.SetForeColor(Rgb(10, 20, 30));
    button.SetForeHover(host.ambientForeColor);
    PropertyBag saved;
    button.UserControl_WriteProperties(saved);
    EXPECT_FALSE(saved.Contains("forehover"));

    FakeHost otherHost;
    VykXpButton reloaded(otherHost, otherHost.surface);
    reloaded.UserControl_ReadProperties(saved);
    EXPECT_EQ(reloaded.ForeColor(), Rgb(10, 20, 30));
    EXPECT_EQ(reloaded.ForeHover(), Rgb(10, 20, 30));
}

TEST_F(Fixture, RoundTripKeepsEveryChangedProperty) {
    button.UserControl_ReadProperties(MainWindowSet("Quick &refresh"));
    PropertyBag saved;
    button.UserControl_WriteProperties(saved);
    FakeHost otherHost;
    VykXpButton reloaded(otherHost, otherHost.surface);
    reloaded.UserControl_ReadProperties(saved);
    EXPECT_EQ(reloaded.Caption(), button.Caption());
    EXPECT_EQ(reloaded.Font(), button.Font());
    EXPECT_EQ(reloaded.ForeColor(), button.ForeColor());
    EXPECT_EQ(reloaded.ForeHover(), button.ForeHover());
    EXPECT_EQ(reloaded.Enabled(), button.Enabled());
}

}  // namespace
}  // namespace qv::test
