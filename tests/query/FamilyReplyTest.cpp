#include <gtest/gtest.h>

#include "ReplyLayouts.h"
#include "query/protocols/A2sFamily.h"
#include "query/protocols/GameSpyFamily.h"
#include "query/protocols/QuakeFamily.h"
#include "query/protocols/UnrealFamily.h"

// The replies of each family as real servers send them, quirks included, and what is read from
// them: the status fields an answer fills, or the players a players ask lists.
namespace qv {

void PrintTo(const PlayerInfo& p, std::ostream* os);

namespace {

// A literal reply with its zero bytes.
template <std::size_t N>
QByteArray Bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// What a status answer must say; fields left at their defaults are not checked but the counts.
struct Status {
    QString name;
    QString map;
    int players = 0;
    int maxPlayers = 0;
    QString folder;
    QString version{};
    std::optional<int> appId{};
    std::optional<std::uint16_t> gamePort{};
    std::optional<bool> password{};
};

struct StatusCase {
    const char* name;
    const QueryFamily* family;
    std::vector<QByteArray> packets;
    Status expected;
    // Players the answer lists, where the reply lists them.
    std::optional<std::vector<PlayerInfo>> players{};
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class FamilyStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(FamilyStatus, FieldsOut) {
    const StatusCase& c = GetParam();
    const auto exchange = c.family->Exchange(QueryKind::Info);
    for (std::size_t i = 0; i + 1 < c.packets.size(); ++i) {
        ASSERT_EQ(exchange->Take(c.packets[i]), ReplyVerdict::Fragment) << "packet " << i;
    }
    ASSERT_EQ(exchange->Take(c.packets.back()), ReplyVerdict::Answer);
    const ServerInfo& i = exchange->Info();
    const Status& e = c.expected;
    EXPECT_EQ(i.name, e.name);
    EXPECT_EQ(i.map, e.map);
    EXPECT_EQ(i.players, e.players);
    EXPECT_EQ(i.maxPlayers, e.maxPlayers);
    EXPECT_EQ(i.folder, e.folder);
    EXPECT_EQ(i.version, e.version);
    EXPECT_EQ(i.appId, e.appId);
    EXPECT_EQ(i.gamePort, e.gamePort);
    EXPECT_EQ(i.password, e.password);
    EXPECT_EQ(i.playerList, c.players);
}

// An A2S_INFO reply of a Steam game that says app id 0 and its own in the extra data's game id,
// after the game port, a Steam id and keywords.
QByteArray SteamGameInfo(const QByteArray& folder, std::uint32_t appId, std::uint16_t gamePort) {
    QByteArray out = Bytes("\xFF\xFF\xFF\xFFI\x11Valheim Vikings\0Vikings\0");
    out += folder + Bytes("\0Valheim\0");
    out += Bytes(
        "\x00\x00\x03\x0A\x00"
        "dw\x00\x00"
        "0.217.46\0");
    out += static_cast<char>(0x80 | 0x10 | 0x20 | 0x01);
    out += static_cast<char>(gamePort & 0xFF);
    out += static_cast<char>(gamePort >> 8);
    out += QByteArray(8, '\x11');  // Steam id
    out += Bytes("g=1\0");
    test::PutLong(out, appId);
    test::PutLong(out, 0);
    return out;
}

using test::QuakeStatus;
using test::UnrealString;

INSTANTIATE_TEST_SUITE_P(
    Table, FamilyStatus,
    ::testing::Values(
        // A2S: the game id's low 24 bits name the game when the short app id is 0; a port above
        // 32767 is read unsigned.
        StatusCase{
            "SteamGameWithItsAppIdInTheGameId",
            &A2s(),
            {SteamGameInfo("valheim", 892970, 49505)},
            {"Valheim Vikings", "Vikings", 3, 10, "valheim", "0.217.46", 892970, 49505, false}},
        // Quake III: one datagram, settings then players; colour codes and private slots.
        StatusCase{"QuakeThreeArena",
                   &Quake(),
                   {QuakeStatus("\\sv_maxclients\\16\\sv_privateClients\\2\\version\\Q3 1.32c "
                                "linux-i386\\mapname\\q3dm17\\sv_hostname\\^1Red ^7Arena"
                                "\\gamename\\baseq3\\g_needpass\\0",
                                {"12 46 \"^w*ES*^3Bro^7chillin\"", "-2 0 \"Sarge\""})},
                   {"Red Arena", "q3dm17", 2, 14, "baseq3", "Q3 1.32c linux-i386", std::nullopt,
                    std::nullopt, false},
                   std::vector<PlayerInfo>{{"*ES*Brochillin", 12, std::nullopt},
                                           {"Sarge", -2, std::nullopt}}},
        // Call of Duty: doubled colour codes, a run of U+0001 before the name, a version only
        // short, and a password under its own key.
        StatusCase{"CallOfDutyWithDoubledColours",
                   &Quake(),
                   {QuakeStatus("\\sv_hostname\\\x01\x01\x01ne^5X^7us\\mapname\\mp_railyard"
                                "\\gamename\\main\\shortversion\\1.1\\sv_maxclients\\64\\pswrd\\1",
                                {"44 168 \"^^00East^^22|^^00wood^^11.\""})},
                   {"neXus", "mp_railyard", 1, 64, "main", "1.1", std::nullopt, std::nullopt, true},
                   std::vector<PlayerInfo>{{"East|wood.", 44, std::nullopt}}},
        // Soldier of Fortune II puts a team before the name, Warsow one after it; Latin-1 in
        // a Jedi Academy name; an empty name; a last line with nothing on it.
        StatusCase{"TeamsLatinOneAndEmptyNames",
                   &Quake(),
                   {QuakeStatus("\\sv_hostname\\Mixed\\mapname\\mp_ffa1\\gamename\\JA+ Mod"
                                "\\version\\JAmp: v1.0.1.0 linux-i386\\sv_maxclients\\32",
                                {"5 40 1 \"Team First\"", "7 33 \"Team After\" 2",
                                 "1 31 \"^5{^0JoFA^5}^0\xDFl^5ack\"", "0 0 \"\"", ""})},
                   {"Mixed", "mp_ffa1", 4, 32, "JA+ Mod", "JAmp: v1.0.1.0 linux-i386"},
                   std::vector<PlayerInfo>{{"Team First", 5, std::nullopt},
                                           {"Team After", 7, std::nullopt},
                                           {"{JoFA}\u00DFlack", 1, std::nullopt},
                                           {"", 0, std::nullopt}}},
        // Nobody on: an empty list, not an unknown one.
        StatusCase{"QuakeNobodyOn",
                   &Quake(),
                   {QuakeStatus("\\sv_hostname\\Empty\\mapname\\oasago2\\gamename\\baseoa"
                                "\\sv_maxclients\\8")},
                   {"Empty", "oasago2", 0, 8, "baseoa"},
                   std::vector<PlayerInfo>{}},
        // Unreal Engine 2: the game type names the game; a colour code in the name and the map.
        StatusCase{"UnrealTournament2004",
                   &Unreal(),
                   {test::UnrealInfo("\x1b\xF8\xF8@Old Dudes", "\x1b\xF8\xF8@DM-Rankin",
                                     "xDeathMatch", 7, 30)},
                   {"Old Dudes", "DM-Rankin", 7, 30, "xDeathMatch", "", std::nullopt, 7777}},
        // A name over 63 bytes takes two length bytes.
        StatusCase{
            "UnrealLongName",
            &Unreal(),
            {test::UnrealInfo(QByteArray(70, 'K'), "KF-BioticsLab", "KFGameType", 33, 6, 7707)},
            {QString(70, 'K'), "KF-BioticsLab", 33, 6, "KFGameType", "", std::nullopt, 7707}},
        // GameSpy as Unreal Tournament sends it: \final\ after the query id, a ping with a
        // blank before it, frags for the score.
        StatusCase{"UnrealTournamentGameSpy",
                   &GameSpy(),
                   {"\\gamename\\ut\\gamever\\451\\hostname\\Deck\\hostport\\7777\\mapname"
                    "\\DM-Deck16][\\numplayers\\1\\maxplayers\\16\\player_0\\Tick\\frags_0\\9"
                    "\\ping_0\\ 152\\team_0\\255\\ngsecret_0\\bot\\queryid\\23.1\\final\\"},
                   {"Deck", "DM-Deck16][", 1, 16, "ut", "451", std::nullopt, 7777},
                   std::vector<PlayerInfo>{{"Tick", 9, std::nullopt}}},
        // Medal of Honor numbers its players sparsely and may end with a packet that holds
        // nothing but \final\ and its query id.
        StatusCase{
            "MedalOfHonorSparseAndBareFinal",
            &GameSpy(),
            {"\\gamename\\mohaa\\hostname\\Omaha\\mapname\\obj/obj_team2\\numplayers\\2"
             "\\maxplayers\\24\\player_5\\Able\\frags_5\\3\\player_39\\Baker\\frags_39"
             "\\-1\\queryid\\8.1",
             "\\final\\\\queryid\\8.2"},
            {"Omaha", "obj/obj_team2", 2, 24, "mohaa"},
            std::vector<PlayerInfo>{{"Able", 3, std::nullopt}, {"Baker", -1, std::nullopt}}}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// A GameSpy server that never sends \final\: its packets so far are an answer once no more come,
// which the run takes at the time-out; a missing packet in between is not.
TEST(GameSpyWithoutFinal, PacketsInOrderFromTheFirstAreAnAnswerSoFar) {
    const QByteArray first = "\\hostname\\Wake\\numplayers\\0\\maxplayers\\64\\queryid\\5.1";
    const QByteArray third = "\\mapname\\Berlin\\queryid\\5.3";
    const auto exchange = GameSpy().Exchange(QueryKind::Info);
    EXPECT_FALSE(exchange->HasAnswerSoFar());
    EXPECT_EQ(exchange->Take(third), ReplyVerdict::Fragment);
    EXPECT_FALSE(exchange->HasAnswerSoFar()) << "the first packet is missing";
    EXPECT_EQ(exchange->Take(first), ReplyVerdict::Fragment);
    EXPECT_FALSE(exchange->HasAnswerSoFar()) << "the second packet is missing";
    const auto other = GameSpy().Exchange(QueryKind::Info);
    EXPECT_EQ(other->Take(first), ReplyVerdict::Fragment);
    ASSERT_TRUE(other->HasAnswerSoFar());
    EXPECT_EQ(other->Info().name, "Wake");
    EXPECT_EQ(other->Info().maxPlayers, 64);
}

// Unreal Engine 2's players come in as many packets as the server needs, with no count: each one
// adds to the list so far, and a packet cut inside a player keeps those before the cut.
TEST(UnrealPlayers, EachPacketAddsToTheListSoFar) {
    const auto exchange = Unreal().Exchange(QueryKind::Players);
    EXPECT_EQ(exchange->Request(), Bytes("\x79\x00\x00\x00\x02"));
    EXPECT_FALSE(exchange->HasAnswerSoFar());
    EXPECT_EQ(exchange->Take(test::UnrealInfo("Not players", "DM", "xDeathMatch", 1, 2)),
              ReplyVerdict::Garbage);
    const QByteArray second =
        test::UnrealPlayers({{UnrealString(Bytes("\x1b\xFF\x00\x00Red")), 4},
                             {test::UnrealWideString(QStringLiteral("Zo\u00EB")), -2}});
    EXPECT_EQ(exchange->Take(test::UnrealPlayers({{UnrealString("Math-Teacher"), 1}})),
              ReplyVerdict::AnswerSoFar);
    EXPECT_EQ(exchange->Take(second.chopped(3)), ReplyVerdict::AnswerSoFar);
    EXPECT_EQ(exchange->Take(test::UnrealPlayers({{UnrealString(""), 0}}).chopped(1)),
              ReplyVerdict::Truncated);
    ASSERT_TRUE(exchange->HasAnswerSoFar());
    EXPECT_EQ(
        exchange->Info().playerList,
        (std::vector<PlayerInfo>{{"Math-Teacher", 1, std::nullopt}, {"Red", 4, std::nullopt}}));
    const auto whole = Unreal().Exchange(QueryKind::Players);
    EXPECT_EQ(whole->Take(second), ReplyVerdict::AnswerSoFar);
    EXPECT_EQ(whole->Info().playerList,
              (std::vector<PlayerInfo>{{"Red", 4, std::nullopt}, {"Zo\u00EB", -2, std::nullopt}}));
}

// Datagrams of other protocols, or that say nothing, are no answer of these families.
TEST(FamilyReplies, OtherDatagramsAreGarbage) {
    const struct {
        const QueryFamily* family;
        QByteArray datagram;
    } cases[] = {
        {&Quake(), Bytes("\xFF\xFF\xFF\xFFinfoResponse\n\\hostname\\x\\clients\\1")},
        {&Quake(), Bytes("\xFF\xFF\xFF\xFFprint\nServer is full\n")},
        {&Quake(), Bytes("\xFF\xFF\xFF\xFFstatusResponse\n")},
        {&Quake(), Bytes("\xFF\xFF\xFF\xFFI\x11Source\0")},
        {&Unreal(), Bytes("\x80\x00\x00\x00\x01\x05Key\0")},
        {&Unreal(), Bytes("\xFF\xFF\xFF\xFFI")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.family->Exchange(QueryKind::Info)->Take(c.datagram), ReplyVerdict::Garbage)
            << c.datagram.toStdString();
    }
    // Counts no server has, and an info reply cut before its counts.
    QByteArray huge = test::UnrealInfo("Huge", "DM", "xDeathMatch", 1, 2);
    huge[huge.size() - 15] = '\x7F';  // the highest byte of the player count
    EXPECT_EQ(Unreal().Exchange(QueryKind::Info)->Take(huge), ReplyVerdict::Garbage);
    EXPECT_EQ(Unreal()
                  .Exchange(QueryKind::Info)
                  ->Take(test::UnrealInfo("Cut", "DM", "xDeathMatch", 1, 2).left(40)),
              ReplyVerdict::Truncated);
}

}  // namespace
}  // namespace qv
