#include <gtest/gtest.h>

#include <algorithm>

#include "CommandRunner.h"
#include "headless/ScanOptions.h"
#include "net/EpollProbeSet.h"
#include "scanner/GameCatalogue.h"
#include "scanner/IPv4Text.h"

namespace qv {
namespace {

struct GoodCase {
    const char* name;
    QStringList arguments;
    std::vector<std::pair<int, QString>> games;  // row, port text
    std::optional<std::array<int, 4>> from;
    std::optional<std::array<int, 4>> to;
    int timeout;
    OutputFormat format;
};

void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodOptions : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodOptions, ParseTo) {
    const GoodCase& c = GetParam();
    const ParsedScanOptions parsed = ParseScanOptions(c.arguments);
    ASSERT_TRUE(parsed.ok()) << parsed.error.toStdString();
    std::vector<std::pair<int, QString>> games;
    for (const GameChoice& g : parsed.options.games) games.push_back({g.row, g.port});
    EXPECT_EQ(games, c.games);
    EXPECT_EQ(parsed.options.from, c.from);
    EXPECT_EQ(parsed.options.to, c.to);
    EXPECT_EQ(parsed.options.timeoutSeconds, c.timeout);
    EXPECT_EQ(parsed.options.format, c.format);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoodOptions,
    ::testing::Values(GoodCase{"DefaultsWithTheTablePort",
                               {"--game", "Counter Strike"},
                               {{0, "27015"}},
                               std::nullopt,
                               std::nullopt,
                               5,
                               OutputFormat::Table},
                      GoodCase{"EveryOptionBothSpellings",
                               {"--game", "half-life 2", "--game=Battlefield 1942=14568", "--from",
                                "10.0.0.1", "--to=10.0.3.20", "--timeout", "9", "--format", "JSON"},
                               {{3, "27015"}, {1, "14568"}},
                               std::array<int, 4>{10, 0, 0, 1},
                               std::array<int, 4>{10, 0, 3, 20},
                               9,
                               OutputFormat::Json},
                      // "Half-Life" must not be taken for "Half-Life ²", nor the other way round.
                      GoodCase{"HalfLifeIsNotHalfLife2",
                               {"--game", "HALF-LIFE=006004", "--format", "csv"},
                               {{2, "6004"}},
                               std::nullopt,
                               std::nullopt,
                               5,
                               OutputFormat::Csv},
                      GoodCase{"SuperscriptCaption",
                               {"--game", "Half-Life \u00B2", "--from", "0.0.0.0"},
                               {{3, "27015"}},
                               std::array<int, 4>{0, 0, 0, 0},
                               std::nullopt,
                               5,
                               OutputFormat::Table}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    QStringList arguments;
    const char* option;  // must be named in the message
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// A refusal: status 2, nothing on standard output, and one line on standard error that names
// every text in `named`.
void ExpectRefusedNaming(const QStringList& arguments, const std::vector<std::string>& named) {
    const test::CommandResult result = test::RunCommand(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(result.err.rfind("quorvalinth-scan: ", 0), 0u) << result.err;
    for (const std::string& text : named) {
        EXPECT_NE(result.err.find(text), std::string::npos) << text << " not in: " << result.err;
    }
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.back(), '\n');
}

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, ExitTwoWithOneLineNamingTheOption) {
    ExpectRefusedNaming(GetParam().arguments, {GetParam().option});
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    ::testing::Values(
        BadCase{"NoGame", {"--from", "127.0.0.1"}, "--game"},
        BadCase{"UnknownGame", {"--game", "Quake"}, "--game"},
        BadCase{"PortZero", {"--game", "Counter Strike=0"}, "--game"},
        BadCase{"PortTooLarge", {"--game", "Counter Strike=65536"}, "--game"},
        BadCase{"PortNotANumber", {"--game", "Counter Strike=27o15"}, "--game"},
        BadCase{"GameTwice", {"--game", "Counter Strike", "--game", "counter strike=1"}, "--game"},
        BadCase{"OctetTooLarge", {"--game", "Half-Life", "--from", "10.0.0.256"}, "--from"},
        BadCase{"HostName", {"--game", "Half-Life", "--from", "localhost"}, "--from"},
        BadCase{"ThreeOctets", {"--game", "Half-Life", "--to", "10.0.0"}, "--to"},
        BadCase{"FiveOctets", {"--game", "Half-Life", "--to", "10.0.0.1.2"}, "--to"},
        BadCase{"NegativeOctet", {"--game", "Half-Life", "--to", "10.0.0.-1"}, "--to"},
        BadCase{"TimeoutZero", {"--game", "Half-Life", "--timeout", "0"}, "--timeout"},
        BadCase{"TimeoutFraction", {"--game", "Half-Life", "--timeout", "1.5"}, "--timeout"},
        BadCase{"TimeoutMissing", {"--game", "Half-Life", "--timeout"}, "--timeout"},
        BadCase{"FormatUnknown", {"--game", "Half-Life", "--format", "xml"}, "--format"},
        BadCase{"UnknownOption", {"--game", "Half-Life", "--verbose"}, "--verbose"},
        // A name is no target, and is never looked up.
        BadCase{"StrayArgument", {"--game", "Half-Life", "localhost"}, "localhost"},
        // The parser's own complaints, in the same form.
        BadCase{"GameMissingValue", {"--game"}, "--game"},
        BadCase{"SwitchGivenAValue", {"--game", "Half-Life", "--query=yes"}, "--query"},
        BadCase{"OneDashLongName", {"--game", "Half-Life", "-timeout", "3"}, "-timeout"},
        BadCase{"UnknownBeforeBadValue",
                {"--game", "Half-Life", "--timeout", "0", "--verbose"},
                "--verbose"},
        // Of several bad values, the first given is named.
        BadCase{"FirstBadValueNamed",
                {"--game", "Half-Life", "--format", "xml", "--timeout", "0"},
                "--format"},
        BadCase{"RepeatedOptionBadEarlierValue",
                {"--game", "Half-Life", "--timeout", "0", "--timeout", "3"},
                "--timeout"},
        BadCase{"RateZero", {"--game", "Half-Life", "--query", "--rate", "0"}, "--rate"},
        BadCase{"RateWithoutAQuery", {"--game", "Half-Life", "--rate", "100"}, "--rate"},
        BadCase{"QueryTimeoutTooShort",
                {"--game", "Half-Life", "--query", "--query-timeout", "0.001"},
                "--query-timeout"},
        BadCase{"QueryTimeoutFourDecimals",
                {"--game", "Half-Life", "--query", "--query-timeout", "1.2345"},
                "--query-timeout"},
        BadCase{"QueryTimeoutWithoutAQuery",
                {"--game", "Half-Life", "--query-timeout=2"},
                "--query-timeout"},
        BadCase{"RetriesTwo",
                {"--game", "Half-Life", "--find-by-query", "--retries", "2"},
                "--retries"},
        BadCase{"QueryPortWithoutPort",
                {"--game", "Half-Life", "--query", "--query-port", "Battlefield 1942"},
                "--query-port"},
        BadCase{"QueryPortOfUnknownGame",
                {"--game", "Half-Life", "--query", "--query-port", "Quake=27960"},
                "--query-port"},
        BadCase{"QueryPortZero",
                {"--game", "Half-Life", "--query", "--query-port", "Battlefield 1942=0"},
                "--query-port"},
        BadCase{"QueryPortsBackwards",
                {"--game", "Half-Life", "--query", "--query-port", "Half-Life=27020-27015"},
                "--query-port"},
        BadCase{"QueryPortBlockTooLong",
                {"--game", "Half-Life", "--query", "--query-port", "Half-Life=1-65535"},
                "--query-port"},
        BadCase{"LanWithASweep", {"--game", "Half-Life", "--lan", "--find-by-query"}, "--lan"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(QueryOptions, DefaultsAndEverySetting) {
    const ParsedScanOptions plain = ParseScanOptions({"--game", "Half-Life"});
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain.options.query);
    EXPECT_FALSE(plain.options.findByQuery);
    EXPECT_EQ(plain.options.packetsPerSecond, 0) << "the pace is the kernel's";
    EXPECT_EQ(plain.options.queryTimeoutMilliseconds, 1000);
    EXPECT_EQ(plain.options.retries, 1);

    const ParsedScanOptions set = ParseScanOptions(
        {"--game", "Battlefield 1942", "--find-by-query", "--rate=5000", "--query-timeout", "0.25",
         "--retries", "0", "--query-port", "battlefield 1942=23001", "--query-port",
         "Half-Life 2=27020", "--query-port", "Battlefield 1942=23005", "--query-port",
         "Counter Strike=27015-27020"});
    ASSERT_TRUE(set.ok()) << set.error.toStdString();
    EXPECT_TRUE(set.options.findByQuery);
    EXPECT_EQ(set.options.packetsPerSecond, 5000);
    EXPECT_EQ(set.options.queryTimeoutMilliseconds, 250);
    EXPECT_EQ(set.options.retries, 0);
    // The last port given for a game holds; games not named keep none; a block is kept whole.
    const QueryPortChoices expected{PortRange{27015, 27020}, PortRange{23005, 23005}, std::nullopt,
                                    PortRange{27020, 27020}};
    EXPECT_EQ(set.options.queryPorts, expected);
}

struct TargetCase {
    const char* target;
    std::array<int, 4> from;
    std::array<int, 4> to;
};

TEST(Targets, FillTheOctetBoundsAsTheWindowsBoxes) {
    const TargetCase cases[] = {
        {"192.168.0-10.1-20", {192, 168, 0, 1}, {192, 168, 10, 20}},
        {"127.0.0.1", {127, 0, 0, 1}, {127, 0, 0, 1}},
        {"1.2.3.4-4", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"010.0.0.0-255", {10, 0, 0, 0}, {10, 0, 0, 255}},
        {"0-255.0.0.0", {0, 0, 0, 0}, {255, 0, 0, 0}},
        {"10.0.16.0/20", {10, 0, 16, 0}, {10, 0, 31, 255}},
        // Host bits below the prefix are ignored.
        {"10.0.17.5/20", {10, 0, 16, 0}, {10, 0, 31, 255}},
        {"10.200.7.7/9", {10, 128, 0, 0}, {10, 255, 255, 255}},
        {"192.168.1.77/31", {192, 168, 1, 76}, {192, 168, 1, 77}},
        {"192.168.1.77/32", {192, 168, 1, 77}, {192, 168, 1, 77}},
        {"172.16.5.4/8", {172, 0, 0, 0}, {172, 255, 255, 255}},
        {"8.8.8.8/0", {0, 0, 0, 0}, {255, 255, 255, 255}},
    };
    for (const TargetCase& c : cases) {
        // Before or after the options alike.
        for (const QStringList& arguments : {QStringList{c.target, "--game", "Half-Life"},
                                             QStringList{"--game", "Half-Life", c.target}}) {
            const ParsedScanOptions parsed = ParseScanOptions(arguments);
            ASSERT_TRUE(parsed.ok()) << c.target << ": " << parsed.error.toStdString();
            EXPECT_EQ(parsed.options.from, c.from) << c.target;
            EXPECT_EQ(parsed.options.to, c.to) << c.target;
        }
    }
}

TEST(Targets, BadOnesAndClashesAreRefusedByName) {
    const struct {
        QStringList arguments;
        std::vector<std::string> named;
    } cases[] = {
        {{"10.0.0.256"}, {"'10.0.0.256'"}},
        {{"10.0.0.5-3"}, {"'10.0.0.5-3'"}},
        {{"10.0.0.0/33"}, {"'10.0.0.0/33'"}},
        {{"10.0.0/8"}, {"'10.0.0/8'"}},
        {{"10.0.0.0/"}, {"'10.0.0.0/'"}},
        {{"10.0.0.0/8/8"}, {"'10.0.0.0/8/8'"}},
        {{"10.0.0.0/+8"}, {"'10.0.0.0/+8'"}},
        {{"10.0.0-.0/8"}, {"'10.0.0-.0/8'"}},
        {{"1.2.3.4-"}, {"'1.2.3.4-'"}},
        {{"1.2.3.4-5-6"}, {"'1.2.3.4-5-6'"}},
        {{"1.2.3.0004"}, {"'1.2.3.0004'"}},
        {{"1.2.3"}, {"'1.2.3'"}},
        {{"1.2.3.4.5"}, {"'1.2.3.4.5'"}},
        {{"1.2.3.*"}, {"'1.2.3.*'"}},
        {{""}, {"''"}},
        // A leading dash makes it an option.
        {{"-1.2.3.4"}, {"-1.2.3.4"}},
        {{"10.0.0.1", "10.0.0.2"}, {"'10.0.0.1'", "'10.0.0.2'"}},
        {{"10.0.0.0/24", "--from", "10.0.0.1"}, {"'10.0.0.0/24'", "--from"}},
        {{"--to=10.0.0.9", "10.0.0.0/24"}, {"'10.0.0.0/24'", "--to"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ExpectRefusedNaming(QStringList{"--game", "Half-Life"} + c.arguments, c.named);
    }
}

TEST(Help, ListsTheCataloguesGamesAndFitsATerminal) {
    const test::CommandResult result = test::RunCommand({"--help"});
    ASSERT_EQ(result.status, 0) << result.err;
    const QString help = QString::fromStdString(result.out);
    // Line breaks may fall anywhere between words.
    const QString words = help.simplified();
    for (const GameFacts& game : GameCatalogue()) {
        EXPECT_TRUE(words.contains('"' + game.commandName + "\" (" + game.initialPort + ')'))
            << game.commandName.toStdString();
        if (game.queryPort) {
            EXPECT_TRUE(words.contains(game.commandName + " answers on " +
                                       QString::number(*game.queryPort)))
                << game.commandName.toStdString();
        }
    }
    for (const char* heading : {"Usage: quorvalinth-scan", "\nOptions:\n", "\nStatus queries",
                                "\nExit status: 0 when the scan ran, 2 for a bad option"}) {
        EXPECT_TRUE(help.contains(heading)) << heading;
    }
    // The query options are listed under their own heading.
    EXPECT_GT(help.indexOf("--query-port"), help.indexOf("\nStatus queries"));
    EXPECT_LT(help.indexOf("--timeout"), help.indexOf("\nStatus queries"));
    for (const QString& line : help.split('\n')) {
        EXPECT_LE(line.size(), 79) << line.toStdString();
    }
}

TEST(ProbeAddressText, OnlyPlainDottedQuadsAreConnected) {
    const struct {
        const char* text;
        bool ok;
        std::uint32_t address;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001},
        {"255.255.255.255", true, 0xFFFFFFFF},
        {"0.0.0.0", true, 0},
        {"010.001.000.009", true, 0x0A010009},
        {"192.168.0.300", false, 0},
        {"-1.0.0.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"1..3.4", false, 0},
        {"1.2.3.", false, 0},
        {".1.2.3", false, 0},
        {"1.2.3.0004", false, 0},
        {"1.2.3.4 ", false, 0},
        {"localhost", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t address = 0;
        EXPECT_EQ(ParseIPv4(QString::fromLatin1(c.text), &address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
        }
    }
}

}  // namespace
}  // namespace qv
