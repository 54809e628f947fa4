#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "query/AskedGames.h"
#include "query/QueryPace.h"
#include "scanner/Scanner.h"

namespace qv {

// Jsonl: one JSON object per line, a row or an event of --watch.
enum class OutputFormat { Table, Csv, Json, Jsonl };

// One ticked game row: its index in the game table and the text of its port box, and whether
// it came with "all" rather than by its own name (a game named after "all" takes its place).
struct GameChoice {
    int row = 0;
    QString port;
    bool fromAll = false;
};

// Ranges of more addresses than a /8 holds are scanned only when the user confirms them
// (--allow-large-range): such a range is far more often a mistyped prefix than a network of game
// servers.
inline constexpr std::int64_t LargeRangeAddresses = std::int64_t{1} << 24;

// What the command line of quorvalinth-scan asks for. Octet bounds that are not given keep what
// the window would show: the range suggested from the local address, hosts 1 to 20. The values
// here are also the defaults the help shows; they come from the scanner and the query run.
struct ScanOptions {
    // Given by --from and --to, or both at once by a target such as 10.0.16.0/20; never one
    // without the other.
    std::optional<std::array<int, 4>> from;
    std::optional<std::array<int, 4>> to;
    // The user confirmed a range of more than LargeRangeAddresses addresses.
    bool largeRange = false;
    // None for --lan (or --list-games) without --game: every game is then asked.
    std::vector<GameChoice> games;
    std::int32_t timeoutSeconds = Scanner::DefaultProbeTimeoutSeconds;
    // Status queries over UDP: after the scan (query), or instead of it (findByQuery).
    bool query = false;
    bool findByQuery = false;
    // The games' own LAN search: broadcasts alone, no sweep and no scan.
    bool lan = false;
    // After the queries, ask every server that answered who is playing on it.
    bool players = false;
    // Query packets a second at most; 0 leaves the pace to the way to each place: up to the
    // default ceiling, and on the link within the neighbour table's free share.
    std::int32_t packetsPerSecond = 0;
    std::int32_t queryTimeoutMilliseconds = QuerySettings{}.timeoutMilliseconds;
    std::int32_t retries = QuerySettings{}.retries;
    // Repeats the search of --lan or --find-by-query every so many milliseconds (0: once), for
    // `rounds` rounds (0: until SIGINT or SIGTERM), writing what changed as events and the servers
    // known to `metricsFile` after every round, when one is given.
    std::int32_t watchMilliseconds = 0;
    std::int64_t rounds = 0;
    QString metricsFile{};
    // A query port chosen on the command line, by game index; empty for a game left alone.
    QueryPortChoices queryPorts{};
    OutputFormat format = OutputFormat::Table;
    bool help = false;
    bool version = false;
    // Print the games the command knows, and nothing else.
    bool listGames = false;
};

// The outcome of parsing: the options, or a one-line message that names the option at fault.
struct ParsedScanOptions {
    ScanOptions options;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Parses the arguments after the program name. Accepts "--option value" and "--option=value",
// and one target (192.168.0-10.1-20, 10.0.16.0/20 or 10.0.0.7) in place of --from and --to.
// Needs no application object, and takes any text without harm. --help, --version or
// --list-games anywhere before "--" wins over any fault of the rest of the line: the options then
// hold only those.
ParsedScanOptions ParseScanOptions(const QStringList& arguments);

// Four dotted decimal octets, each 0 to 255. Never a name lookup.
std::optional<std::array<int, 4>> ParseDottedQuad(const QString& text);

// The text of --help, written from the same option list the parser reads.
QString UsageText();

}  // namespace qv
