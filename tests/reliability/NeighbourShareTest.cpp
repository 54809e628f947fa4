#include <gtest/gtest.h>

#include "net/EpollProbeSet.h"
#include "net/NeighbourTable.h"
#include "net/RouteTable.h"
#include "scanner/IPv4Text.h"

namespace qv {
namespace {

// The free part of the neighbour table: the limit, less what others hold, less the margin for
// the machine's own traffic, and never so little that a scan stops.
TEST(NeighbourShare, FreeEntriesOfTheTable) {
    const struct {
        std::int64_t limit;
        std::int64_t held;
        std::int64_t free;
        const char* why;
    } cases[] = {
        {1024, 0, 896, "default table, nothing held: an eighth kept back"},
        {1024, 5, 891, "a few entries of the machine's own"},
        {1024, -3, 896, "a reading below the scan's own count means nothing held"},
        {1024, 900, 16, "nearly full: the floor lets the scan go on"},
        {1024, 5000, 16, "more held than the table's limit"},
        {128, 10, 102, "small table: the margin is at least 16"},
        {64, 0, 48, "smaller still"},
        {16, 0, 16, "tiny table: the floor"},
        {8192, 100, 7068, "a raised limit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NeighbourTable::FreeEntries(c.limit, c.held), c.free)
            << c.limit << " entries, " << c.held << " held: " << c.why;
    }
}

std::uint32_t A(const char* text) {
    std::uint32_t a = 0;
    EXPECT_TRUE(ParseIPv4(QString::fromLatin1(text), &a)) << text;
    return a;
}

// The blocks that share the kernel's answer: nested prefixes cut their covering prefix in two,
// and a prefix given twice, or with bits set past its length, is one prefix.
TEST(NeighbourShare, BlocksOfNestedPrefixes) {
    const std::vector<Prefix> prefixes = {
        {A("0.0.0.0"), 0},      {A("10.0.0.0"), 8},        {A("10.1.0.0"), 16},
        {A("10.1.2.3"), 32},    {A("10.1.255.7"), 16},  // the /16 again, written untidily
        {A("192.168.0.0"), 24}, {A("10.255.255.255"), 32},
    };
    // Cells number the distinct prefixes in sorted order: 0/0, 10/8, 10.1/16, 10.1.2.3/32,
    // 10.255.255.255/32, 192.168.0/24; 6 stands for no prefix, unused under a default route.
    const std::vector<std::tuple<const char*, const char*, std::uint32_t>> expected = {
        {"0.0.0.0", "9.255.255.255", 0},
        {"10.0.0.0", "10.0.255.255", 1},
        {"10.1.0.0", "10.1.2.2", 2},
        {"10.1.2.3", "10.1.2.3", 3},
        {"10.1.2.4", "10.1.255.255", 2},
        {"10.2.0.0", "10.255.255.254", 1},
        {"10.255.255.255", "10.255.255.255", 4},
        {"11.0.0.0", "192.167.255.255", 0},
        {"192.168.0.0", "192.168.0.255", 5},
        {"192.168.1.0", "255.255.255.255", 0},
    };
    const std::vector<PrefixBlock> blocks = BlocksOfPrefixes(prefixes);
    ASSERT_EQ(blocks.size(), expected.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& [first, last, cell] = expected[i];
        EXPECT_EQ(FormatIPv4(blocks[i].first), first) << "block " << i;
        EXPECT_EQ(FormatIPv4(blocks[i].last), last) << "block " << i;
        EXPECT_EQ(blocks[i].cell, cell) << "block " << i;
    }
}

TEST(NeighbourShare, BlocksWithoutADefaultRouteLeaveTheRestUncovered) {
    const std::vector<PrefixBlock> none = BlocksOfPrefixes({});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].first, 0u);
    EXPECT_EQ(none[0].last, 0xFFFFFFFFu);

    const std::vector<PrefixBlock> blocks =
        BlocksOfPrefixes({{A("0.0.0.0"), 1}, {A("255.255.255.255"), 32}});
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(FormatIPv4(blocks[0].last), "127.255.255.255");
    EXPECT_EQ(blocks[0].cell, 0u);
    EXPECT_EQ(FormatIPv4(blocks[1].first), "128.0.0.0");
    EXPECT_EQ(FormatIPv4(blocks[1].last), "255.255.255.254");
    EXPECT_EQ(blocks[1].cell, 2u) << "uncovered";
    EXPECT_EQ(blocks[2].cell, 1u);
}

}  // namespace
}  // namespace qv
