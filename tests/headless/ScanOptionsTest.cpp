#include <gtest/gtest.h>

#include <algorithm>

#include "CommandRunner.h"
#include "headless/ScanOptions.h"
#include "net/EpollProbeSet.h"
#include "query/GameCatalogue.h"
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

int Row(const char* caption) {
    return FindGame(caption).value_or(-1);
}

// Every game of the catalogue on its own port but Counter Strike, then Counter Strike on `port`:
// what "--game all --game 'Counter Strike=PORT'" chooses.
std::vector<std::pair<int, QString>> AllButCounterStrikeThenOn(const QString& port) {
    std::vector<std::pair<int, QString>> games;
    for (std::size_t g = 1; g < GameCatalogue().size(); ++g) {
        games.push_back({static_cast<int>(g), GameCatalogue()[g].initialPort});
    }
    games.push_back({0, port});
    return games;
}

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
    ::testing::Values(
        GoodCase{"DefaultsWithTheTablePort",
                 {"--game", "Counter Strike"},
                 {{0, "27015"}},
                 std::nullopt,
                 std::nullopt,
                 5,
                 OutputFormat::Table},
        GoodCase{"EveryOptionBothSpellings",
                 {"--game", "half-life 2", "--game=Battlefield 1942=14568", "--from", "10.0.0.1",
                  "--to=10.0.3.20", "--timeout", "9", "--format", "JSON"},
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
        // Short names in any case, with a port or without.
        GoodCase{"ShortNames",
                 {"--game", "tf2", "--game", "COD4=28961", "--game", "ut99"},
                 {{Row("Team Fortress 2"), "27015"},
                  {Row("Call of Duty 4"), "28961"},
                  {Row("Unreal Tournament"), "7777"}},
                 std::nullopt,
                 std::nullopt,
                 5,
                 OutputFormat::Table},
        // A game named after "all" takes the port given with its name.
        GoodCase{"AllThenOneOnAPortOfItsOwn",
                 {"--game", "all", "--game", "Counter Strike=27016"},
                 AllButCounterStrikeThenOn("27016"),
                 std::nullopt,
                 std::nullopt,
                 5,
                 OutputFormat::Table},
        // A LAN search without a game looks for every game.
        GoodCase{
            "LanWithoutAGame", {"--lan"}, {}, std::nullopt, std::nullopt, 5, OutputFormat::Table},
        GoodCase{"SuperscriptCaption",
                 {"--game", "Half-Life \u00B2", "--from", "0.0.0.0", "--to", "1.0.0.0"},
                 {{3, "27015"}},
                 std::array<int, 4>{0, 0, 0, 0},
                 std::array<int, 4>{1, 0, 0, 0},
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
        BadCase{"SweepWithoutAGame", {"--find-by-query", "127.0.0.0/24"}, "--game"},
        BadCase{"AllTwice", {"--game", "all", "--game", "ALL"}, "--game"},
        BadCase{"ShortNameTwice", {"--game", "tf2", "--game", "Team Fortress 2"}, "--game"},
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
        BadCase{"LanWithASweep", {"--game", "Half-Life", "--lan", "--find-by-query"}, "--lan"},
        BadCase{
            "WatchWithoutASearch", {"--game", "Half-Life", "--query", "--watch", "5"}, "--watch"},
        BadCase{"WatchTooShort", {"--game", "Half-Life", "--lan", "--watch", "0.05"}, "--watch"},
        BadCase{"WatchLongerThanADay",
                {"--game", "Half-Life", "--lan", "--watch", "86400.001"},
                "--watch"},
        BadCase{
            "RoundsWithoutWatch", {"--game", "Half-Life", "--lan", "--rounds", "3"}, "--rounds"},
        BadCase{"RoundsZero",
                {"--game", "Half-Life", "--lan", "--watch", "1", "--rounds", "0"},
                "--rounds"},
        BadCase{"MetricsWithoutWatch",
                {"--game", "Half-Life", "--lan", "--metrics-file", "/tmp/x.prom"},
                "--metrics-file"},
        BadCase{"WatchAsJsonArray",
                {"--game", "Half-Life", "--lan", "--watch", "1", "--format", "json"},
                "--format"},
        // Past "--" every word is a target, "--help" too.
        BadCase{"HelpAfterTheOptionsEnd", {"--game", "Half-Life", "--", "--help"}, "--help"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(WatchOptions, PeriodRoundsAndMetricsFile) {
    const ParsedScanOptions plain = ParseScanOptions({"--game", "Half-Life", "--lan"});
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.options.watchMilliseconds, 0) << "one search, as before";
    const ParsedScanOptions set =
        ParseScanOptions({"--game", "Half-Life", "--find-by-query", "--watch", "2.5", "--rounds",
                          "600", "--metrics-file", "/run/q.prom", "--format", "JSONL"});
    ASSERT_TRUE(set.ok()) << set.error.toStdString();
    EXPECT_EQ(set.options.watchMilliseconds, 2500);
    EXPECT_EQ(set.options.rounds, 600);
    EXPECT_EQ(set.options.metricsFile, "/run/q.prom");
    EXPECT_EQ(set.options.format, OutputFormat::Jsonl);
}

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
    const QueryPortChoices expected{
        {0, PortRange{27015, 27020}}, {1, PortRange{23005, 23005}}, {3, PortRange{27020, 27020}}};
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
        // Before or after the options alike; the whole IPv4 space needs its confirmation.
        for (const QStringList& arguments :
             {QStringList{c.target, "--game", "Half-Life", "--allow-large-range"},
              QStringList{"--allow-large-range", "--game", "Half-Life", c.target}}) {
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

// What a careless or hostile user may type. Each is refused at once with status 2 and one line
// that shows what was typed with its control and invisible characters escaped, at most 80 of its
// characters and only once, and that says what is wrong in the same words wherever the mistake
// was made. None of these starts a scan.
TEST(HostileArguments, RefusedInOneSafeLine) {
    const std::string ellipsis = "\u2026";
    const struct {
        QStringList arguments;
        std::string message;
    } cases[] = {
        // Escape sequences and line breaks.
        {{"x\x1b[31mRED\x1b[0m\nsecond"},
         "'x\\x1b[31mRED\\x1b[0m\\nsecond': not a target: a target has four octets, each N or "
         "N-M from 0 to 255"},
        {{"--game=Quake\x1b]0;title\x07"},
         "--game: 'Quake\\x1b]0;title\\x07' is not a game this command knows; --list-games "
         "lists them"},
        {{"--\x1b[2J"}, "--\\x1b[2J: unknown option"},
        {{"--query", "--query-port", "Battlefield 1942=\r\t"},
         "--query-port: port '\\r\\t' is not a whole number from 1 to 65535, nor two joined "
         "by '-'"},
        // Characters that turn a line around, break it, or cannot be seen.
        {{QStringLiteral("\u202Eevil\u2028\uFEFF\u00AD")},
         "'\\u202eevil\\u2028\\ufeff\\u00ad': not a target: a target has four octets, each N or "
         "N-M from 0 to 255"},
        {{QString::fromUcs4(U"1.2.3.4\U000E0001")},
         "'1.2.3.4\\U000e0001': not a target: octet 4 is not N or N-M from 0 to 255"},
        {{QString(QChar(0xD800)) + "x"},
         "'\\ud800x': not a target: a target has four octets, each N or N-M from 0 to 255"},
        // Long arguments are cut, and shown once.
        {{"--from", QString(100000, '1'), "--to", "10.0.0.1"},
         "--from: '" + std::string(79, '1') + ellipsis +
             "' is not an IPv4 address A.B.C.D with octets 0 to 255"},
        {{"10.0.0." + QString(100000, '9')},
         "'10.0.0." + std::string(72, '9') + ellipsis +
             "': not a target: octet 4 is not N or N-M from 0 to 255"},
        // One bound alone, and bounds that run backwards.
        {{"--from", "0.0.0.0"}, "--from: needs --to as well (or give the range as a target)"},
        {{"--to", "10.0.0.5"}, "--to: needs --from as well (or give the range as a target)"},
        {{"--from", "10.0.0.9", "--to", "10.0.0.1"},
         "--from 10.0.0.9 --to 10.0.0.1: octet 4 runs backwards (9 to 1)"},
        {{"10.0.0.9-1"}, "'10.0.0.9-1': not a target: octet 4 runs backwards (9 to 1)"},
        {{"--from", "10.5.0.0", "--to", "10.3.0.9"},
         "--from 10.5.0.0 --to 10.3.0.9: octet 2 runs backwards (5 to 3)"},
        // A mistyped prefix, and ranges larger than a /8.
        {{"10.0.0.0/0"},
         "'10.0.0.0/0' holds 4,294,967,296 addresses, more than a /8 (16,777,216); add "
         "--allow-large-range if that is meant"},
        {{"--find-by-query", "0.0.0.0/0"},
         "'0.0.0.0/0' holds 4,294,967,296 addresses, more than a /8 (16,777,216); add "
         "--allow-large-range if that is meant"},
        {{"0-255.0-255.0-255.0-255"},
         "'0-255.0-255.0-255.0-255' holds 4,294,967,296 addresses, more than a /8 (16,777,216); "
         "add --allow-large-range if that is meant"},
        {{"10.0.0.0/7"},
         "'10.0.0.0/7' holds 33,554,432 addresses, more than a /8 (16,777,216); add "
         "--allow-large-range if that is meant"},
        // Nothing there can hold a server, confirmed or not.
        {{"224.0.0.0/4", "--find-by-query", "--allow-large-range"},
         "'224.0.0.0/4': only 0.x.x.x, multicast or reserved addresses, which are never probed"},
        {{"0.0.0.0/8"},
         "'0.0.0.0/8': only 0.x.x.x, multicast or reserved addresses, which are never probed"},
        {{"--from", "240.0.0.0", "--to", "255.255.255.255"},
         "--from 240.0.0.0 --to 255.255.255.255: only 0.x.x.x, multicast or reserved addresses, "
         "which are never probed"},
    };
    for (const auto& c : cases) {
        const test::CommandResult result =
            test::RunCommand(QStringList{"--game", "Half-Life"} + c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_TRUE(result.out.empty()) << c.message;
        EXPECT_EQ(result.err, "quorvalinth-scan: " + c.message + "\n");
    }
}

// The cap counts every address of the range, so that the figure is the one the user works out
// from the prefix: a whole /8 passes, and anything larger passes only when confirmed.
TEST(HostileArguments, LargeRangesPassOnlyConfirmed) {
    const struct {
        QStringList arguments;
        bool ok;
    } cases[] = {
        {{"10.0.0.0/8"}, true},
        {{"10.0.0-255.0-255"}, true},
        {{"10.0.0.0/7"}, false},
        {{"10.0.0.0/7", "--allow-large-range"}, true},
        {{"0.0.0.0/0", "--allow-large-range"}, true},
        {{"--from", "0.0.0.0", "--to", "255.255.255.255", "--allow-large-range"}, true},
        // The part that cannot hold a server counts as well.
        {{"0-1.0-255.0-255.0-255"}, false},
        {{"223-224.0.0.0"}, true},
    };
    for (const auto& c : cases) {
        const ParsedScanOptions parsed =
            ParseScanOptions(QStringList{"--game", "Half-Life"} + c.arguments);
        EXPECT_EQ(parsed.ok(), c.ok)
            << c.arguments.join(' ').toStdString() << ": " << parsed.error.toStdString();
    }
}

TEST(Help, ListsTheWindowsGamesAndFitsATerminal) {
    const test::CommandResult result = test::RunCommand({"--help"});
    ASSERT_EQ(result.status, 0) << result.err;
    const QString help = QString::fromStdString(result.out);
    // Line breaks may fall anywhere between words.
    const QString words = help.simplified();
    // The window's four by name and port; the others would make the help a list of games, which
    // --list-games is.
    // The window's four by the names a user types, with their ports.
    for (const char* named :
         {"\"Counter Strike\" (27015)", "\"Battlefield 1942\" (14567)", "\"Half-Life\" (6003)",
          "\"Half-Life 2\" (27015)", "Battlefield 1942 answers on 23000",
          "any other game --list-games lists"}) {
        EXPECT_TRUE(words.contains(named)) << named;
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

struct AskedCase {
    const char* name;
    QStringList arguments;
    bool help;  // the help is shown; otherwise the version
};

void PrintTo(const AskedCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpOrVersionWins : public ::testing::TestWithParam<AskedCase> {};

// Whoever asks for the help or the version gets it, whatever else is on the line and wherever:
// a line that would be refused is the likeliest reason to ask.
TEST_P(HelpOrVersionWins, OverEveryOtherFaultOfTheLine) {
    const AskedCase& c = GetParam();
    const test::CommandResult result = test::RunCommand(c.arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.help ? UsageText().toStdString()
                                 : std::string("quorvalinth-scan " QV_VERSION "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HelpOrVersionWins,
    ::testing::Values(
        AskedCase{"HelpAlone", {"--help"}, true}, AskedCase{"ShortHelp", {"-h"}, true},
        AskedCase{"HelpWithoutAGame", {"--help", "--players"}, true},
        AskedCase{"HelpWithAQuerySettingAlone", {"--help", "--rate", "5"}, true},
        AskedCase{"HelpWithAnUnknownGame", {"--help", "--game", "nosuch"}, true},
        AskedCase{"HelpAfterABadValue", {"--game", "Half-Life", "--timeout", "0", "-h"}, true},
        AskedCase{"HelpWithAnUnknownOption", {"--verbose", "--help"}, true},
        AskedCase{"HelpTakenForAValue", {"--game", "Half-Life", "--rate", "--help"}, true},
        AskedCase{
            "HelpWithHalfARange", {"--game", "Half-Life", "--from", "10.0.0.1", "--help"}, true},
        AskedCase{"HelpWithTwoTargets", {"10.0.0.1", "10.0.0.2", "--help"}, true},
        AskedCase{"HelpBundled", {"-hx"}, true},
        AskedCase{"HelpBeforeTheVersion", {"--version", "--help"}, true},
        AskedCase{"VersionWithoutAGame", {"--version", "--players"}, false},
        AskedCase{"VersionWithAnUnknownGame", {"--game", "Quake", "--version"}, false},
        AskedCase{"VersionWithAValueMissing", {"--version", "--timeout"}, false},
        AskedCase{
            "VersionWithAHugeRange", {"--game", "Half-Life", "0.0.0.0/0", "--version"}, false}),
    [](const ::testing::TestParamInfo<AskedCase>& info) { return std::string(info.param.name); });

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
