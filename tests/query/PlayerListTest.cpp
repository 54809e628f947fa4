#include <gtest/gtest.h>

#include <climits>

#include "ReplyLayouts.h"
#include "query/protocols/A2sFamily.h"
#include "query/protocols/GameSpyFamily.h"

namespace qv {

// Read by GoogleTest, which finds it beside the type.
void PrintTo(const PlayerInfo& p, std::ostream* os) {
    *os << '"' << p.name.toStdString() << "\" " << (p.score ? std::to_string(*p.score) : "null")
        << ' ' << (p.seconds ? std::to_string(*p.seconds) : "null");
}

namespace {

using test::SplitLayout;

// A literal reply with its zero bytes.
template <std::size_t N>
QByteArray Bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// Ann: score 12, 61.5 s; Bob: score -3, 5 s.
const QByteArray TwoPlayers = Bytes(
    "\xFF\xFF\xFF\xFF"
    "D\x02"
    "\x00"
    "Ann\0"
    "\x0C\x00\x00\x00"
    "\x00\x00\x76\x42"
    "\x01"
    "Bob\0"
    "\xFD\xFF\xFF\xFF"
    "\x00\x00\xA0\x40");
const std::vector<PlayerInfo> AnnAndBob{{"Ann", 12, 61}, {"Bob", -3, 5}};

const std::vector<test::Player> Roster{{"Ann", 12, 61.5f}, {"Bob", -3, 5}, {"Cy", 40, 3600.25f}};
const std::vector<PlayerInfo> RosterRead{{"Ann", 12, 61}, {"Bob", -3, 5}, {"Cy", 40, 3600}};
const std::vector<PlayerInfo> RosterWithoutTimes{
    {"Ann", 12, std::nullopt}, {"Bob", -3, std::nullopt}, {"Cy", 40, std::nullopt}};

std::vector<PlayerInfo> Soldiers(int count) {
    std::vector<PlayerInfo> soldiers;
    for (int p = 0; p < count; ++p) {
        soldiers.push_back({"Soldier" + QString::number(p), p * 3, std::nullopt});
    }
    return soldiers;
}

std::vector<QByteArray> Reversed(std::vector<QByteArray> packets) {
    std::reverse(packets.begin(), packets.end());
    return packets;
}

// The datagrams of one server's answer to an ask of `kind`, what the last of them counts as, and
// the player list read from them (unknown when the reply says nothing of its players).
struct PlayersCase {
    const char* name;
    const QueryFamily* family;
    QueryKind kind;
    std::vector<QByteArray> packets;
    ReplyVerdict last;
    std::optional<std::vector<PlayerInfo>> expected;
};

void PrintTo(const PlayersCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerLists : public ::testing::TestWithParam<PlayersCase> {};

TEST_P(PlayerLists, ReadAsTheServerListsThem) {
    const PlayersCase& c = GetParam();
    const auto exchange = c.family->Exchange(c.kind);
    ServerExchange& query = *exchange;
    ReplyVerdict verdict = ReplyVerdict::Fragment;
    for (std::size_t i = 0; i < c.packets.size(); ++i) {
        verdict = query.Take(c.packets[i]);
        if (i + 1 < c.packets.size()) {
            ASSERT_NE(verdict, ReplyVerdict::Answer) << "packet " << i;
        }
    }
    ASSERT_EQ(verdict, c.last);
    if (verdict == ReplyVerdict::Answer) {
        EXPECT_EQ(query.Info().playerList, c.expected);
    }
}

const QueryFamily* const Source = &A2s();
const QueryFamily* const GameSpy = &qv::GameSpy();
constexpr QueryKind Players = QueryKind::Players;

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerLists,
    ::testing::Values(
        // Some older servers send the list to the first ask, without a challenge.
        PlayersCase{
            "ListWithoutChallenge", Source, Players, {TwoPlayers}, ReplyVerdict::Answer, AnnAndBob},
        PlayersCase{"ChallengeThenList",
                    Source,
                    Players,
                    {test::Challenge(7), TwoPlayers},
                    ReplyVerdict::Answer,
                    AnnAndBob},
        PlayersCase{"NobodyOn",
                    Source,
                    Players,
                    {Bytes("\xFF\xFF\xFF\xFF"
                           "D\x00")},
                    ReplyVerdict::Answer,
                    std::vector<PlayerInfo>{}},
        // Servers count players they do not list; entries past the count are not read.
        PlayersCase{"CountAboveTheEntries",
                    Source,
                    Players,
                    {TwoPlayers.left(5) + QByteArray(1, '\x05') + TwoPlayers.mid(6)},
                    ReplyVerdict::Answer,
                    AnnAndBob},
        PlayersCase{"EntriesPastTheCount",
                    Source,
                    Players,
                    {TwoPlayers.left(5) + QByteArray(1, '\x01') + TwoPlayers.mid(6)},
                    ReplyVerdict::Answer,
                    std::vector<PlayerInfo>{{"Ann", 12, 61}}},
        PlayersCase{"SplitSourceLayoutOutOfOrder", Source, Players,
                    Reversed(test::Split(test::SourcePlayers(Roster), 3, SplitLayout::Source)),
                    ReplyVerdict::Answer, RosterRead},
        PlayersCase{"SplitOlderLayoutAfterChallenge", Source, Players,
                    [] {
                        auto parts =
                            test::Split(test::SourcePlayers(Roster), 2, SplitLayout::OlderEngine);
                        parts.insert(parts.begin(), test::Challenge(9));
                        return parts;
                    }(),
                    ReplyVerdict::Answer, RosterRead},
        // Control characters, the extreme scores, and times no clock gives: NaN, below zero,
        // infinite, beyond a year. The count claims 255.
        PlayersCase{"Hostile",
                    Source,
                    Players,
                    {Bytes("\xFF\xFF\xFF\xFF"
                           "D\xFF"
                           "\x00"
                           "\x1B[2JEve\r\n\0"
                           "\x00\x00\x00\x80"
                           "\x00\x00\xC0\x7F"
                           "\x00"
                           "\0"
                           "\xFF\xFF\xFF\x7F"
                           "\x00\x00\x80\xBF"
                           "\x00"
                           "Inf\0"
                           "\x00\x00\x00\x00"
                           "\x00\x00\x80\x7F"
                           "\x00"
                           "Old\0"
                           "\x01\x00\x00\x00"
                           "\xCA\xF2\x49\x71")},
                    ReplyVerdict::Answer,
                    std::vector<PlayerInfo>{{"[2JEve", INT_MIN, std::nullopt},
                                            {"", INT_MAX, std::nullopt},
                                            {"Inf", 0, std::nullopt},
                                            {"Old", 1, std::nullopt}}},
        PlayersCase{"LongNameCut",
                    Source,
                    Players,
                    {test::SourcePlayers({{QByteArray(300, 'x'), 1, 2}})},
                    ReplyVerdict::Answer,
                    std::vector<PlayerInfo>{{QString(MaxPlayerNameLength, 'x'), 1, 2}}},
        PlayersCase{"NameWithoutEnd",
                    Source,
                    Players,
                    {TwoPlayers.left(TwoPlayers.size() - 11)},
                    ReplyVerdict::Truncated,
                    std::nullopt},
        PlayersCase{"CutInsideTheTime",
                    Source,
                    Players,
                    {TwoPlayers.chopped(2)},
                    ReplyVerdict::Truncated,
                    std::nullopt},
        PlayersCase{"CountMissing",
                    Source,
                    Players,
                    {Bytes("\xFF\xFF\xFF\xFF"
                           "D")},
                    ReplyVerdict::Truncated,
                    std::nullopt},
        PlayersCase{"InfoReplyToAPlayersAsk",
                    Source,
                    Players,
                    {test::SourceInfo({"Dust", "de_dust2", 2, 8})},
                    ReplyVerdict::Garbage,
                    std::nullopt},
        PlayersCase{"PlayersReplyToAnInfoAsk",
                    Source,
                    QueryKind::Info,
                    {TwoPlayers},
                    ReplyVerdict::Garbage,
                    std::nullopt},
        PlayersCase{"SecondChallenge",
                    Source,
                    Players,
                    {test::Challenge(7), test::Challenge(8)},
                    ReplyVerdict::Garbage,
                    std::nullopt},
        PlayersCase{"GameSpyPlayersQueryOutOfOrder", GameSpy, Players,
                    Reversed(test::GameSpyPlayers(Roster, 2)), ReplyVerdict::Answer,
                    RosterWithoutTimes},
        PlayersCase{"GameSpyStatusCarriesThePlayers", GameSpy, Players,
                    test::GameSpyStatus({"Wake", "Wake Island", 4, 64}, 3), ReplyVerdict::Answer,
                    Soldiers(4)},
        // The status ask keeps them too, when its reply lists them.
        PlayersCase{"GameSpyStatusAskKeepsThePlayers", GameSpy, QueryKind::Info,
                    test::GameSpyStatus({"Wake", "Wake Island", 4, 64}, 2), ReplyVerdict::Answer,
                    Soldiers(4)},
        PlayersCase{"GameSpyStatusAskWithoutPlayerFields",
                    GameSpy,
                    QueryKind::Info,
                    {"\\hostname\\Wake\\numplayers\\3\\maxplayers\\8\\final\\\\queryid\\1.1"},
                    ReplyVerdict::Answer,
                    std::nullopt},
        PlayersCase{"GameSpyNobodyOn",
                    GameSpy,
                    Players,
                    {"\\final\\\\queryid\\9.1"},
                    ReplyVerdict::Answer,
                    std::vector<PlayerInfo>{}},
        PlayersCase{"GameSpyFragsForScore",
                    GameSpy,
                    Players,
                    {"\\player_0\\Q\\frags_0\\-7\\final\\\\queryid\\2.1"},
                    ReplyVerdict::Answer,
                    std::vector<PlayerInfo>{{"Q", -7, std::nullopt}}},
        // Numbers past any game's count, a name of control characters, scores that are no
        // number or too long for one.
        PlayersCase{
            "GameSpyHostile",
            GameSpy,
            Players,
            {"\\player_999999\\X\\player_300\\Y\\player_2\\\\score_2\\99999999999"
             "\\player_0\\A\x1b\\score_0\\1e5\\frags_0\\4\\player_x\\Z\\final\\\\queryid\\5.1"},
            ReplyVerdict::Answer,
            std::vector<PlayerInfo>{{"A", std::nullopt, std::nullopt},
                                    {"", std::nullopt, std::nullopt}}},
        PlayersCase{"GameSpyCountsPlayersItDoesNotName",
                    GameSpy,
                    Players,
                    {"\\hostname\\X\\numplayers\\3\\maxplayers\\8\\final\\\\queryid\\1.1"},
                    ReplyVerdict::Garbage,
                    std::nullopt},
        PlayersCase{"GameSpyCutInsideAPair",
                    GameSpy,
                    Players,
                    {"\\player_0\\Ann\\score_0"},
                    ReplyVerdict::Truncated,
                    std::nullopt}),
    [](const ::testing::TestParamInfo<PlayersCase>& info) { return std::string(info.param.name); });

TEST(PlayerRequests, FirstAskCarriesMinusOneAndTheRepeatTheServersChallenge) {
    const auto source = A2s().Exchange(QueryKind::Players);
    EXPECT_EQ(source->Request(), Bytes("\xFF\xFF\xFF\xFFU\xFF\xFF\xFF\xFF"));
    ASSERT_EQ(source->Take(test::Challenge(0xA1B2C3D4)), ReplyVerdict::Challenge);
    EXPECT_EQ(source->Request(), Bytes("\xFF\xFF\xFF\xFFU\xD4\xC3\xB2\xA1"));
    EXPECT_EQ(qv::GameSpy().Exchange(QueryKind::Players)->Request(), "\\players\\");
}

}  // namespace
}  // namespace qv
