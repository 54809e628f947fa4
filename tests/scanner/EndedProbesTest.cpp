#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <random>

#include "FakeForms.h"
#include "net/EndedProbes.h"

namespace qv {
namespace {

struct Kept {
    QString tag;
    std::uint32_t remote = 0;
};

void ExpectSame(const EndedProbes& ended, const std::map<ProbeIndex, Kept>& model,
                ProbeIndex upTo) {
    for (ProbeIndex k = 0; k <= upTo; ++k) {
        const auto it = model.find(k);
        ASSERT_EQ(ended.Contains(k), it != model.end()) << k;
        if (it == model.end()) continue;
        ASSERT_EQ(ended.Tag(k), it->second.tag) << k;
        ASSERT_EQ(ended.Remote(k), it->second.remote) << k;
    }
    ASSERT_EQ(ended.Highest(), model.empty() ? 0 : model.rbegin()->first);
}

// A scan's attempts as the probe set ends them when every connect fails at once: each element is
// ended before the scanner tags it. Four games per address, the launch tick moving every 37
// probes (not with the addresses), a jump of addresses at the end of a block, and a stretch of
// entries that are no address. They come back exactly, in a few runs, and the sweep takes them
// from the front.
TEST(EndedProbes, KeepsAScansAttemptsInAFewRuns) {
    const QStringList captions = {"Counter Strike", "Battlefield 1942", "Half-Life",
                                  "Half-Life \u00B2"};
    EndedProbes ended;
    std::map<ProbeIndex, Kept> model;
    ProbeIndex k = 0;
    int tick = -40;  // through zero: a tick may be negative
    std::uint32_t address = 0x0A0000F0;
    int tickChanges = 0;
    for (int position = 0; position < 600; ++position) {
        if (position == 16) address = 0x0A000101;  // the next block starts at .1
        const bool noAddress = position >= 300 && position < 320;
        for (const QString& caption : captions) {
            ++k;
            if (k % 37 == 0) {
                ++tick;
                ++tickChanges;
            }
            const std::uint32_t remote = noAddress ? 0 : address;
            ended.Add(k, QString(), remote);
            const QString tag = caption + "|" + QString::number(tick);
            ended.SetTag(k, tag);
            model[k] = {tag, remote};
        }
        ++address;
    }
    ExpectSame(ended, model, k + 1);
    EXPECT_LE(ended.Runs(), static_cast<std::size_t>(tickChanges + 6));

    for (ProbeIndex swept = 1; swept <= k; ++swept) {
        ASSERT_TRUE(ended.Remove(swept));
        model.erase(swept);
        if (swept % 97 == 0) ExpectSame(ended, model, k + 1);
    }
    EXPECT_EQ(ended.Runs(), 0u);
    EXPECT_FALSE(ended.Remove(1));
}

// Any order of adds, removals and new tags gives what a plain map of every element would: runs
// split where an element leaves their middle and join where one fills a gap. The tags are drawn
// so that runs form and break often, with a few that end in no number or in one that cannot be
// written back the same way.
TEST(EndedProbes, AgreesWithAPlainMapWhateverTheOrder) {
    const QString odd[] = {QString(), "",      "x|007", "x|-0",
                           "x|-5",    "plain", "a1b22", "n|1234567890123456789"};
    std::mt19937 random(27);
    constexpr ProbeIndex Span = 300;
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto tagFor = [&](ProbeIndex k) {
        if (pick(10) == 0) return odd[pick(8)];
        return QStringLiteral("game%1|%2").arg(k % 3).arg(k / 20 + pick(2) * pick(2));
    };
    auto remoteFor = [&](ProbeIndex k) {
        return pick(8) == 0 ? 0u : static_cast<std::uint32_t>(0x0A000000 + k / 3 + pick(2));
    };
    EndedProbes ended;
    std::map<ProbeIndex, Kept> model;
    for (int step = 0; step < 20000; ++step) {
        const ProbeIndex k = 1 + pick(Span);
        const bool here = model.count(k) != 0;
        if (!here) {
            const Kept kept{tagFor(k), remoteFor(k)};
            ended.Add(k, kept.tag, kept.remote);
            model[k] = kept;
        } else if (pick(2) == 0) {
            ASSERT_TRUE(ended.Remove(k));
            model.erase(k);
        } else {
            const QString tag = tagFor(k);
            ended.SetTag(k, tag);
            model[k].tag = tag;
        }
        if (step % 50 == 0) ExpectSame(ended, model, Span + 1);
    }
    ExpectSame(ended, model, Span + 1);
}

}  // namespace
}  // namespace qv
