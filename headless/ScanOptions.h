#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

enum class OutputFormat { Table, Csv, Json };

// One ticked game row: its index in the game table and the text of its port box.
struct GameChoice {
    int row = 0;
    QString port;
};

// A game's status query port set on the command line, instead of the one its servers use unless
// told otherwise.
struct QueryPortChoice {
    int row = 0;
    std::uint16_t port = 0;
};

// What the command line of quorvalinth-scan asks for. Octet bounds that are not given keep what
// the window would show: the range suggested from the local address, hosts 1 to 20.
struct ScanOptions {
    std::optional<std::array<int, 4>> from;
    std::optional<std::array<int, 4>> to;
    std::vector<GameChoice> games;
    std::int32_t timeoutSeconds = 5;
    // Status queries over UDP: after the scan (query), or instead of it (findByQuery).
    bool query = false;
    bool findByQuery = false;
    std::int32_t packetsPerSecond = 150;
    std::int32_t queryTimeoutMilliseconds = 1000;
    std::int32_t retries = 1;
    std::vector<QueryPortChoice> queryPorts;
    OutputFormat format = OutputFormat::Table;
    bool help = false;
    bool version = false;
};

// The outcome of parsing: the options, or a one-line message that names the option at fault.
struct ParsedScanOptions {
    ScanOptions options;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Parses the arguments after the program name. Accepts "--option value" and "--option=value".
ParsedScanOptions ParseScanOptions(const QStringList& arguments);

// Four dotted decimal octets, each 0 to 255. Never a name lookup.
std::optional<std::array<int, 4>> ParseDottedQuad(const QString& text);

QString UsageText();

}  // namespace qv
