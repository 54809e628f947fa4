#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "ReplyLayouts.h"
#include "query/GameCatalogue.h"
#include "query/LanTargets.h"
#include "query/LiveTargets.h"
#include "query/QueryRun.h"
#include "query/SweepTargets.h"
#include "query/TargetList.h"
#include "query/protocols/A2sFamily.h"
#include "query/protocols/GameSpyFamily.h"
#include "query/protocols/QuakeFamily.h"
#include "query/protocols/UnrealFamily.h"

namespace qv {
namespace {

constexpr std::uint32_t Host = 0x7F005D01;  // 127.0.93.1
constexpr std::uint16_t Port = 27015;

// A socket whose sends are recorded with the clock's time and whose replies the test posts.
class FakeSocket : public DatagramSocket {
public:
    explicit FakeSocket(const std::int64_t& now) : now_(now) {}

    struct Sent {
        std::int64_t at;
        std::uint32_t address;
        std::uint16_t port;
        QByteArray bytes;
    };

    SendStatus Send(std::uint32_t address, std::uint16_t port, const QByteArray& bytes) override {
        if (full) return SendStatus::WouldBlock;
        sent.push_back({now_, address, port, bytes});
        if (failAtOnce != SendStatus::Sent) return failAtOnce;
        if (server) {
            for (const QByteArray& reply : server(address, port, bytes)) {
                waiting.push_back({address, port, reply});
            }
        }
        return SendStatus::Sent;
    }
    // A broadcast is answered by every host `lan` names, each from its own address.
    SendStatus SendBroadcast(std::uint32_t address, std::uint16_t port,
                             const QByteArray& bytes) override {
        broadcasts.push_back({now_, address, port, bytes});
        if (lan) {
            for (const auto& [from, reply] : lan(port, bytes))
                waiting.push_back({from, port, reply});
        }
        return SendStatus::Sent;
    }
    bool Receive(Datagram* datagram) override {
        if (waiting.empty()) return false;
        *datagram = waiting.front();
        waiting.pop_front();
        return true;
    }
    bool ReceiveError(DeliveryError* error) override {
        if (errors.empty()) return false;
        *error = errors.front();
        errors.pop_front();
        return true;
    }

    // A link with room for `linkRoom` addresses at once, as the neighbour table gives it; -1 for
    // places that need no room of their own.
    bool RoomFor(std::uint32_t address) override {
        return linkRoom < 0 || held.count(address) != 0 || static_cast<int>(held.size()) < linkRoom;
    }
    void AskStarted(std::uint32_t address) override {
        if (linkRoom < 0) return;
        ++held[address];
        mostHeld = std::max(mostHeld, held.size());
    }
    void AskEnded(std::uint32_t address) override {
        if (linkRoom >= 0 && --held[address] == 0) held.erase(address);
    }
    bool StillResolving(std::uint32_t address, std::int64_t waited) const override {
        return resolving.count(address) != 0 && waited < 3000;
    }

    std::size_t SentTo(std::uint32_t address, std::uint16_t port) const {
        return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) {
            return s.address == address && s.port == port;
        }));
    }

    // Answers every send at once; replies wait until the run reads them.
    std::function<std::vector<QByteArray>(std::uint32_t, std::uint16_t, const QByteArray&)> server;
    std::function<std::vector<std::pair<std::uint32_t, QByteArray>>(std::uint16_t,
                                                                    const QByteArray&)>
        lan;
    std::vector<Sent> sent;
    std::vector<Sent> broadcasts;
    std::deque<Datagram> waiting;
    std::deque<DeliveryError> errors;
    bool full = false;
    // What every send comes to at once, when not Sent (recorded in `sent` all the same).
    SendStatus failAtOnce = SendStatus::Sent;
    int linkRoom = -1;
    std::map<std::uint32_t, int> held;
    std::size_t mostHeld = 0;
    std::set<std::uint32_t> resolving;

private:
    const std::int64_t& now_;
};

// A run on the fake socket with a clock that moves only when the test says so.
class Run : public ::testing::Test {
protected:
    void Start(QuerySettings settings = {}) {
        run = std::make_unique<QueryRun>(
            socket, targets, [this] { return now; }, settings);
        run->onFinished = [this](const QueryTarget& t, QueryOutcome outcome,
                                 const ServerInfo& info) {
            for (int row : t.listed.rows) outcomes[row] = {outcome, info};
        };
    }
    // Moves the clock in steps of a millisecond, reading and pumping as the host would.
    void RunFor(std::int64_t milliseconds) {
        for (std::int64_t end = now + milliseconds; now < end; ++now) {
            run->ReadReplies();
            run->Pump();
        }
    }
    void RunToEnd() {
        for (int guard = 0; guard < 100000 && !run->Finished(); ++guard) RunFor(1);
        ASSERT_TRUE(run->Finished());
    }

    std::int64_t now = 1000;
    FakeSocket socket{now};
    TargetList targets;
    std::unique_ptr<QueryRun> run;
    std::map<int, std::pair<QueryOutcome, ServerInfo>> outcomes;
};

// The rate the user set, or without one the default ceiling: in any window of a second, at
// most that many packets plus the 20 ms burst, and not much slower either. A send that fails at
// once (no route, refused) takes its turn like one that left, and is counted by why.
TEST_F(Run, SendsNoFasterThanTheRateOrTheCeiling) {
    const struct {
        int setting;
        int perSecond;
        SendStatus status;
    } cases[] = {{200, 200, SendStatus::Sent},
                 {0, DefaultQueryPacketsPerSecond, SendStatus::Sent},
                 {200, 200, SendStatus::NoRoute},
                 {0, DefaultQueryPacketsPerSecond, SendStatus::NoRoute},
                 {0, DefaultQueryPacketsPerSecond, SendStatus::Refused}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        TargetList list;
        const int count = 3 * c.perSecond;
        for (int i = 0; i < count; ++i) list.Add(Host + i, Port, A2s(), 1);
        socket.sent.clear();
        socket.failAtOnce = c.status;
        run = std::make_unique<QueryRun>(
            socket, list, [this] { return now; }, QuerySettings{c.setting, 1000, 0});
        RunToEnd();
        ASSERT_EQ(socket.sent.size(), static_cast<std::size_t>(count)) << c.setting;
        for (std::size_t i = 0, j = 0; i < socket.sent.size(); ++i) {
            while (j < socket.sent.size() && socket.sent[j].at < socket.sent[i].at + 1000) ++j;
            ASSERT_LE(j - i, static_cast<std::size_t>(c.perSecond + c.perSecond / 50))
                << c.setting << ": window starting with send " << i;
        }
        EXPECT_LE(socket.sent.back().at - socket.sent.front().at, 3000) << c.setting;
        EXPECT_EQ(run->Counts().noAnswer, count);
        const auto& held = run->Counts().heldBy;
        EXPECT_GT(held[static_cast<int>(c.setting > 0 ? QueryPace::Rate : QueryPace::Ceiling)], 0);
        EXPECT_EQ(held[static_cast<int>(c.setting > 0 ? QueryPace::Ceiling : QueryPace::Rate)], 0);
        const QueryCounts& counts = run->Counts();
        EXPECT_EQ(counts.sent, c.status == SendStatus::Sent ? count : 0);
        EXPECT_EQ(counts.notSentNoRoute, c.status == SendStatus::NoRoute ? count : 0);
        EXPECT_EQ(counts.notSentRefused, c.status == SendStatus::Refused ? count : 0);
    }
}

TEST_F(Run, SilentServerGetsOneRetryThenNoAnswer) {
    targets.Add(Host, Port, A2s(), 1);
    Start({150, 400, 1});
    RunToEnd();
    ASSERT_EQ(socket.sent.size(), 2u);
    EXPECT_EQ(socket.sent[1].at - socket.sent[0].at, 400);
    EXPECT_EQ(outcomes[1].first, QueryOutcome::NoAnswer);
    EXPECT_GE(now - socket.sent[0].at, 800);
}

TEST_F(Run, NoRetryWhenRetriesAreZero) {
    targets.Add(Host, Port, GameSpy(), 1);
    Start({150, 400, 0});
    RunToEnd();
    EXPECT_EQ(socket.sent.size(), 1u);
}

TEST_F(Run, ChallengeIsRepeatedWithItsNumberAndTheAnswerRead) {
    targets.Add(Host, Port, A2s(), 1);
    const QByteArray challenge = test::Challenge(0xA1B2C3D4);
    socket.server = [&](std::uint32_t, std::uint16_t, const QByteArray& request) {
        return request.endsWith(challenge.mid(5))
                   ? std::vector<QByteArray>{test::SourceInfo({"Dust", "de_dust2", 3, 8, 0})}
                   : std::vector<QByteArray>{challenge};
    };
    Start();
    RunToEnd();
    ASSERT_EQ(socket.sent.size(), 2u);
    EXPECT_EQ(socket.sent[1].bytes.size(), 25 + 4);
    EXPECT_EQ(outcomes[1].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[1].second.name, "Dust");
}

// A players ask beside an info ask to the same server: the players ask gets its challenge, asks
// again with it, and puts the split list together; the info ask waits its turn, since a reply
// could not tell the two apart.
TEST_F(Run, PlayersAskHonoursTheChallengeAndPutsASplitListTogether) {
    targets.Add(Host, Port, A2s(), 1, QueryKind::Players);
    targets.Add(Host, Port, A2s(), 2);
    const QByteArray challenge = test::Challenge(0x0BADF00D);
    const std::vector<test::Player> roster{{"Ann", 12, 61.5f}, {"Bob", -3, 5}};
    socket.server = [&](std::uint32_t, std::uint16_t, const QByteArray& request) {
        if (request.startsWith(QByteArray("\xFF\xFF\xFF\xFFT", 5))) {
            return std::vector<QByteArray>{test::SourceInfo({"Dust", "de_dust2", 2, 8, 0})};
        }
        if (!request.endsWith(challenge.mid(5))) return std::vector<QByteArray>{challenge};
        auto parts = test::Split(test::SourcePlayers(roster), 2, test::SplitLayout::Source);
        return std::vector<QByteArray>(parts.rbegin(), parts.rend());
    };
    Start({0, 300, 1});
    RunToEnd();
    ASSERT_EQ(socket.sent.size(), 3u);
    EXPECT_EQ(socket.sent[0].bytes, QByteArray("\xFF\xFF\xFF\xFFU\xFF\xFF\xFF\xFF", 9));
    EXPECT_EQ(socket.sent[1].bytes, QByteArray("\xFF\xFF\xFF\xFFU\x0D\xF0\xAD\x0B", 9));
    EXPECT_EQ(outcomes[1].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[1].second.playerList,
              (std::vector<PlayerInfo>{{"Ann", 12, 61}, {"Bob", -3, 5}}));
    EXPECT_EQ(outcomes[2].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[2].second.name, "Dust");
    EXPECT_FALSE(outcomes[2].second.playerList);
    EXPECT_EQ(run->Counts().garbage + run->Counts().truncated, 0);
}

// The ping is the round trip of the request the answer answers: after a challenge, the repeat's,
// not the first ask's.
TEST_F(Run, PingIsTheRoundTripOfTheLastRequest) {
    targets.Add(Host, Port, A2s(), 1);
    Start();
    RunFor(7);
    socket.waiting.push_back({Host, Port, test::Challenge(7)});
    RunFor(1);
    ASSERT_EQ(socket.sent.size(), 2u) << "the challenge's repeat";
    const std::int64_t repeated = socket.sent.back().at;
    RunFor(11);
    socket.waiting.push_back({Host, Port, test::SourceInfo({"Dust", "de_dust2", 3, 8, 0})});
    const std::int64_t read = now;
    RunToEnd();
    EXPECT_EQ(outcomes[1].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[1].second.pingMilliseconds, read - repeated);
    EXPECT_GT(read - repeated, 10);
}

// A server that answers every ask with a new challenge: the ask, the repeat, then after the
// time-out one retry; three packets and no more.
TEST_F(Run, AtMostThreePacketsToAServerThatNeverAnswers) {
    targets.Add(Host, Port, A2s(), 1);
    std::uint32_t next = 1;
    socket.server = [&](std::uint32_t, std::uint16_t, const QByteArray&) {
        return std::vector<QByteArray>{test::Challenge(next++)};
    };
    Start({150, 300, 1});
    RunToEnd();
    EXPECT_EQ(socket.sent.size(), 3u);
    EXPECT_EQ(outcomes[1].first, QueryOutcome::BadAnswer);
    EXPECT_EQ(run->Counts().garbage, 2);
}

// A challenge that comes late, while the retry waits for room to leave: the retry carries it,
// and no second packet follows.
TEST_F(Run, LateChallengeRidesOnTheWaitingRetry) {
    targets.Add(Host, Port, A2s(), 1);
    Start({150, 300, 1});
    RunFor(1);
    ASSERT_EQ(socket.sent.size(), 1u);
    socket.full = true;
    RunFor(300);
    socket.waiting.push_back({Host, Port, test::Challenge(9)});
    run->ReadReplies();
    socket.full = false;
    socket.server = [](std::uint32_t, std::uint16_t, const QByteArray& request) {
        return request.size() == 29
                   ? std::vector<QByteArray>{test::SourceInfo({"Late", "m", 1, 2, 0})}
                   : std::vector<QByteArray>{};
    };
    RunToEnd();
    ASSERT_EQ(socket.sent.size(), 2u);
    EXPECT_EQ(socket.sent[1].bytes.right(4), test::Challenge(9).right(4));
    EXPECT_EQ(outcomes[1].first, QueryOutcome::Answered);
}

TEST_F(Run, RepliesAreTakenOnlyFromTheAddressAndPortAsked) {
    targets.Add(Host, Port, A2s(), 1);
    targets.Add(Host + 1, Port, A2s(), 2);
    const QByteArray good = test::SourceInfo({"Right", "de_dust2", 1, 8, 0});
    socket.server = [&](std::uint32_t address, std::uint16_t port, const QByteArray&) {
        // Host + 1 is silent; whatever claims to answer for it comes from elsewhere.
        if (address == Host + 1) {
            socket.waiting.push_back({Host + 1, static_cast<std::uint16_t>(Port + 1), good});
            socket.waiting.push_back({Host + 2, Port, good});
            return std::vector<QByteArray>{};
        }
        (void)port;
        return std::vector<QByteArray>{QByteArray("junk"), QByteArray(4000, 'x'), good};
    };
    Start({150, 300, 1});
    RunToEnd();
    EXPECT_EQ(outcomes[1].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[2].first, QueryOutcome::NoAnswer);
    const QueryCounts& c = run->Counts();
    EXPECT_EQ(c.foreign, 4);  // two per ask to Host + 1
    EXPECT_EQ(c.garbage, 1);
    EXPECT_EQ(c.oversized, 1);
    EXPECT_EQ(c.answered, 1);

    // An answer that arrives after its query ended is late, and changes nothing.
    socket.waiting.push_back({Host, Port, good});
    run->ReadReplies();
    EXPECT_EQ(run->Counts().late, 1);
    EXPECT_EQ(run->Counts().answered, 1);
}

TEST_F(Run, GamesOnOnePortShareOneQueryAndOtherProtocolsWaitTheirTurn) {
    targets.Add(Host, Port, A2s(), 1);
    targets.Add(Host, Port, A2s(), 2);
    targets.Add(Host, Port, GameSpy(), 3);
    socket.server = [&](std::uint32_t, std::uint16_t, const QByteArray& request) {
        return request == "\\status\\" ? test::GameSpyStatus({"Berlin server", "Berlin", 2, 32})
                                       : std::vector<QByteArray>{};
    };
    Start({150, 200, 0});
    RunToEnd();
    ASSERT_EQ(socket.sent.size(), 2u);
    // The GameSpy ask leaves only when the Source one to the same place has ended: a reply could
    // not tell which of the two it answers.
    EXPECT_GE(socket.sent[1].at - socket.sent[0].at, 200);
    EXPECT_EQ(outcomes[1].first, QueryOutcome::NoAnswer);
    EXPECT_EQ(outcomes[2].first, QueryOutcome::NoAnswer);
    EXPECT_EQ(outcomes[3].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[3].second.name, "Berlin server");
}

TEST_F(Run, FullSendBufferDelaysAndLosesNothing) {
    for (std::uint32_t i = 0; i < 5; ++i) targets.Add(Host + i, Port, A2s(), 1);
    Start({1000, 100, 0});
    socket.full = true;
    RunFor(50);
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(run->Counts().sent, 0);
    EXPECT_GT(run->Counts().backoffs, 0);
    EXPECT_LT(run->Counts().backoffs, 20) << "the wait grows while the kernel stays full";
    socket.full = false;
    RunToEnd();
    EXPECT_EQ(socket.sent.size(), 5u);
    EXPECT_EQ(run->Counts().noAnswer, 5);
}

TEST(SweepTargets, EveryAddressOnceWithItsGamesMergedByPortAndProtocol) {
    SweepTargets range(AddressList::FromRange({127, 0, 1, 254}, {127, 0, 2, 256}),
                       {{0, {27015, 27015}}, {1, {23000, 23000}}, {3, {27015, 27015}}});
    EXPECT_EQ(range.AddressCount(), 4);  // .1.254, .1.255, .2.254, .2.255: 256 is no octet
    std::vector<std::pair<std::uint32_t, std::uint16_t>> asked;
    EXPECT_FALSE(range.Issued(0x7F0001FE, 27015));
    while (auto t = range.Next()) {
        asked.push_back({t->address, t->port});
        if (t->port == 27015) {
            EXPECT_EQ(t->sought.games, (std::vector<int>{0, 3}));
        }
        EXPECT_TRUE(range.Issued(t->address, t->port));
    }
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked[0], std::make_pair(0x7F0001FEu, std::uint16_t{27015}));
    EXPECT_EQ(asked[7], std::make_pair(0x7F0002FFu, std::uint16_t{23000}));
    EXPECT_FALSE(range.Issued(0x7F0002FF, 27016));
    EXPECT_FALSE(range.Issued(0x7F000300, 27015));
    EXPECT_EQ(range.AddressesDone(), 4);
}

TEST(SweepTargets, ListedAddressesOnceEachWithoutTheTextsThatAreNoAddresses) {
    // What a Quick refresh goes over: one entry per row, so an address listed for two games
    // stands twice, and a hand-typed entry may be no address at all.
    SweepTargets listed(AddressList::FromEntries({"127.0.9.2", "..", "127.0.9.1", "127.0.9.2",
                                                  "127.0.9.300", "127.0.9.3"}),
                        {{2, {6003, 6003}}});
    EXPECT_EQ(listed.AddressCount(), 3);
    std::vector<std::uint32_t> asked;
    while (auto t = listed.Next()) asked.push_back(t->address);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{0x7F000902, 0x7F000901, 0x7F000903}));
    EXPECT_TRUE(listed.Issued(0x7F000901, 6003));
    EXPECT_FALSE(listed.Issued(0x7F000904, 6003));
}

// On the link, the Source games are asked on the LAN block too; elsewhere on their own port only.
// Addresses no server can be reached at, and the subnet's broadcast address, are never asked.
TEST(SweepTargets, LanPortsOnTheLinkOnlyAndNoAddressThatHoldsNoServer) {
    const Subnet lan{0x0A090000, 24, 0x0A0900FF};  // 10.9.0.0/24: only ever a fake socket's
    // 10.9.0.254, 10.9.0.255, 10.9.1.254 and 10.9.1.255.
    SweepTargets sweep(
        AddressList::FromRange({10, 9, 0, 254}, {10, 9, 1, 255}),
        {{0, {27015, 27015}, {{27015, 27017}}}, {3, {27016, 27016}, {{27015, 27017}}}},
        {{lan}, [&lan](std::uint32_t a) { return lan.Contains(a); }});
    std::map<std::uint32_t, std::vector<std::uint16_t>> asked;
    while (auto t = sweep.Next()) asked[t->address].push_back(t->port);
    EXPECT_EQ(asked[0x0A0900FE], (std::vector<std::uint16_t>{27015, 27016, 27017}));
    EXPECT_EQ(asked[0x0A0901FE], (std::vector<std::uint16_t>{27015, 27016}));
    EXPECT_EQ(asked.count(0x0A0900FF), 0u) << "the broadcast address is asked by broadcast";
    ASSERT_EQ(sweep.Broadcasts().size(), 3u);
    EXPECT_EQ(sweep.Broadcasts()[1].port, 27016);
    EXPECT_EQ(sweep.Broadcasts()[1].sought.games, (std::vector<int>{3, 0}));
    EXPECT_TRUE(sweep.Covers(0x0A0900FE));
    EXPECT_FALSE(sweep.Covers(0x0A0901FE)) << "in the range, but out of the subnet";
    EXPECT_FALSE(sweep.Covers(0x0A0900FD)) << "in the subnet, but out of the range";

    // 223.0.0.1 and the multicast 224.0.0.1.
    SweepTargets multicast(AddressList::FromRange({223, 0, 0, 1}, {224, 0, 0, 1}),
                           {{0, {27015, 27015}}});
    std::vector<std::uint32_t> addresses;
    while (auto t = multicast.Next()) addresses.push_back(t->address);
    EXPECT_EQ(addresses, std::vector<std::uint32_t>{0xDF000001});
}

// A broadcast's answers are asked on as servers of their own at once, before any address is
// asked one by one; their places are not asked again, an answer from outside the range is not
// taken, and the broadcast is repeated once.
TEST_F(Run, BroadcastAnswersComeFirstAndTheirPlacesAreNotAskedAgain) {
    constexpr std::uint32_t Net = 0x0A090000;  // 10.9.0.0/24, of a fake socket only
    const Subnet lan{Net, 24, Net | 0xFF};
    SweepTargets sweep(AddressList::FromRange({10, 9, 0, 1}, {10, 9, 0, 20}), {{0, {27015, 27015}}},
                       {{lan}, {}});
    const QByteArray challenge = test::Challenge(0x01020304);
    socket.lan = [&](std::uint16_t, const QByteArray&) {
        return std::vector<std::pair<std::uint32_t, QByteArray>>{
            {Net | 5, challenge},
            {Net | 7, test::SourceInfo({"Seven", "de_dust2", 1, 8, 0})},
            {Net | 200, test::SourceInfo({"Outside", "de_dust2", 1, 8, 0})}};
    };
    socket.server = [&](std::uint32_t address, std::uint16_t, const QByteArray& request) {
        if (address == (Net | 5) && request.endsWith(challenge.mid(5))) {
            return std::vector<QByteArray>{test::SourceInfo({"Five", "de_dust2", 2, 8, 0})};
        }
        return std::vector<QByteArray>{};
    };
    std::map<std::uint32_t, std::pair<QueryOutcome, std::int64_t>> ended;
    run = std::make_unique<QueryRun>(
        socket, sweep, [this] { return now; }, QuerySettings{0, 400, 1});
    run->onFinished = [&](const QueryTarget& t, QueryOutcome outcome, const ServerInfo&) {
        ended[t.address] = {outcome, now};
    };
    RunToEnd();

    ASSERT_EQ(socket.broadcasts.size(), 2u);
    EXPECT_EQ(socket.broadcasts[0].address, Net | 0xFF);
    EXPECT_EQ(socket.broadcasts[1].at - socket.broadcasts[0].at, 100) << "a quarter of 400 ms";
    EXPECT_EQ(ended[Net | 5].first, QueryOutcome::Answered);
    EXPECT_EQ(ended[Net | 7].first, QueryOutcome::Answered);
    EXPECT_EQ(ended.count(Net | 200), 0u);
    EXPECT_GE(run->Counts().foreign, 1);
    // The two servers are listed before the first address is asked one by one.
    const std::int64_t firstOneByOne =
        std::find_if(socket.sent.begin(), socket.sent.end(), [&](const FakeSocket::Sent& s) {
            return s.address != (Net | 5);
        })->at;
    EXPECT_LT(ended[Net | 5].second, firstOneByOne);
    EXPECT_LT(ended[Net | 7].second, firstOneByOne);
    // The challenge was repeated to .5 alone; .5 and .7 were never asked by the sweep.
    EXPECT_EQ(socket.SentTo(Net | 5, 27015), 1u);
    EXPECT_EQ(socket.SentTo(Net | 7, 27015), 0u);
    EXPECT_EQ(socket.SentTo(Net | 1, 27015), 2u) << "a silent address: its ask and one retry";
}

// Once every address of the range has had its say (answered, refused, or silent past its
// time-out), a broadcast can bring nothing the sweep lacks: the run ends then, not when the
// broadcast's time-out runs out. On an on-link /24 whose hosts all refuse at once and whose one
// server answers at once, that is a few milliseconds rather than the whole time-out.
TEST_F(Run, SweepEndsOnceEveryAddressHasItsOutcome) {
    constexpr std::uint32_t Net = 0x0A090000;  // 10.9.0.0/24, of a fake socket only
    const Subnet lan{Net, 24, Net | 0xFF};
    SweepTargets sweep(AddressList::FromRange({10, 9, 0, 1}, {10, 9, 0, 254}),
                       {{0, {27015, 27015}}}, {{lan}, [](std::uint32_t) { return false; }});
    socket.server = [&](std::uint32_t address, std::uint16_t port, const QByteArray&) {
        if (address == (Net | 9)) {
            return std::vector<QByteArray>{test::SourceInfo({"Nine", "de_dust2", 1, 8, 0})};
        }
        socket.errors.push_back({address, port, DeliveryFailure::PortUnreachable});
        return std::vector<QByteArray>{};
    };
    run = std::make_unique<QueryRun>(
        socket, sweep, [this] { return now; },
        QuerySettings{.packetsPerSecond = 0, .timeoutMilliseconds = 1000, .retries = 1});
    const std::int64_t start = now;
    RunToEnd();
    EXPECT_EQ(run->Counts().answered, 1);
    EXPECT_EQ(run->Counts().noServer, 253);
    EXPECT_LT(now - start, 500) << "the run waited for the broadcast's time-out";

    // A LAN search asks nobody one by one: it waits the whole time-out for the answers.
    LanTargets lanOnly({{0, {27015, 27015}}}, LanReach({lan}, std::nullopt));
    run = std::make_unique<QueryRun>(
        socket, lanOnly, [this] { return now; },
        QuerySettings{.packetsPerSecond = 0, .timeoutMilliseconds = 1000, .retries = 1});
    const std::int64_t lanStart = now;
    RunToEnd();
    EXPECT_GE(now - lanStart, 1000);
}

// The network's word that nothing listens there ends the ask at once, and nothing more is sent
// there; a word about a place nobody asked changes nothing and is counted.
TEST_F(Run, UnreachableEndsTheAskWithoutARetry) {
    targets.Add(Host, Port, A2s(), 1);
    targets.Add(Host + 1, Port, A2s(), 2);
    targets.Add(Host + 2, Port, GameSpy(), 3);
    socket.server = [&](std::uint32_t address, std::uint16_t port, const QByteArray&) {
        if (address == Host)
            socket.errors.push_back({Host, port, DeliveryFailure::PortUnreachable});
        if (address == Host + 1) {
            socket.errors.push_back({Host + 1, port, DeliveryFailure::Filtered});
            socket.errors.push_back({Host + 7, port, DeliveryFailure::PortUnreachable});
            socket.errors.push_back({Host + 1, Port + 1, DeliveryFailure::PortUnreachable});
        }
        return std::vector<QByteArray>{};
    };
    Start({150, 300, 1});
    RunToEnd();
    EXPECT_EQ(socket.SentTo(Host, Port), 1u);
    EXPECT_EQ(socket.SentTo(Host + 1, Port), 1u);
    EXPECT_EQ(socket.SentTo(Host + 2, Port), 2u) << "silence still gets its retry";
    EXPECT_EQ(outcomes[1].first, QueryOutcome::NoServer);
    EXPECT_EQ(outcomes[2].first, QueryOutcome::NoServer);
    EXPECT_EQ(outcomes[3].first, QueryOutcome::NoAnswer);
    EXPECT_EQ(run->Counts().noServer, 2);
    EXPECT_EQ(run->Counts().strayErrors, 2);
}

// Places on the link go within the room the neighbour table gives, in their order, and every one
// of them is asked.
TEST_F(Run, LinkRoomIsNeverExceededAndNoPlaceIsSkipped) {
    for (std::uint32_t i = 0; i < 40; ++i) targets.Add(Host + i, Port, A2s(), 1);
    for (std::uint32_t i = 0; i < 40; ++i) targets.Add(Host + i, Port + 1, A2s(), 2);
    socket.linkRoom = 6;
    Start({0, 200, 1});
    RunToEnd();
    EXPECT_EQ(socket.mostHeld, 6u);
    EXPECT_TRUE(socket.held.empty()) << "every ask gave its room back";
    EXPECT_EQ(socket.sent.size(), 160u) << "each place asked and retried once";
    EXPECT_EQ(run->Counts().noAnswer, 80);
    EXPECT_GT(run->Counts().heldBy[static_cast<int>(QueryPace::NeighbourTable)], 0);
    // First asks leave in the targets' order.
    std::vector<std::uint32_t> firsts;
    std::set<std::uint64_t> seen;
    for (const auto& sent : socket.sent) {
        if (seen.insert(EndpointKey(sent.address, sent.port)).second && sent.port == Port)
            firsts.push_back(sent.address);
    }
    ASSERT_EQ(firsts.size(), 40u);
    EXPECT_TRUE(std::is_sorted(firsts.begin(), firsts.end()));
}

// While the link is still looking for a place, its ask neither times out nor asks again; the
// table's word that nobody answered there ends it, with one packet sent.
TEST_F(Run, AskWaitsForTheLinkAndEndsWhenNobodyAnswersThere) {
    targets.Add(Host, Port, A2s(), 1);
    targets.Add(Host, Port + 1, GameSpy(), 2);
    targets.Add(Host + 1, Port, A2s(), 3);
    socket.resolving = {Host, Host + 1};
    Start({0, 500, 1});
    RunFor(2500);
    EXPECT_EQ(socket.sent.size(), 3u) << "no retry while the link resolves";
    EXPECT_TRUE(outcomes.empty());
    socket.errors.push_back({Host, 0, DeliveryFailure::HostUnreachable});
    RunFor(1);
    EXPECT_EQ(outcomes[1].first, QueryOutcome::NoServer);
    EXPECT_EQ(outcomes[2].first, QueryOutcome::NoServer);
    // Without the table's word, the ask goes on as usual once the link would have given up.
    RunToEnd();
    EXPECT_EQ(outcomes[3].first, QueryOutcome::NoAnswer);
    EXPECT_EQ(socket.SentTo(Host + 1, Port), 2u);
    EXPECT_EQ(socket.SentTo(Host, Port), 1u);
}

// An ask held back for a place where another family's ask is under way (Quake Live's A2S and the
// Quake III family share 27960) ends with it when nobody answers at the address: sending it then
// would only make the link look for the address again, holding its neighbour entry as long.
TEST_F(Run, AsksHeldForAnAddressNobodyHasEndWithItUnsent) {
    constexpr std::uint16_t Shared = 27960;
    targets.Add(Host, Shared, A2s(), 1);
    targets.Add(Host, Shared, Quake(), 2);
    socket.resolving = {Host};
    Start({0, 500, 1});
    RunFor(2500);
    EXPECT_EQ(socket.SentTo(Host, Shared), 1u) << "one family at a time at one place";
    socket.errors.push_back({Host, 0, DeliveryFailure::HostUnreachable});
    RunToEnd();
    EXPECT_EQ(outcomes[1].first, QueryOutcome::NoServer);
    EXPECT_EQ(outcomes[2].first, QueryOutcome::NoServer);
    EXPECT_EQ(socket.SentTo(Host, Shared), 1u);
    EXPECT_EQ(run->Counts().noServer, 2);
}

// One ask, several datagrams of different kinds: the first whole, readable one is the answer,
// and the rest are late, never a bad answer.
TEST_F(Run, FirstReadableDatagramOfSeveralIsTheAnswer) {
    targets.Add(Host, Port, A2s(), 1);
    socket.server = [](std::uint32_t, std::uint16_t, const QByteArray&) {
        return test::SeveralKinds({"Proxy", "crossfire", 4, 12, 3});
    };
    Start({0, 300, 1});
    RunToEnd();
    EXPECT_EQ(outcomes[1].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[1].second.name, "Proxy");
    EXPECT_EQ(outcomes[1].second.bots, std::nullopt) << "the older reply came first, without bots";
    const QueryCounts& c = run->Counts();
    EXPECT_EQ(c.late, 2);
    EXPECT_EQ(c.badAnswer + c.garbage + c.truncated, 0);
    EXPECT_EQ(socket.sent.size(), 1u);
}

// A round of a list kept current: the listed server is asked on its own even though it answered
// the broadcast (its row waits for its own answer), and a server not listed that answers the
// broadcast is asked on from there, as in a sweep.
TEST_F(Run, LiveRoundAsksEachListedServerAndTakesNewOnesFromTheBroadcast) {
    constexpr std::uint32_t Net = 0x0A090000;  // 10.9.0.0/24, of a fake socket only
    const Subnet lan{Net, 24, Net | 0xFF};
    auto listed = std::make_unique<TargetList>();
    listed->Add(Net | 5, Port, A2s(), 1);
    LiveTargets live(std::move(listed), {{0, {Port, Port}}}, LanReach({lan}, std::nullopt));
    socket.lan = [&](std::uint16_t, const QByteArray&) {
        return std::vector<std::pair<std::uint32_t, QByteArray>>{
            {Net | 5, test::SourceInfo({"Listed", "de_dust2", 1, 8, 0})},
            {Net | 9, test::SourceInfo({"New", "de_dust2", 2, 8, 0})}};
    };
    socket.server = [&](std::uint32_t address, std::uint16_t, const QByteArray&) {
        return std::vector<QByteArray>{
            test::SourceInfo({address == (Net | 5) ? "Listed" : "?", "de_dust2", 3, 8, 0})};
    };
    std::vector<std::pair<std::uint32_t, bool>> ended;  // address, whether for listed rows
    run = std::make_unique<QueryRun>(
        socket, live, [this] { return now; }, QuerySettings{0, 400, 1});
    run->onFinished = [&](const QueryTarget& t, QueryOutcome outcome, const ServerInfo& info) {
        EXPECT_EQ(outcome, QueryOutcome::Answered) << info.name.toStdString();
        ended.emplace_back(t.address, !t.listed.rows.empty());
    };
    RunToEnd();
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<std::pair<std::uint32_t, bool>>{
                         {Net | 5, false}, {Net | 5, true}, {Net | 9, false}}));
    EXPECT_EQ(socket.SentTo(Net | 5, Port), 1u);
    EXPECT_EQ(socket.SentTo(Net | 9, Port), 0u);
}

// A game's LAN beacon is asked like any query, and its answer only names where to ask: each host
// in the search's reach that answers is asked the game's own query on the port it named, once,
// and that ask's end is the one reported. A place that answered already is not asked again.
TEST_F(Run, BeaconAnswersBecomeAsksOfTheGamesQueryWhereTheyPoint) {
    constexpr std::uint32_t Net = 0x0A090000;  // 10.9.0.0/24, of a fake socket only
    const Subnet lan{Net, 24, Net | 0xFF};
    const int unreal = FindGame("Unreal Tournament").value();
    LanTargets search({{unreal, {7778, 7778}}}, LanReach({lan}, std::nullopt));
    const QByteArray status =
        "\\gamename\\ut\\hostname\\Facing Worlds\\numplayers\\2\\maxplayers\\16"
        "\\queryid\\3.1\\final\\";
    socket.lan = [&](std::uint16_t port, const QByteArray& request) {
        std::vector<std::pair<std::uint32_t, QByteArray>> answers;
        if (request == "REPORTQUERY" && port == 8777) {
            answers = {{Net | 9, "ut 7790"}, {Net | 10, "ut 7778"}, {0x0A0A0001, "ut 7790"}};
        }
        if (request == "\\status\\" && port == 7778) answers = {{Net | 10, status}};
        return answers;
    };
    socket.server = [&](std::uint32_t, std::uint16_t, const QByteArray& request) {
        return request == "\\status\\" ? std::vector<QByteArray>{status}
                                       : std::vector<QByteArray>{};
    };
    std::vector<QueryTarget> ended;
    run = std::make_unique<QueryRun>(
        socket, search, [this] { return now; }, QuerySettings{0, 400, 1});
    run->onFinished = [&](const QueryTarget& t, QueryOutcome outcome, const ServerInfo& info) {
        EXPECT_EQ(outcome, QueryOutcome::Answered);
        EXPECT_EQ(info.name, "Facing Worlds");
        ended.push_back(t);
    };
    RunToEnd();

    ASSERT_EQ(ended.size(), 2u);
    std::set<std::pair<std::uint32_t, std::uint16_t>> places;
    for (const QueryTarget& t : ended) {
        places.insert({t.address, t.port});
        EXPECT_EQ(t.family, &GameSpy());
        EXPECT_EQ(t.beacon, nullptr);
        EXPECT_EQ(t.sought.games, std::vector<int>{unreal});
    }
    EXPECT_EQ(places, (std::set<std::pair<std::uint32_t, std::uint16_t>>{{Net | 9, 7790},
                                                                         {Net | 10, 7778}}));
    EXPECT_EQ(socket.SentTo(Net | 9, 7790), 1u);
    EXPECT_EQ(socket.SentTo(Net | 10, 7778), 0u) << "it answered the broadcast already";
    EXPECT_EQ(socket.SentTo(0x0A0A0001, 7790), 0u) << "outside the search's reach";
    ASSERT_EQ(socket.broadcasts.size(), 2u * (1 + 10));
    EXPECT_EQ(socket.broadcasts.back().bytes, "REPORTQUERY");
}

// A reply that more packets may add to, with nothing that says how many (Unreal Engine 2's
// player list), is taken once none has come for a moment; one whose end never comes (GameSpy
// without \final\) at its time-out. Neither is asked again.
TEST_F(Run, AnswersWithoutAnEndAreTakenAsTheyStand) {
    constexpr std::uint16_t UnrealPort = 7778;
    constexpr std::uint16_t GameSpyPort = 23000;
    targets.Add(Host, UnrealPort, Unreal(), 1, QueryKind::Players);
    targets.Add(Host, GameSpyPort, GameSpy(), 2);
    socket.server = [](std::uint32_t, std::uint16_t port, const QByteArray&) {
        if (port == UnrealPort) {
            return std::vector<QByteArray>{test::UnrealPlayers({{test::UnrealString("Ann"), 3}}),
                                           test::UnrealPlayers({{test::UnrealString("Bob"), 5}})};
        }
        return std::vector<QByteArray>{
            "\\hostname\\Wake\\numplayers\\4\\maxplayers\\64"
            "\\queryid\\12.1"};
    };
    Start({0, 1000, 1});
    const std::int64_t start = now;
    RunFor(400);
    EXPECT_EQ(outcomes[1].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[1].second.playerList,
              (std::vector<PlayerInfo>{{"Ann", 3, std::nullopt}, {"Bob", 5, std::nullopt}}));
    EXPECT_EQ(outcomes.count(2), 0u) << "taken before its time-out";
    RunToEnd();
    EXPECT_EQ(outcomes[2].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[2].second.name, "Wake");
    EXPECT_GE(now - start, 1000);
    EXPECT_EQ(socket.SentTo(Host, UnrealPort), 1u);
    EXPECT_EQ(socket.SentTo(Host, GameSpyPort), 1u);
    EXPECT_EQ(run->Counts().answered, 2);
}

// Connections as the stream families' asks get them: each place's answer scripted as the events
// its connection brings, one script for each time it is opened; at most `room` open at once.
class FakeStreams : public StreamTransport {
public:
    using Script = std::vector<StreamEvent>;

    std::int64_t Room() const override { return room - static_cast<std::int64_t>(open.size()); }
    StreamOpen Open(std::uint32_t address, std::uint16_t port, const QByteArray& request,
                    const StreamLimits&) override {
        if (Room() <= 0) return {OpenStatus::NoRoom, 0};
        const StreamId id = nextId++;
        open.insert(id);
        mostOpen = std::max(mostOpen, open.size());
        requests[address].push_back(request);
        auto& scripts = answers[EndpointKey(address, port)];
        const Script script = scripts.empty() ? Script{} : scripts.front();
        if (!scripts.empty()) scripts.erase(scripts.begin());
        for (StreamEvent event : script) {
            event.id = id;
            waiting.push_back(event);
        }
        return {OpenStatus::Opened, id};
    }
    void Close(StreamId id) override { open.erase(id); }
    bool Receive(StreamEvent* event) override {
        if (waiting.empty()) return false;
        *event = waiting.front();
        waiting.pop_front();
        if (event->kind == StreamEvent::Kind::Ended) open.erase(event->id);
        return true;
    }
    std::int64_t InUse() const override { return static_cast<std::int64_t>(open.size()); }

    std::int64_t room = 1;
    StreamId nextId = 1;
    std::set<StreamId> open;
    std::size_t mostOpen = 0;
    std::map<std::uint64_t, std::vector<Script>> answers;
    std::map<std::uint32_t, std::vector<QByteArray>> requests;
    std::deque<StreamEvent> waiting;
};

// A stream family's asks go one connection each, within the descriptors allowed: an answer read
// from the connection, a refusal that says nobody is there, and a server before 1.7 that stays
// silent on the status ask and is asked again with the legacy ping on a new connection.
TEST_F(Run, StreamAsksOneConnectionEachWithinTheirRoom) {
    FakeStreams streams;
    constexpr std::uint16_t Java = 25565;
    const StreamEvent connected{.kind = StreamEvent::Kind::Connected};
    auto bytes = [](const QByteArray& b) {
        return StreamEvent{.kind = StreamEvent::Kind::Bytes, .bytes = b};
    };
    auto ended = [](StreamEnd end) {
        return StreamEvent{.kind = StreamEvent::Kind::Ended, .end = end};
    };
    streams.answers[EndpointKey(Host, Java)] = {
        {connected, bytes(test::JavaStatusFrame(
                        R"({"description":"Modern","players":{"max":20,"online":3}})"))}};
    streams.answers[EndpointKey(Host + 1, Java)] = {{ended(StreamEnd::Refused)}};
    streams.answers[EndpointKey(Host + 2, Java)] = {
        {connected, ended(StreamEnd::TimedOut)},
        {connected,
         bytes(test::LegacyKick(QStringLiteral("\u00A71") + QChar(0) + "61" + QChar(0) + "1.5.2" +
                                QChar(0) + "Older" + QChar(0) + "1" + QChar(0) + "10"))}};
    const int minecraft = FindGame("minecraft").value();
    for (std::uint32_t i = 0; i < 3; ++i) {
        targets.Add(Host + i, Java, *GameAt(minecraft).family, static_cast<int>(i) + 1);
    }
    Start();
    run->UseStreams(streams);
    RunToEnd();
    EXPECT_EQ(streams.mostOpen, 1u) << "one connection at a time, as the room allowed";
    EXPECT_TRUE(streams.open.empty()) << "every connection closed";
    EXPECT_EQ(outcomes[1].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[1].second.name, "Modern");
    EXPECT_EQ(outcomes[2].first, QueryOutcome::NoServer);
    ASSERT_EQ(outcomes[3].first, QueryOutcome::Answered);
    EXPECT_EQ(outcomes[3].second.name, "Older");
    ASSERT_EQ(streams.requests[Host + 2].size(), 2u);
    EXPECT_EQ(streams.requests[Host + 2][1], QByteArray("\xFE\x01", 2)) << "the legacy ping";
    EXPECT_EQ(run->Counts().sent, 4);
    EXPECT_GT(run->Counts().heldBy[static_cast<int>(QueryPace::Descriptors)], 0);
}

}  // namespace
}  // namespace qv
