#include <gtest/gtest.h>

#include "ReplyLayouts.h"
#include "query/CleanText.h"
#include "query/protocols/A2sFamily.h"
#include "query/protocols/GameSpyFamily.h"

namespace qv {
namespace {

using test::Fields;
using test::SplitLayout;

std::vector<QByteArray> Concat(std::vector<QByteArray> a, const std::vector<QByteArray>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<QByteArray> Reversed(std::vector<QByteArray> packets) {
    std::reverse(packets.begin(), packets.end());
    return packets;
}

const Fields Dust{"Dust Bowl #1", "de_dust2", 7, 16, 2};

// Every layout a server may answer in: the datagrams in the order they arrive, and what the
// exchange must read from them once the last one is in.
struct GoodCase {
    const char* name;
    const QueryFamily* family;
    std::vector<QByteArray> packets;
    ServerInfo expected;
};

void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodReplies : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodReplies, ReadWhole) {
    const GoodCase& c = GetParam();
    const auto exchange = c.family->Exchange(QueryKind::Info);
    ServerExchange& query = *exchange;
    for (std::size_t i = 0; i + 1 < c.packets.size(); ++i) {
        EXPECT_EQ(query.Take(c.packets[i]), ReplyVerdict::Fragment) << "packet " << i;
    }
    ASSERT_EQ(query.Take(c.packets.back()), ReplyVerdict::Answer);
    EXPECT_EQ(query.Info().name, c.expected.name);
    EXPECT_EQ(query.Info().map, c.expected.map);
    EXPECT_EQ(query.Info().players, c.expected.players);
    EXPECT_EQ(query.Info().maxPlayers, c.expected.maxPlayers);
    EXPECT_EQ(query.Info().bots, c.expected.bots);
}

const ServerInfo DustInfo{"Dust Bowl #1", "de_dust2", 7, 16, 2};
const ServerInfo DustWithoutBots{"Dust Bowl #1", "de_dust2", 7, 16, std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Table, GoodReplies,
    ::testing::Values(
        GoodCase{"SourceInfo", &A2s(), {test::SourceInfo(Dust)}, DustInfo},
        // Fields after the bots are not shown: a reply that stops there is still whole.
        GoodCase{"SourceInfoEndingAfterBots",
                 &A2s(),
                 {test::SourceInfo(Dust).left(5 + 1 + 13 + 9 + 8 + 23 + 2 + 3)},
                 DustInfo},
        GoodCase{"OlderEngine", &A2s(), {test::OlderInfo(Dust)}, DustInfo},
        GoodCase{"OlderEngineWithModFields",
                 &A2s(),
                 {test::OlderInfo(Dust, true)},
                 DustInfo},
        // Proxies and some older servers stop after the VAC byte: the bots are not known.
        GoodCase{"OlderEngineEndingAfterVac",
                 &A2s(),
                 {test::OlderInfo(Dust).chopped(1)},
                 DustWithoutBots},
        GoodCase{"SplitOlderLayout",
                 &A2s(),
                 test::Split(test::SourceInfo(Dust), 3, SplitLayout::OlderEngine),
                 DustInfo},
        GoodCase{"SplitSourceLayoutOutOfOrder",
                 &A2s(),
                 Reversed(test::Split(test::SourceInfo(Dust), 3, SplitLayout::Source)),
                 DustInfo},
        GoodCase{"SplitSourceLayoutWithoutSize",
                 &A2s(),
                 test::Split(test::OlderInfo(Dust), 2, SplitLayout::SourceWithoutSize),
                 DustInfo},
        // A part that comes twice is taken once.
        GoodCase{"SplitPartDelivered Twice",
                 &A2s(),
                 [] {
                     auto p = test::Split(test::SourceInfo(Dust), 2, SplitLayout::Source);
                     return std::vector<QByteArray>{p[0], p[0], p[1]};
                 }(),
                 DustInfo},
        // Parts of an earlier reply give way to the parts of the latest one.
        GoodCase{"SplitPartsOfAnEarlierReplyDropped",
                 &A2s(),
                 Concat({test::Split(test::SourceInfo(Dust), 3, SplitLayout::Source, 1)[0]},
                        test::Split(test::SourceInfo(Dust), 2, SplitLayout::Source, 2)),
                 DustInfo},
        GoodCase{"GameSpyOnePacket",
                 &GameSpy(),
                 test::GameSpyStatus(Dust),
                 DustWithoutBots},
        GoodCase{"GameSpyThreePacketsFinalFirst",
                 &GameSpy(),
                 Reversed(test::GameSpyStatus(Dust, 3)),
                 DustWithoutBots},
        // Numbered packets in any order, the one with \final\ neither first nor last.
        GoodCase{"GameSpyFinalArrivingInTheMiddle",
                 &GameSpy(),
                 [] {
                     auto p = test::GameSpyStatus(Dust, 3);
                     return std::vector<QByteArray>{p[1], p[2], p[0]};
                 }(),
                 DustWithoutBots},
        // \final\ in a packet of its own, numbered after the fields.
        GoodCase{"GameSpyFinalInAPacketOfItsOwn",
                 &GameSpy(),
                 [] {
                     auto p = test::GameSpyStatus(Dust, 2);
                     p[1].replace("\\final\\", "");
                     return std::vector<QByteArray>{"\\final\\\\queryid\\37.3", p[1], p[0]};
                 }(),
                 DustWithoutBots},
        GoodCase{"GameSpyWithoutQueryId",
                 &GameSpy(),
                 {"\\hostname\\Dust Bowl #1\\mapname\\de_dust2\\numplayers\\7\\maxplayers\\16"
                  "\\final\\"},
                 DustWithoutBots},
        GoodCase{"NameCleanedOfControls",
                 &A2s(),
                 {test::SourceInfo({"\x1b[2J\x1b]0;x\aDust\r\nBowl\xe2\x80\xae #1", "de_dust2",
                                    7, 16, 2})},
                 {"[2J]0;xDustBowl #1", "de_dust2", 7, 16, 2}}),
    [](const ::testing::TestParamInfo<GoodCase>& info) {
        std::string name = info.param.name;
        std::erase(name, ' ');
        return name;
    });

// Replies that must never be read as an answer, and what the last datagram counts as.
struct BadCase {
    const char* name;
    const QueryFamily* family;
    std::vector<QByteArray> packets;
    ReplyVerdict last;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadReplies : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadReplies, NeverAnAnswer) {
    const BadCase& c = GetParam();
    const auto exchange = c.family->Exchange(QueryKind::Info);
    ServerExchange& query = *exchange;
    ReplyVerdict verdict = ReplyVerdict::Fragment;
    for (const QByteArray& packet : c.packets) {
        verdict = query.Take(packet);
        ASSERT_NE(verdict, ReplyVerdict::Answer);
    }
    EXPECT_EQ(verdict, c.last);
}

// A part that contradicts the first one seen, by the number of parts it names or as a second,
// different copy of a part already held, is dropped and counted: it never keeps the good parts
// from making the reply, in either layout.
TEST(SplitReplies, APartThatContradictsTheFirstIsDroppedAndTheRestMakeTheReply) {
    for (const SplitLayout layout : {SplitLayout::OlderEngine, SplitLayout::Source}) {
        const std::vector<QByteArray> good = test::Split(test::SourceInfo(Dust), 3, layout);
        const QByteArray otherCount = test::Split(test::SourceInfo(Dust), 2, layout)[1];
        QByteArray otherCopy = good[1];
        otherCopy[otherCopy.size() - 1] = 'X';
        const auto exchange = A2s().Exchange(QueryKind::Info);
        EXPECT_EQ(exchange->Take(good[0]), ReplyVerdict::Fragment);
        EXPECT_EQ(exchange->Take(otherCount), ReplyVerdict::Garbage);
        EXPECT_EQ(exchange->Take(good[1]), ReplyVerdict::Fragment);
        EXPECT_EQ(exchange->Take(otherCopy), ReplyVerdict::Garbage);
        ASSERT_EQ(exchange->Take(good[2]), ReplyVerdict::Answer);
        EXPECT_EQ(exchange->Info().name, QString::fromUtf8(Dust.name));
    }
}

QByteArray Cut(const QByteArray& bytes, qsizetype keep) {
    return bytes.left(keep);
}

INSTANTIATE_TEST_SUITE_P(Table, BadReplies,
                         ::testing::Values(BadCase{"Empty",
                                                   &A2s(),
                                                   {""},
                                                   ReplyVerdict::Truncated},
                                           BadCase{"HeaderOnly",
                                                   &A2s(),
                                                   {"\xFF\xFF\xFF\xFF"},
                                                   ReplyVerdict::Truncated},
                                           BadCase{"WrongHeader",
                                                   &A2s(),
                                                   {QByteArray("\x00", 1) +
                                                    test::SourceInfo(Dust).mid(1)},
                                                   ReplyVerdict::Garbage},
                                           BadCase{"UnknownType",
                                                   &A2s(),
                                                   {QByteArray("\xFF\xFF\xFF\xFFX", 5) +
                                                    test::SourceInfo(Dust).mid(5)},
                                                   ReplyVerdict::Garbage},
                                           BadCase{"NameWithoutEnd",
                                                   &A2s(),
                                                   {Cut(test::SourceInfo(Dust), 12)},
                                                   ReplyVerdict::Truncated},
                                           BadCase{"CutBeforeBots",
                                                   &A2s(),
                                                   {Cut(test::SourceInfo(Dust),
                                                        5 + 1 + 13 + 9 + 8 + 23 + 2 + 2)},
                                                   ReplyVerdict::Truncated},
                                           BadCase{"OlderCutBeforeVac",
                                                   &A2s(),
                                                   {Cut(test::OlderInfo(Dust, true),
                                                        test::OlderInfo(Dust, true).size() - 2)},
                                                   ReplyVerdict::Truncated},
                                           BadCase{"ChallengeCut",
                                                   &A2s(),
                                                   {Cut(test::Challenge(7), 7)},
                                                   ReplyVerdict::Truncated},
                                           // One challenge is honoured; a server that keeps asking
                                           // for another is not.
                                           BadCase{"SecondChallenge",
                                                   &A2s(),
                                                   {test::Challenge(7), test::Challenge(8)},
                                                   ReplyVerdict::Garbage},
                                           BadCase{"SplitPartTooShort",
                                                   &A2s(),
                                                   {QByteArray("\xFE\xFF\xFF\xFF\x01\x00\x00", 7)},
                                                   ReplyVerdict::Truncated},
                                           // Every part is there but the first payload lacks the
                                           // one-packet header: never whole.
                                           BadCase{"SplitWithoutInnerHeader", &A2s(),
                                                   test::Split(test::SourceInfo(Dust).mid(4), 2,
                                                               SplitLayout::Source),
                                                   ReplyVerdict::Fragment},
                                           BadCase{"SplitPartsDisagreeOnTheirCount",
                                                   &A2s(),
                                                   {test::Split(test::SourceInfo(Dust), 2,
                                                                SplitLayout::Source)[0],
                                                    test::Split(test::SourceInfo(Dust), 3,
                                                                SplitLayout::Source)[1]},
                                                   ReplyVerdict::Garbage},
                                           BadCase{
                                               "SplitCompressed", &A2s(),
                                               test::Split(test::SourceInfo(Dust), 2,
                                                           SplitLayout::Source, 0x80000001u),
                                               ReplyVerdict::Fragment},
                                           BadCase{
                                               "SplitMoreThanFifteenParts", &A2s(),
                                               [] {
                                                   auto parts =
                                                       test::Split(test::SourceInfo(Dust), 16,
                                                                   SplitLayout::Source);
                                                   std::swap(parts[0],
                                                             parts[15]);  // part 0 last: it would
                                                                          // complete the reply
                                                   return parts;
                                               }(),
                                               ReplyVerdict::Garbage},
                                           BadCase{"SplitThatMakesAChallenge",
                                                   &A2s(),
                                                   test::Split(test::Challenge(7), 2,
                                                               SplitLayout::OlderEngine),
                                                   ReplyVerdict::Garbage},
                                           BadCase{"SplitThatMakesATruncatedInfo",
                                                   &A2s(),
                                                   test::Split(Cut(test::SourceInfo(Dust), 30), 2,
                                                               SplitLayout::Source),
                                                   ReplyVerdict::Truncated},
                                           BadCase{"GameSpyReplyToSource", &A2s(),
                                                   test::GameSpyStatus(Dust),
                                                   ReplyVerdict::Garbage},
                                           BadCase{"SourceReplyToGameSpy",
                                                   &GameSpy(),
                                                   {test::SourceInfo(Dust)},
                                                   ReplyVerdict::Garbage},
                                           BadCase{"GameSpyCutInsideAPair",
                                                   &GameSpy(),
                                                   {"\\hostname\\Dust\\mapname"},
                                                   ReplyVerdict::Truncated},
                                           BadCase{"GameSpyPacketNumberZero",
                                                   &GameSpy(),
                                                   {"\\hostname\\Dust\\queryid\\4.0"},
                                                   ReplyVerdict::Garbage},
                                           BadCase{"GameSpyPacketNumberTooLarge",
                                                   &GameSpy(),
                                                   {"\\hostname\\Dust\\final\\\\queryid\\4.99"},
                                                   ReplyVerdict::Garbage},
                                           BadCase{"GameSpyFinalWithoutPlayers",
                                                   &GameSpy(),
                                                   {"\\hostname\\Dust\\mapname\\Berlin\\final\\\\qu"
                                                    "eryid\\4.1"},
                                                   ReplyVerdict::Garbage},
                                           BadCase{"GameSpyPlayersNotANumber",
                                                   &GameSpy(),
                                                   {"\\hostname\\Dust\\numplayers\\-"
                                                    "3\\maxplayers\\16\\final\\\\queryid\\4.1"},
                                                   ReplyVerdict::Garbage},
                                           BadCase{"GameSpyMiddlePacketMissing",
                                                   &GameSpy(),
                                                   {test::GameSpyStatus(Dust, 3)[0],
                                                    test::GameSpyStatus(Dust, 3)[2]},
                                                   ReplyVerdict::Fragment}),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             return std::string(info.param.name);
                         });

// The fields an info reply may carry besides the name and the counts, each unknown where the
// protocol or the reply leaves it out.
struct Extras {
    std::optional<bool> password;
    std::optional<bool> vac;
    QString version;
    std::optional<ServerType> type;
    std::optional<ServerOs> os;
    std::optional<std::uint16_t> gamePort;
    bool operator==(const Extras&) const = default;
};

template <typename T, typename Text>
std::string Shown(const std::optional<T>& value, Text text) {
    return value ? text(*value) : std::string("null");
}

void PrintTo(const Extras& e, std::ostream* os) {
    auto number = [](auto v) { return std::to_string(v); };
    *os << "password " << Shown(e.password, number) << ", vac " << Shown(e.vac, number)
        << ", version \"" << e.version.toStdString() << "\", type "
        << Shown(e.type, [](ServerType t) { return ServerTypeText(t).toStdString(); }) << ", os "
        << Shown(e.os, [](ServerOs o) { return ServerOsText(o).toStdString(); }) << ", game port "
        << Shown(e.gamePort, number);
}

struct ExtrasCase {
    const char* name;
    const QueryFamily* family;
    QByteArray reply;
    Extras expected;
};

void PrintTo(const ExtrasCase& c, std::ostream* os) {
    *os << c.name;
}

class InfoExtras : public ::testing::TestWithParam<ExtrasCase> {};

TEST_P(InfoExtras, ReadAsFarAsTheReplyGoes) {
    const ExtrasCase& c = GetParam();
    const auto exchange = c.family->Exchange(QueryKind::Info);
    ServerExchange& query = *exchange;
    ASSERT_EQ(query.Take(c.reply), ReplyVerdict::Answer);
    const ServerInfo& i = query.Info();
    EXPECT_EQ((Extras{i.password, i.vac, i.version, i.type, i.os, i.gamePort}), c.expected);
}

// Dust's info reply up to and including its bots byte.
const QByteArray DustThroughBots = test::SourceInfo(Dust).left(5 + 1 + 13 + 9 + 8 + 23 + 2 + 3);
const Fields Locked{"Locked", "de_dust2", 1, 8, 0, true, false};

QByteArray WithUpperCaseTypeAndOs(QByteArray older, const QByteArray& letters) {
    // The protocol byte 47 comes just before the two letters.
    return older.replace(QByteArray("\x2F"
                                    "dl"),
                         "\x2F" + letters);
}

QByteArray TheShip() {
    QByteArray reply = DustThroughBots;
    reply.replace(QByteArray("\xF0\x00", 2), QByteArray("\x60\x09", 2));  // app id 2400
    return reply + QByteArray(
                       "dw\x00\x01"
                       "\x01\x02\x03"
                       "1.0.0.1\0",
                       15);
}

using enum ServerType;
using enum ServerOs;

INSTANTIATE_TEST_SUITE_P(
    Table, InfoExtras,
    ::testing::Values(
        ExtrasCase{"SourceEveryField",
                   &A2s(),
                   test::SourceInfo(Dust),
                   {false, true, "1.0.0.71", Dedicated, Linux, 27015}},
        ExtrasCase{"SourcePasswordWithoutVac",
                   &A2s(),
                   test::SourceInfo(Locked),
                   {true, false, "1.0.0.71", Dedicated, Linux, 27015}},
        ExtrasCase{"SourceEndingAfterBots", &A2s(), DustThroughBots, {}},
        ExtrasCase{"SourceListenOnWindowsEndingAfterVac",
                   &A2s(),
                   DustThroughBots + QByteArray("lw\x01\x00", 4),
                   {true, false, "", Listen, Windows, std::nullopt}},
        ExtrasCase{"SourceProxyOnMacWithoutExtraData",
                   &A2s(),
                   DustThroughBots + QByteArray("po\x00\x01"
                                                "2.0\0",
                                                8),
                   {false, true, "2.0", Proxy, Mac, std::nullopt}},
        ExtrasCase{"SourceExtraDataWithoutGamePort",
                   &A2s(),
                   DustThroughBots + QByteArray("dm\x00\x00"
                                                "7\0"
                                                "\x20"
                                                "tags\0",
                                                12),
                   {false, false, "7", Dedicated, Mac, std::nullopt}},
        ExtrasCase{"SourceCutInsideGamePort",
                   &A2s(),
                   test::SourceInfo(Dust).chopped(1),
                   {false, true, "1.0.0.71", Dedicated, Linux, std::nullopt}},
        ExtrasCase{"SourceVersionWithoutEnd",
                   &A2s(),
                   DustThroughBots + QByteArray("dl\x00\x01"
                                                "1.0",
                                                7),
                   {false, true, "", Dedicated, Linux, std::nullopt}},
        // Letters and flags no server sends say nothing; game port 0 is no port.
        ExtrasCase{"SourceValuesNoServerSends",
                   &A2s(),
                   DustThroughBots + QByteArray("x?\x07\x09"
                                                "v\x1b"
                                                "2\0"
                                                "\x80\x00\x00",
                                                11),
                   {std::nullopt, std::nullopt, "v2", std::nullopt, std::nullopt, std::nullopt}},
        ExtrasCase{"TheShipsOwnFieldsSkipped",
                   &A2s(),
                   TheShip(),
                   {false, true, "1.0.0.1", Dedicated, Windows, std::nullopt}},
        ExtrasCase{"OlderEngine",
                   &A2s(),
                   test::OlderInfo(Dust),
                   {false, true, "", Dedicated, Linux, std::nullopt}},
        // The mod's version is its download's, not the server's.
        ExtrasCase{"OlderEngineUpperCaseWithMod",
                   &A2s(),
                   WithUpperCaseTypeAndOs(test::OlderInfo(Locked, true), "LW"),
                   {true, false, "", Listen, Windows, std::nullopt}},
        ExtrasCase{"OlderEngineEndingAfterVac",
                   &A2s(),
                   WithUpperCaseTypeAndOs(test::OlderInfo(Dust), "PL").chopped(1),
                   {false, true, "", Proxy, Linux, std::nullopt}},
        ExtrasCase{"GameSpy",
                   &GameSpy(),
                   test::GameSpyStatus(Dust)[0],
                   {false, std::nullopt, "v1.612", std::nullopt, std::nullopt, 14567}},
        ExtrasCase{"GameSpyLockedWithoutVersionAndAPortOutOfRange",
                   &GameSpy(),
                   "\\hostname\\Locked\\numplayers\\1\\maxplayers\\8\\password\\1\\hostport\\70000"
                   "\\final\\\\queryid\\3.1",
                   {true, std::nullopt, "", std::nullopt, std::nullopt, std::nullopt}}),
    [](const ::testing::TestParamInfo<ExtrasCase>& info) { return std::string(info.param.name); });

TEST(CleanText, KeepsPrintableTextAndDropsWhatActsInsteadOfShowing) {
    const struct {
        QByteArray raw;
        QString clean;
    } cases[] = {
        {"Plain name", "Plain name"},
        {"\xc3\x9c"
         "ber \xe2\x98\x85",
         QStringLiteral("\u00DCber \u2605")},          // valid UTF-8 kept
        {"M\xfcller", QStringLiteral("M\u00FCller")},  // not UTF-8: read as Latin-1
        {"a\tb\x7f"
         "c\xc2\x9b"
         "d",
         "abcd"},  // C0, DEL, C1
        {"\xe2\x80\xae"
         "evil\xe2\x81\xa6",
         "evil"},  // bidirectional overrides
        {QByteArray("nul\0inside", 10), "nulinside"},
        // Line and paragraph separators, which some CSV readers take for a line break.
        {QStringLiteral("Line\u2028break\u2029here").toUtf8(), "Linebreakhere"},
        // Zero-width space, non-joiner and joiner; an emoji family falls apart into its members.
        {QStringLiteral("Zero\u200Bwidth\u200Cnon\u200Djoiner").toUtf8(), "Zerowidthnonjoiner"},
        {QString::fromUcs4(U"\U0001F468\u200D\U0001F467").toUtf8(),
         QString::fromUcs4(U"\U0001F468\U0001F467")},
        // The byte-order mark, at the start or anywhere else.
        {QStringLiteral("\uFEFFByte\uFEFForder").toUtf8(), "Byteorder"},
        // The soft hyphen, in UTF-8 and in a Latin-1 name (with a C1 NEL).
        {QStringLiteral("Soft\u00ADhyphen").toUtf8(), "Softhyphen"},
        {"Soft\xadhyphen\x85", "Softhyphen"},
        // The word joiner and the invisible operators beside it.
        {QStringLiteral("Word\u2060joiner\u2061\u2062\u2063\u2064").toUtf8(), "Wordjoiner"},
        // Format characters beyond the first plane: tags.
        {QString::fromUcs4(U"Tag\U000E0001\U000E0067s").toUtf8(), "Tags"},
        // What shows is kept: combining marks, variation selectors, other planes.
        {QString::fromUcs4(U"Cafe\u0301 \u2764\uFE0F \U0001F600 Half-Life \u00B2").toUtf8(),
         QString::fromUcs4(U"Cafe\u0301 \u2764\uFE0F \U0001F600 Half-Life \u00B2")},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanText(c.raw), c.clean) << c.raw.toHex().toStdString();
}

}  // namespace
}  // namespace qv
