#include <gtest/gtest.h>

#include "FakeForms.h"
#include "net/EpollProbeSet.h"
#include "net/SystemTickClock.h"
#include "platform/ReportList.h"
#include "scanner/Scanner.h"

namespace qv {
namespace {

TEST(ParseOctetBox, AcceptsSignedDecimalWithBlanksAndLeadingZeros) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0},    {"255", 255}, {"007", 7},  {" 12 ", 12},        {"300", 300},
        {"-1", -1},  {"+3", 3},    {"-0", 0},   {" -12 ", -12},      {"", {}},
        {"   ", {}}, {"-", {}},    {"+", {}},   {"--1", {}},         {"- 1", {}},
        {"1.5", {}}, {"ab", {}},   {"1 2", {}}, {"99999999999", {}}, {"-99999999999", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseOctetBox(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
    }
}

struct BuildCase {
    const char* name;
    const char* from;  // octet-wise lower bounds, as typed in the upper row
    const char* to;    // upper bounds, as typed in the lower row
    Position count;
    std::vector<std::pair<Position, const char*>> entries;
};

void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

class BuildAddressListTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildAddressListTest, BuildsEveryAddressInScanOrder) {
    const BuildCase& c = GetParam();
    test::FakeForms forms;
    EpollProbeSet probes;
    ReportList list;
    const SystemTickClock clock;
    Scanner scanner(forms, probes, list, clock);
    forms.Range(c.from, c.to);
    scanner.BuildAddressList();
    EXPECT_EQ(scanner.addressList.UBound(), c.count);
    EXPECT_EQ(scanner.addressList.At(0), QString());
    EXPECT_EQ(scanner.addressList.At(c.count + 1), QString());
    for (const auto& [position, text] : c.entries) {
        EXPECT_EQ(scanner.addressList.At(position), QString::fromLatin1(text)) << position;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, BuildAddressListTest,
    ::testing::Values(
        BuildCase{"Three",
                  "10.0.5.1",
                  "10.0.5.3",
                  3,
                  {{1, "10.0.5.1"}, {2, "10.0.5.2"}, {3, "10.0.5.3"}}},
        BuildCase{"Single", "1.2.3.4", "1.2.3.4", 1, {{1, "1.2.3.4"}}},
        BuildCase{"Neighbourhood",
                  "192.168.0.1",
                  "192.168.10.20",
                  220,
                  {{1, "192.168.0.1"},
                   {20, "192.168.0.20"},
                   {21, "192.168.1.1"},
                   {220, "192.168.10.20"}}},
        BuildCase{"FromAboveTo", "10.0.7.1", "10.0.6.9", 0, {}},
        BuildCase{"AboveOctetRange",
                  "192.168.0.299",
                  "192.168.0.300",
                  2,
                  {{1, "192.168.0.299"}, {2, "192.168.0.300"}}},
        BuildCase{"LeadingZeros", "010.0.0.007", "10.0.0.8", 2, {{1, "10.0.0.7"}, {2, "10.0.0.8"}}},
        // Signed bounds are numbers: a negative octet is written as such, a plus sign is not.
        BuildCase{"Signs",
                  "10.0.0.-1",
                  "10.+0.0.+20",
                  22,
                  {{1, "10.0.0.-1"}, {2, "10.0.0.0"}, {22, "10.0.0.20"}}},
        BuildCase{"EmptyBox", "10.0.0.1", "10.0..5", 0, {}},
        BuildCase{"Letters", "10.0.0.a", "10.0.0.5", 0, {}},
        BuildCase{"WholeSpace",
                  "0.0.0.0",
                  "255.255.255.255",
                  4294967296LL,
                  {{1, "0.0.0.0"},
                   {256, "0.0.0.255"},
                   {257, "0.0.1.0"},
                   {2147483648LL, "127.255.255.255"},
                   {2147483649LL, "128.0.0.0"},
                   {4294967296LL, "255.255.255.255"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildAddressList, RunsOnEveryBoxChangeAndFollowsTheTypedText) {
    test::FakeForms forms;
    EpollProbeSet probes;
    ReportList list;
    const SystemTickClock clock;
    Scanner scanner(forms, probes, list, clock);
    int rebuilds = 0;
    forms.onChange = [&] {
        ++rebuilds;
        scanner.BuildAddressList();
    };
    forms.Range("10.0.0.1", "10.0.0.20");
    rebuilds = 0;
    // Deleting the "0" of the to-box of octet 4: one change, one rebuild.
    forms.SetOctetBoxText(OctetBox::Text1, "2");
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(scanner.addressList.UBound(), 2);
    EXPECT_EQ(scanner.addressList.At(2), "10.0.0.2");
}

TEST(SuggestRange, WindowOfElevenAroundTheThirdOctet) {
    const std::pair<int, std::pair<int, int>> cases[] = {
        {0, {0, 10}},      {3, {0, 10}},      {5, {0, 10}},      {6, {1, 11}},
        {128, {123, 133}}, {249, {244, 254}}, {250, {245, 255}}, {255, {245, 255}},
    };
    for (const auto& [v, window] : cases) EXPECT_EQ(SuggestedThirdOctetWindow(v), window) << v;
}

TEST(SuggestRange, WritesSixBoxesFromTheLocalAddress) {
    struct Case {
        const char* local;
        std::array<const char*, 8> boxes;  // Text1..Text8 afterwards
    } cases[] = {
        {"10.1.128.40", {"20", "133", "10", "1", "123", "1", "1", "10"}},
        {"127.0.3.17", {"20", "10", "127", "0", "0", "1", "0", "127"}},
        // Not an address with three numeric parts: the boxes keep what they had.
        {"fe80::1", InitialOctetBoxTexts},
        {"10.x.3.4", InitialOctetBoxTexts},
    };
    for (const Case& c : cases) {
        test::FakeForms forms;
        EpollProbeSet probes;
        probes.SetLocalAddressOverride(c.local);
        ReportList list;
        const SystemTickClock clock;
        Scanner scanner(forms, probes, list, clock);
        scanner.SuggestRangeFromLocalAddress();
        for (int b = 0; b < 8; ++b)
            EXPECT_EQ(forms.boxes[b], c.boxes[b]) << c.local << " Text" << b + 1;
    }
}

TEST(SuggestRange, LoadGivesTheNeighbourhoodOfTheLocalAddressAndTheTimeOut) {
    test::FakeForms forms;
    EpollProbeSet probes;
    probes.SetLocalAddressOverride("127.0.3.17");
    ReportList list;
    const SystemTickClock clock;
    Scanner scanner(forms, probes, list, clock);
    forms.onChange = [&] { scanner.BuildAddressList(); };
    scanner.ProbeTimeoutSeconds = 0;
    scanner.Load();
    EXPECT_EQ(scanner.ProbeTimeoutSeconds, 5);
    EXPECT_EQ(scanner.addressList.UBound(), 220);
    EXPECT_EQ(scanner.addressList.At(1), "127.0.0.1");
    EXPECT_EQ(scanner.addressList.At(220), "127.0.10.20");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(AddressListFromRange, BoundsBeyondTheBoxesNeitherOverflowNorTruncate) {
    constexpr std::int64_t Low = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t High = std::numeric_limits<std::int64_t>::max();
    // Differences that overflow 64 bits, and products past 2^63 - 1, give the empty list.
    EXPECT_EQ(AddressList::FromRange({Low, 0, 0, 0}, {0, 0, 0, 0}).UBound(), 0);
    EXPECT_EQ(AddressList::FromRange({0, 0, 0, 0}, {65535, 65535, 65535, 65535}).UBound(), 0);
    // The widest texts still come out whole.
    const AddressList wide = AddressList::FromRange({Low, Low, Low, High}, {Low, Low, Low, High});
    ASSERT_EQ(wide.UBound(), 1);
    const QString text = wide.At(1);
    EXPECT_EQ(text, QStringLiteral("%1.%1.%1.%2").arg(Low).arg(High));
}

}  // namespace
}  // namespace qv
