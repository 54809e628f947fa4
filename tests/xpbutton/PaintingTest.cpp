// The five looks pixel for pixel, the look dispatch, the shape, sizes at the edges and the caption.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <vector>

#include "FakeHost.h"
#include "platform/FontMapping.h"
#include "platform/ImageSurface.h"
#include "platform/SystemColors.h"
#include "xpbutton/VykXpButton.h"

namespace qv::test {
namespace {

// Marks a pixel that must keep the background colour of the cleared image.
constexpr OleColor Background = 0xFFFFFFFEu;

struct ButtonUnderTest {
    FakeHost host;
    VykXpButton button{host, host.surface};

    ButtonUnderTest(int width, int height, const QString& caption = QString()) {
        host.width = width;
        host.height = height;
        button.UserControl_InitProperties();
        button.CaptionText = caption;
        button.UserControl_Resize();
    }

    void Show(Look look) {
        button.EnabledFlag = look == Look::Disabled ? VbFalse : VbTrue;
        button.Hovering = look == Look::Hovered ? VbTrue : VbFalse;
        button.HasFocus = look == Look::Focused ? VbTrue : VbFalse;
        button.LastButton = look == Look::Pressed ? ButtonLeft : 0;
        button.Redraw(look == Look::Pressed ? 1 : 0);
    }

    OleColor At(int x, int y) const { return SurfaceOf(button).PixelAt(x, y); }
};

OleColor Expected(OleColor colour) {
    // The cleared image takes the window colour, white in the tests' palette.
    return colour == Background ? Rgb(255, 255, 255) : colour;
}

struct PixelCase {
    Look look;
    int x, y;
    OleColor colour;
};

const char* Name(Look look) {
    static const char* names[] = {"normal", "hovered", "focused", "pressed", "disabled", "unknown"};
    return names[static_cast<int>(look)];
}

void CheckPixels(int width, int height, const std::vector<PixelCase>& cases) {
    for (Look look : {Look::Normal, Look::Hovered, Look::Focused, Look::Pressed, Look::Disabled}) {
        ButtonUnderTest t(width, height);
        t.Show(look);
        for (const PixelCase& c : cases) {
            if (c.look != look) continue;
            EXPECT_EQ(t.At(c.x, c.y), Expected(c.colour))
                << Name(look) << " " << width << "x" << height << " pixel (" << c.x << ", " << c.y
                << ")";
        }
    }
}

const OleColor Outline = Rgb(0, 60, 116), Light = Rgb(122, 149, 168), Dark = Rgb(37, 87, 131);

// The frame is common to every look but the disabled one.
std::vector<PixelCase> FramePixels(Look look) {
    return {{look, 0, 0, Outline},   {look, 74, 0, Outline},  {look, 0, 22, Outline},
            {look, 74, 22, Outline}, {look, 37, 0, Outline},  {look, 37, 22, Outline},
            {look, 0, 11, Outline},  {look, 74, 11, Outline}, {look, 0, 1, Light},
            {look, 1, 1, Dark},      {look, 1, 0, Light},     {look, 73, 0, Light},
            {look, 73, 1, Dark},     {look, 74, 1, Light},    {look, 0, 21, Light},
            {look, 1, 21, Dark},     {look, 1, 22, Light},    {look, 74, 21, Light},
            {look, 73, 21, Dark},    {look, 73, 22, Light}};
}

TEST(ButtonLooks, EveryLookAt75x23MatchesTheWorkedExamples) {
    using L = Look;
    std::vector<PixelCase> cases = {
        // Normal: background on rows 1-2, gradient from row 3, three closing lines, column 73
        // painted.
        {L::Normal, 37, 1, Background},
        {L::Normal, 37, 2, Background},
        {L::Normal, 5, 3, Rgb(255, 255, 253)},
        {L::Normal, 37, 10, Rgb(248, 248, 246)},
        {L::Normal, 73, 10, Rgb(248, 248, 246)},
        {L::Normal, 37, 18, Rgb(240, 240, 238)},
        {L::Normal, 37, 19, Rgb(236, 235, 230)},
        {L::Normal, 37, 20, Rgb(226, 223, 214)},
        {L::Normal, 37, 21, Rgb(214, 208, 197)},
        // Hovered: pale top, outer and inner borders, the bottom lines reaching over the right
        // border.
        {L::Hovered, 2, 1, Rgb(255, 240, 207)},
        {L::Hovered, 72, 1, Rgb(255, 240, 207)},
        {L::Hovered, 37, 2, Rgb(253, 216, 137)},
        {L::Hovered, 1, 2, Rgb(254, 223, 154)},
        {L::Hovered, 73, 2, Rgb(254, 223, 154)},
        {L::Hovered, 1, 3, Rgb(253, 220, 147)},
        {L::Hovered, 2, 3, Rgb(252, 210, 121)},
        {L::Hovered, 72, 3, Rgb(252, 210, 121)},
        {L::Hovered, 3, 3, Rgb(255, 255, 253)},
        {L::Hovered, 2, 12, Rgb(243, 174, 49)},
        {L::Hovered, 2, 11, Rgb(244, 178, 57)},
        {L::Hovered, 1, 18, Rgb(238, 175, 42)},
        {L::Hovered, 73, 19, Rgb(238, 175, 42)},
        {L::Hovered, 1, 20, Rgb(238, 175, 42)},
        {L::Hovered, 2, 20, Rgb(243, 174, 49)},
        {L::Hovered, 37, 20, Rgb(243, 174, 49)},
        {L::Hovered, 73, 20, Rgb(243, 174, 49)},
        {L::Hovered, 2, 21, Rgb(229, 151, 0)},
        {L::Hovered, 72, 21, Rgb(229, 151, 0)},
        {L::Hovered, 37, 19, Rgb(236, 235, 230)},
        // Focused: two-pixel stripes on columns 1-2 and 72-73, rows 3 to 19.
        {L::Focused, 2, 1, Rgb(206, 231, 251)},
        {L::Focused, 72, 1, Rgb(206, 231, 251)},
        {L::Focused, 1, 2, Rgb(188, 212, 246)},
        {L::Focused, 73, 2, Rgb(188, 212, 246)},
        {L::Focused, 1, 3, Rgb(186, 211, 246)},
        {L::Focused, 2, 3, Rgb(186, 211, 246)},
        {L::Focused, 72, 3, Rgb(186, 211, 246)},
        {L::Focused, 73, 3, Rgb(186, 211, 246)},
        {L::Focused, 3, 3, Rgb(255, 255, 253)},
        {L::Focused, 71, 3, Rgb(255, 255, 253)},
        {L::Focused, 1, 19, Rgb(122, 163, 230)},
        {L::Focused, 73, 19, Rgb(122, 163, 230)},
        {L::Focused, 1, 20, Rgb(118, 160, 229)},
        {L::Focused, 72, 20, Rgb(118, 160, 229)},
        {L::Focused, 73, 20, Rgb(226, 223, 214)},
        {L::Focused, 2, 21, Rgb(77, 125, 193)},
        {L::Focused, 3, 21, Rgb(97, 125, 229)},
        {L::Focused, 71, 21, Rgb(97, 125, 229)},
        {L::Focused, 72, 21, Rgb(77, 125, 193)},
        // Pressed: four-row bands meeting without gap, dark top edge, light bottom edge.
        {L::Pressed, 37, 1, Rgb(209, 204, 192)},
        {L::Pressed, 37, 2, Rgb(220, 216, 207)},
        {L::Pressed, 37, 3, Rgb(239, 238, 231)},
        {L::Pressed, 37, 4, Rgb(239, 238, 231)},
        {L::Pressed, 37, 5, Rgb(238, 237, 230)},
        {L::Pressed, 37, 8, Rgb(238, 237, 230)},
        {L::Pressed, 37, 9, Rgb(237, 236, 229)},
        {L::Pressed, 73, 12, Rgb(237, 236, 229)},
        {L::Pressed, 37, 13, Rgb(236, 235, 228)},
        {L::Pressed, 37, 16, Rgb(236, 235, 228)},
        {L::Pressed, 37, 17, Rgb(235, 234, 227)},
        {L::Pressed, 37, 19, Rgb(235, 234, 227)},
        {L::Pressed, 37, 20, Rgb(234, 233, 227)},
        {L::Pressed, 37, 21, Rgb(242, 241, 238)},
        // Disabled: flat face, grey outline, five pixels at each corner.
        {L::Disabled, 37, 11, Rgb(245, 244, 234)},
        {L::Disabled, 37, 1, Rgb(245, 244, 234)},
        {L::Disabled, 0, 0, Rgb(201, 199, 186)},
        {L::Disabled, 37, 0, Rgb(201, 199, 186)},
        {L::Disabled, 74, 11, Rgb(201, 199, 186)},
        {L::Disabled, 37, 22, Rgb(201, 199, 186)},
        {L::Disabled, 0, 1, Rgb(216, 213, 199)},
        {L::Disabled, 1, 1, Rgb(216, 213, 199)},
        {L::Disabled, 1, 0, Rgb(216, 213, 199)},
        {L::Disabled, 1, 2, Rgb(234, 233, 222)},
        {L::Disabled, 2, 1, Rgb(234, 233, 222)},
        {L::Disabled, 73, 0, Rgb(216, 213, 199)},
        {L::Disabled, 74, 1, Rgb(216, 213, 199)},
        {L::Disabled, 72, 1, Rgb(234, 233, 222)},
        {L::Disabled, 73, 2, Rgb(234, 233, 222)},
        {L::Disabled, 0, 21, Rgb(216, 213, 199)},
        {L::Disabled, 1, 22, Rgb(216, 213, 199)},
        {L::Disabled, 1, 20, Rgb(234, 233, 222)},
        {L::Disabled, 2, 21, Rgb(234, 233, 222)},
        {L::Disabled, 74, 21, Rgb(216, 213, 199)},
        {L::Disabled, 73, 21, Rgb(216, 213, 199)},
        {L::Disabled, 73, 22, Rgb(216, 213, 199)},
        {L::Disabled, 73, 20, Rgb(234, 233, 222)},
        {L::Disabled, 72, 21, Rgb(234, 233, 222)},
    };
    for (Look look : {L::Normal, L::Hovered, L::Focused, L::Pressed}) {
        const std::vector<PixelCase> frame = FramePixels(look);
        cases.insert(cases.end(), frame.begin(), frame.end());
    }
    CheckPixels(75, 23, cases);
}

TEST(ButtonLooks, DispatchFollowsTheStateTable) {
    struct Case {
        std::int16_t enabled, showPressed, lastButton, hovering, focus;
        Look look;
    } cases[] = {
        {VbFalse, 1, ButtonLeft, VbTrue, VbTrue, Look::Disabled},
        {VbFalse, 0, 0, VbFalse, VbFalse, Look::Disabled},
        {VbTrue, 1, ButtonLeft, VbTrue, VbTrue, Look::Pressed},
        {1, 1, ButtonLeft, VbFalse, VbFalse, Look::Pressed},  // any non-zero counts as enabled
        {VbTrue, 1, ButtonRight, VbFalse, VbFalse, Look::Normal},
        {VbTrue, 1, ButtonMiddle, VbTrue, VbFalse, Look::Hovered},
        {VbTrue, 1, ButtonRight, VbFalse, VbTrue, Look::Focused},
        {VbTrue, 0, ButtonLeft, VbTrue, VbTrue, Look::Hovered},  // hover wins over focus
        {VbTrue, 0, ButtonLeft, 1, VbTrue, Look::Focused},       // only -1 counts as hovering
        {VbTrue, 0, 0, VbFalse, 1, Look::Normal},
    };
    for (const Case& c : cases) {
        ButtonUnderTest t(75, 23);
        t.button.EnabledFlag = c.enabled;
        t.button.LastButton = c.lastButton;
        t.button.Hovering = c.hovering;
        t.button.HasFocus = c.focus;
        t.button.Redraw(c.showPressed);
        EXPECT_EQ(LookOf(t.button), c.look)
            << "enabled " << c.enabled << " pressed " << c.showPressed << " button " << c.lastButton
            << " hover " << c.hovering << " focus " << c.focus;
    }
}

TEST(ButtonLooks, ShortAndTallButtonsFollowTheFixedOffsets) {
    using L = Look;
    // 75x4: no pressed bands; 75x5: no gradient, no inner hover borders; 75x6: no focus stripes.
    CheckPixels(75, 4,
                {{L::Pressed, 37, 1, Rgb(234, 233, 227)},
                 {L::Pressed, 37, 2, Rgb(242, 241, 238)},
                 {L::Pressed, 37, 3, Outline}});
    CheckPixels(75, 5,
                {{L::Normal, 37, 1, Rgb(236, 235, 230)},
                 {L::Normal, 37, 2, Rgb(226, 223, 214)},
                 {L::Normal, 37, 3, Rgb(214, 208, 197)},
                 {L::Hovered, 37, 2, Rgb(252, 210, 121)},
                 {L::Hovered, 1, 2, Rgb(254, 223, 154)},
                 {L::Hovered, 37, 3, Rgb(229, 151, 0)}});
    CheckPixels(75, 6,
                {{L::Focused, 37, 3, Rgb(186, 211, 246)},
                 {L::Focused, 1, 3, Rgb(186, 211, 246)},
                 {L::Focused, 37, 4, Rgb(97, 125, 229)}});
    // Tall: the gradient settles from row 27, the bands from row 57 (band 14 at row 59).
    std::vector<PixelCase> tall;
    for (int y = 27; y <= 35; ++y) tall.push_back({L::Normal, 37, y, Rgb(231, 231, 229)});
    CheckPixels(75, 40, tall);
    tall.clear();
    tall.push_back({L::Pressed, 37, 56, Rgb(226, 225, 218)});
    for (int y = 57; y <= 66; ++y) tall.push_back({L::Pressed, 37, y, Rgb(225, 224, 217)});
    CheckPixels(75, 70, tall);
}

TEST(ButtonLooks, TinySizesPaintClippedAndCutTheWholeShape) {
    for (QSize size : {QSize(0, 0), QSize(1, 1), QSize(2, 2), QSize(3, 2), QSize(1, 5)}) {
        for (Look look :
             {Look::Normal, Look::Hovered, Look::Focused, Look::Pressed, Look::Disabled}) {
            ButtonUnderTest t(size.width(), size.height(), QStringLiteral("Refresh"));
            t.Show(look);
            EXPECT_EQ(t.button.DrawRight, size.width() - 1);
            EXPECT_EQ(t.button.UserControl().ScaleWidth(), size.width());
        }
    }
    ButtonUnderTest one(1, 1);
    one.Show(Look::Normal);
    EXPECT_EQ(one.At(0, 0), Outline);  // every corner pixel of the frame falls outside
    EXPECT_TRUE(one.host.shape.isEmpty());
    ButtonUnderTest narrow(1, 5);
    EXPECT_EQ(narrow.host.shape, QRegion(0, 1, 1, 3));
    ButtonUnderTest flat(5, 1);
    EXPECT_EQ(flat.host.shape, QRegion(1, 0, 3, 1));
}

TEST(ButtonShape, IsTheClientAreaWithoutItsFourCornersRebuiltAtEveryRepaint) {
    ButtonUnderTest t(75, 23);
    const QRegion expected = QRegion(0, 0, 75, 23) - QRegion(0, 0, 1, 1) - QRegion(0, 22, 1, 1) -
                             QRegion(74, 0, 1, 1) - QRegion(74, 22, 1, 1);
    EXPECT_EQ(t.host.shape, expected);
    int pixels = 0;
    for (const QRect& r : t.host.shape) pixels += r.width() * r.height();
    EXPECT_EQ(pixels, 75 * 23 - 4);
    const int before = t.host.shapesGiven;
    t.button.Redraw(0);
    t.button.Redraw(1);
    EXPECT_EQ(t.host.shapesGiven, before + 2);
    EXPECT_TRUE(t.button.CornerRegion.IsEmpty());
    EXPECT_EQ(t.button.RegionHandle.PixelCount(), 75 * 23 - 4);
    EXPECT_TRUE(ButtonUnderTest(0, 0).host.shape.isEmpty());
    EXPECT_TRUE(ButtonUnderTest(2, 2).host.shape.isEmpty());
}

TEST(ButtonCaption, TextRectangleRoundsHalvesToEven) {
    struct Case {
        int width, height, textHeight;
        Rect expected;
    } cases[] = {
        {75, 23, 13, {0, 5, 75, 18}}, {75, 23, 14, {0, 4, 75, 18}}, {75, 22, 13, {0, 4, 75, 18}},
        {75, 24, 13, {0, 6, 75, 18}}, {75, 23, 0, {0, 12, 75, 12}}, {75, 5, 26, {0, -10, 75, 16}},
    };
    for (const Case& c : cases) {
        const Rect r = VykXpButton::CaptionRect(c.width, c.height, c.textHeight);
        EXPECT_EQ(r, c.expected) << c.width << "x" << c.height << " h " << c.textHeight << " got "
                                 << r.Top << ".." << r.Bottom;
    }
}

bool HasPixel(const VykXpButton& button, OleColor colour, int top = 0, int bottom = -1) {
    const ImageSurface& s = SurfaceOf(button);
    if (bottom < 0) bottom = s.ScaleHeight();
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < s.ScaleWidth(); ++x)
            if (s.PixelAt(x, y) == colour) return true;
    return false;
}

TEST(ButtonCaption, ColourFollowsTheState) {
    const OleColor fore = Rgb(255, 0, 0), hover = Rgb(0, 0, 255), disabled = Rgb(161, 161, 146);
    struct Case {
        Look look;
        bool hovering;
        OleColor shown;
    } cases[] = {
        {Look::Normal, false, fore},  {Look::Hovered, true, hover},
        {Look::Focused, false, fore}, {Look::Pressed, true, hover},
        {Look::Pressed, false, fore}, {Look::Disabled, true, disabled},
    };
    for (const Case& c : cases) {
        ButtonUnderTest t(75, 23, QStringLiteral("HHHH"));
        t.button.UserControl().SetForeColor(fore);
        t.button.ForeHoverColor = hover;
        t.Show(c.look);
        t.button.Hovering = c.hovering ? VbTrue : VbFalse;
        t.button.Redraw(c.look == Look::Pressed ? 1 : 0);
        EXPECT_EQ(LookOf(t.button), c.look);
        for (OleColor colour : {fore, hover, disabled})
            EXPECT_EQ(HasPixel(t.button, colour), colour == c.shown)
                << "look " << Name(c.look) << " colour " << colour;
    }
}

TEST(ButtonCaption, SystemColourCaptionResolvesThroughTheColourTable) {
    ButtonUnderTest t(75, 23, QStringLiteral("HHHH"));
    t.button.UserControl().SetForeColor(SystemColor(ColorWindowFrame));
    t.button.Redraw(0);
    // The window frame maps to the window text colour, (6, 0, 6) in the tests' palette.
    EXPECT_TRUE(HasPixel(t.button, Rgb(6, 0, 6), 3, 20));
}

TEST(SystemColors, ResolveThroughTheApplicationPalette) {
    const struct {
        OleColor stored;
        QRgb drawn;
    } cases[] = {
        {SystemColor(ColorWindow), qRgb(255, 255, 255)},
        {SystemColor(ColorWindowFrame), qRgb(6, 0, 6)},
        {SystemColor(ColorWindowText), qRgb(8, 0, 8)},
        {SystemColor(ColorButtonFace), qRgb(236, 233, 216)},
        {SystemColor(ColorButtonText), qRgb(18, 0, 18)},
        {SystemColor(13), qRgb(49, 106, 197)},   // highlight
        {SystemColor(3), qRgb(122, 150, 223)},   // inactive caption
        {SystemColor(17), qRgb(172, 168, 153)},  // grey text
        {SystemColor(99), qRgb(0, 0, 0)},        // no such system colour
        {Rgb(1, 2, 3), qRgb(1, 2, 3)},           // plain colours are red in the low byte
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveColor(c.stored), c.drawn) << std::hex << c.stored;
}

TEST(ButtonCaption, PaintingLeavesClientRectAsTheLastResizeRecordedIt) {
    // The window has grown, but its resize notification has not come yet: the caption is laid out
    // on the window's present width, and ClientRect still holds what the last resize read, which
    // the frame goes on using until the resize comes.
    ButtonUnderTest t(75, 23, QStringLiteral("Refresh"));
    t.host.width = 120;
    t.host.height = 30;
    for (Look look : {Look::Normal, Look::Hovered, Look::Pressed, Look::Disabled}) {
        t.Show(look);
        EXPECT_EQ(t.button.ClientRect, (Rect{0, 0, 75, 23})) << Name(look);
    }
    t.button.UserControl_Resize();
    EXPECT_EQ(t.button.ClientRect, (Rect{0, 0, 120, 30}));
}

TEST(ButtonCaption, StaysInsideItsCentredRectangle) {
    ButtonUnderTest t(75, 23, QStringLiteral("Refresh"));
    t.button.UserControl().SetForeColor(Rgb(255, 0, 0));
    t.button.Redraw(0);
    Rect measured{0, 0, 75, 23};
    const int h = t.button.UserControl().DrawText(QStringLiteral("Refresh"), measured,
                                                  DtCalcRect | DtWordBreak | DtCenter);
    const Rect text = VykXpButton::CaptionRect(75, 23, h);
    ButtonUnderTest blank(75, 23);
    blank.button.Redraw(0);
    int changedLeft = 75, changedRight = -1;
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 75; ++x) {
            if (t.At(x, y) == blank.At(x, y)) continue;
            EXPECT_GE(y, text.Top);
            EXPECT_LT(y, text.Bottom);
            changedLeft = std::min(changedLeft, x);
            changedRight = std::max(changedRight, x);
        }
    }
    ASSERT_LE(changedLeft, changedRight);
    EXPECT_LE(std::abs((changedLeft + changedRight) / 2 - 37), 2) << "caption is centred";
}

TEST(DrawingSurfaceText, PrefixesLineBreaksAndWordWrap) {
    ImageSurface surface;
    surface.SetFont(FontObject{QStringLiteral("MS Sans Serif"), 8.25, 400, false, false, false, 0});
    const QFontMetrics metrics(ToQFont(surface.Font()));
    const int line = metrics.ascent() + metrics.descent();
    auto measure = [&](const QString& text, int width) {
        Rect r{0, 0, width, 100};
        const int h = surface.DrawText(text, r, DtCalcRect | DtWordBreak | DtCenter);
        EXPECT_EQ(r.Bottom, h);
        return std::pair<int, int>(r.Right, h);
    };
    EXPECT_EQ(measure(QStringLiteral("&Refresh"), 200),
              std::make_pair(metrics.horizontalAdvance("Refresh"), line));
    EXPECT_EQ(measure(QStringLiteral("A&&B"), 200).first, metrics.horizontalAdvance("A&B"));
    EXPECT_EQ(measure(QStringLiteral("Quick refresh"), 200).second, line);
    EXPECT_EQ(
        measure(QStringLiteral("Quick refresh"), metrics.horizontalAdvance("Quick refresh") - 1)
            .second,
        2 * line);
    EXPECT_EQ(measure(QStringLiteral("Quick\r\nrefresh"), 200).second, 2 * line);
    EXPECT_EQ(measure(QStringLiteral("Unbreakable"), 5).second,
              line);  // a long word is never split
    EXPECT_EQ(measure(QString(), 200).second, 0);

    // "&" underlines: the drawings of "&H" and "H" differ only below the glyph's baseline.
    auto render = [&](const QString& text) {
        surface.SetSize(40, 20);
        surface.SetBackColor(Rgb(255, 255, 255));
        surface.Cls();
        surface.SetTextColor(Rgb(0, 0, 0));
        Rect r{0, 0, 40, 20};
        surface.DrawText(text, r, DtWordBreak | DtCenter);
        return surface.Image();
    };
    const QImage plain = render(QStringLiteral("H")), marked = render(QStringLiteral("&H"));
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y)) {
                ++differing;
                EXPECT_GE(y, metrics.ascent() - 1);
            }
    EXPECT_GT(differing, 0);
}

TEST(DrawingSurfaceLines, EndPointLeftOutAndWidePensCoverTheirDocumentedSide) {
    ImageSurface surface;
    surface.SetBackColor(Rgb(0, 0, 0));
    surface.SetSize(10, 10);
    const OleColor ink = Rgb(255, 255, 255);
    surface.SelectPen(CreatePen(PenStyleSolid, 1, ink));
    surface.MoveToEx(2, 5);
    surface.LineTo(2, 6);  // exactly one pixel
    EXPECT_EQ(surface.PixelAt(2, 5), ink);
    EXPECT_NE(surface.PixelAt(2, 6), ink);
    surface.Cls();
    surface.SelectPen(CreatePen(PenStyleSolid, 4, ink));
    surface.MoveToEx(1, 5);
    surface.LineTo(8, 5);  // rows 3..6, columns 1..7
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(surface.PixelAt(x, y) == ink, x >= 1 && x <= 7 && y >= 3 && y <= 6)
                << x << "," << y;
    surface.Cls();
    surface.SelectPen(CreatePen(PenStyleSolid, 2, ink));
    surface.MoveToEx(5, 4);
    surface.LineTo(5, 5);  // columns 4..5, row 4
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(surface.PixelAt(x, y) == ink, (x == 4 || x == 5) && y == 4) << x << "," << y;
}

}  // namespace
}  // namespace qv::test
