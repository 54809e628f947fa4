#include <gtest/gtest.h>

#include <limits>

#include "scanner/DecimalText.h"
#include "scanner/ProbeTag.h"

namespace qv {
namespace {

TEST(ParseDecimal, FormsAndBounds) {
    constexpr std::int64_t Max64 = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t Min64 = std::numeric_limits<std::int64_t>::min();
    const DecimalForm strict{};
    const DecimalForm blanks{.blanksAround = true};
    const DecimalForm signedForm{.sign = true};
    const DecimalForm threeDigits{.maxDigits = 3};
    struct Case {
        const char* text;
        std::int64_t min;
        std::int64_t max;
        DecimalForm form;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0, 255, strict, 0},
        {"007", 0, 255, strict, 7},
        {"256", 0, 255, strict, {}},
        {"", 0, 255, strict, {}},
        {" 12", 0, 255, strict, {}},
        {" 12\t", 0, 255, blanks, 12},
        {"1 2", 0, 255, blanks, {}},
        {"+3", 0, 255, strict, {}},
        {"+3", 0, 255, signedForm, 3},
        {"-1", -5, 5, signedForm, -1},
        {"-6", -5, 5, signedForm, {}},
        {"-", -5, 5, signedForm, {}},
        {"--1", -5, 5, signedForm, {}},
        {"1.5", 0, 255, strict, {}},
        {"0x1F", 0, 255, strict, {}},
        {"\u0661", 0, 255, strict, {}},  // an Arabic-Indic digit is not a decimal digit here
        {"0255", 0, 255, threeDigits, {}},
        {"255", 0, 255, threeDigits, 255},
        // Many digits never overflow: the number is out of range as soon as it passes the bound.
        {"99999999999999999999999999", 0, Max64, strict, {}},
        {"9223372036854775807", 0, Max64, strict, Max64},
        {"-9223372036854775808", Min64, Max64, signedForm, Min64},
        {"-9223372036854775809", Min64, Max64, signedForm, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDecimal(QString::fromUtf8(c.text), c.min, c.max, c.form), c.value)
            << '"' << c.text << '"';
    }
}

TEST(ProbeTag, CaptionAndTickBothWays) {
    EXPECT_EQ(MakeProbeTag("Counter Strike", 5230177), "Counter Strike|5230177");
    // Past 24.9 days of uptime the tick is negative; it must come back as the same value.
    const QString late = MakeProbeTag("Half-Life \u00B2", std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(late, "Half-Life \u00B2|-2147483648");
    EXPECT_EQ(ProbeTagCaption(late), "Half-Life \u00B2");
    EXPECT_EQ(ProbeTagTick(late), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ProbeTagTick("Half-Life|"), 0);
    EXPECT_EQ(ProbeTagTick("no tick"), 0);
    EXPECT_EQ(ProbeTagCaption("no tick"), "no tick");
}

}  // namespace
}  // namespace qv
