#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ReportList.h"
#include "query/LanReach.h"
#include "query/StatusQueryService.h"
#include "scanner/IPv4Text.h"
#include "tests/scanner/FakeForms.h"
#include "tests/scanner/ManualClock.h"

namespace qv {
namespace {

// The subnets of a machine with a LAN of its own beside loopback. Only ever a fake socket's: no
// datagram leaves for them.
const Subnet Loopback{0x7F000000, 8, 0x7FFFFFFF};
const Subnet Lan{0x0A090000, 24, 0x0A0900FF};     // 10.9.0.0/24
const Subnet Office{0xC0A84D00, 24, 0xC0A84DFF};  // 192.168.77.0/24

std::uint32_t Ip(const char* text) {
    std::uint32_t address = 0;
    EXPECT_TRUE(ParseIPv4(QString::fromLatin1(text), &address)) << text;
    return address;
}

struct ReachCase {
    const char* name;
    // The range searched within, octet bounds from and to; none for a search of the whole LAN.
    std::optional<std::pair<std::array<std::int64_t, 4>, std::array<std::int64_t, 4>>> range;
    std::vector<std::uint32_t> broadcastTo;
    std::vector<const char*> taken;
    std::vector<const char*> notTaken;
};

void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << c.name;
}

class LanRule : public ::testing::TestWithParam<ReachCase> {};

// Which subnets a search broadcasts in, and whom it takes answers from: every search goes by this.
TEST_P(LanRule, SubnetsAndAnswers) {
    const ReachCase& c = GetParam();
    std::optional<AddressList> range;
    if (c.range) range = AddressList::FromRange(c.range->first, c.range->second);
    const LanReach reach({Loopback, Lan, Office}, range);
    std::vector<std::uint32_t> broadcasts;
    for (const Subnet& s : reach.Subnets()) broadcasts.push_back(s.broadcast);
    EXPECT_EQ(broadcasts, c.broadcastTo);
    for (const char* address : c.taken) EXPECT_TRUE(reach.TakesAnswerFrom(Ip(address))) << address;
    for (const char* address : c.notTaken) {
        EXPECT_FALSE(reach.TakesAnswerFrom(Ip(address))) << address;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LanRule,
    ::testing::Values(
        // Without a range: every subnet but loopback, whose servers answer on the machine's LAN
        // address too.
        ReachCase{"WholeLanLeavesLoopbackOut",
                  std::nullopt,
                  {Lan.broadcast, Office.broadcast},
                  {"10.9.0.5", "192.168.77.200"},
                  {"127.0.0.1", "10.9.0.255", "10.9.1.5", "192.168.77.255", "8.8.8.8"}},
        // A range narrows the subnets and the answers, and reaches loopback when it lies there.
        ReachCase{"RangeInLoopback",
                  std::pair{std::array<std::int64_t, 4>{127, 0, 0, 1},
                            std::array<std::int64_t, 4>{127, 0, 0, 20}},
                  {Loopback.broadcast},
                  {"127.0.0.1", "127.0.0.20"},
                  {"127.0.0.21", "10.9.0.5"}},
        ReachCase{"RangeAcrossTheLanAndBeyond",
                  std::pair{std::array<std::int64_t, 4>{10, 9, 0, 0},
                            std::array<std::int64_t, 4>{10, 9, 1, 255}},
                  {Lan.broadcast},
                  {"10.9.0.1", "10.9.0.254"},
                  {"10.9.0.0", "10.9.0.255", "10.9.1.5", "192.168.77.5"}},
        ReachCase{"RangeOfNoSubnet",
                  std::pair{std::array<std::int64_t, 4>{172, 16, 0, 1},
                            std::array<std::int64_t, 4>{172, 16, 0, 254}},
                  {},
                  {},
                  {"172.16.0.5", "10.9.0.5"}}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

// A socket that knows the three subnets and records its broadcasts; nothing answers.
class SubnetsSocket : public DatagramSocket {
public:
    explicit SubnetsSocket(std::vector<std::uint32_t>& broadcasts) : broadcasts_(broadcasts) {}
    SendStatus Send(std::uint32_t, std::uint16_t, const QByteArray&) override {
        return SendStatus::Sent;
    }
    SendStatus SendBroadcast(std::uint32_t address, std::uint16_t, const QByteArray&) override {
        broadcasts_.push_back(address);
        return SendStatus::Sent;
    }
    bool Receive(Datagram*) override { return false; }
    std::vector<Subnet> BroadcastSubnets() override { return {Loopback, Lan, Office}; }

private:
    std::vector<std::uint32_t>& broadcasts_;
};

// The LAN search without a range, as `quorvalinth-scan --lan` runs it: the service broadcasts in
// the LAN's subnets and never in loopback's.
TEST(LanSearch, WithoutARangeBroadcastsEverywhereButLoopback) {
    test::FakeForms forms;
    ReportList list;
    test::ManualClock clock;
    std::vector<std::uint32_t> broadcasts;
    StatusQueryService service(
        forms, list, clock, [&broadcasts] { return std::make_unique<SubnetsSocket>(broadcasts); });
    QEventLoop loop;
    QObject::connect(&service, &StatusQueryService::Finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    service.FindOnLan(
        std::nullopt, EveryGame(),
        QuerySettings{.packetsPerSecond = 0, .timeoutMilliseconds = 50, .retries = 0});
    loop.exec();
    ASSERT_FALSE(service.Running());
    ASSERT_FALSE(broadcasts.empty());
    for (const std::uint32_t to : broadcasts) {
        EXPECT_TRUE(to == Lan.broadcast || to == Office.broadcast) << FormatIPv4(to).toStdString();
    }
}

}  // namespace
}  // namespace qv
