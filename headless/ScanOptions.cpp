#include "headless/ScanOptions.h"

#include <limits>

#include "scanner/DecimalText.h"
#include "scanner/GameCatalogue.h"
#include "scanner/IPv4Text.h"

namespace qv {
namespace {

// Longest time-out accepted: a day. Far beyond any LAN's answer time, and its milliseconds fit
// the 32-bit tick arithmetic of the sweep.
constexpr std::int32_t MaxTimeoutSeconds = 86400;

// Query packets per second: from one (a packet a second) to a million, far above any network's
// answer rate.
constexpr std::int32_t MaxPacketsPerSecond = 1000000;
// Query time-out bounds in milliseconds: a hundredth of a second to a minute.
constexpr std::int32_t MinQueryTimeout = 10;
constexpr std::int32_t MaxQueryTimeout = 60000;

QString Quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Plain decimal digits only: no sign, no blanks, no hexadecimal. Leading zeros are allowed.
std::optional<std::int64_t> WholeNumber(const QString& text, int maxDigits) {
    return ParseDecimal(text, 0, std::numeric_limits<std::int64_t>::max(),
                        {.maxDigits = maxDigits});
}

// Seconds with up to three decimals ("1", "0.25", "2.5") as whole milliseconds.
std::optional<std::int64_t> Milliseconds(const QString& text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (dot >= 0 && (fraction.isEmpty() || fraction.size() > 3)) return std::nullopt;
    const auto seconds = WholeNumber(whole, 6);
    if (!seconds) return std::nullopt;
    std::int64_t milliseconds = *seconds * 1000;
    if (!fraction.isEmpty()) {
        const auto part = WholeNumber(fraction.leftJustified(3, QLatin1Char('0')), 3);
        if (!part) return std::nullopt;
        milliseconds += *part;
    }
    return milliseconds;
}

// A game of the table by name, then "=" and the rest; the message names the option.
std::optional<int> GameOfChoice(const QString& option, const QString& name, QString* error) {
    const auto row = FindGame(name);
    if (!row) {
        *error = option + QStringLiteral(": ") + Quoted(name) +
                 QStringLiteral(
                     " is not a game of the table (Counter Strike, Battlefield 1942, "
                     "Half-Life, Half-Life 2)");
    }
    return row;
}

}  // namespace

std::optional<std::array<int, 4>> ParseDottedQuad(const QString& text) {
    std::uint32_t address = 0;
    if (!ParseIPv4(text, &address)) return std::nullopt;
    return std::array<int, 4>{
        static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
        static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF)};
}

ParsedScanOptions ParseScanOptions(const QStringList& arguments) {
    ParsedScanOptions parsed;
    ScanOptions& o = parsed.options;
    auto fail = [&parsed](const QString& message) {
        parsed.error = message;
        return parsed;
    };

    QString querySetting;  // the first option that tunes the status queries
    for (qsizetype a = 0; a < arguments.size(); ++a) {
        QString name = arguments[a];
        std::optional<QString> inlineValue;
        if (name.startsWith(QLatin1String("--")) && name.contains(QLatin1Char('='))) {
            inlineValue = name.section(QLatin1Char('='), 1);
            name = name.section(QLatin1Char('='), 0, 0);
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            o.help = true;
            continue;
        }
        if (name == QLatin1String("--version")) {
            o.version = true;
            continue;
        }
        if (name == QLatin1String("--query") || name == QLatin1String("--find-by-query")) {
            (name == QLatin1String("--query") ? o.query : o.findByQuery) = true;
            continue;
        }
        const bool takesValue =
            name == QLatin1String("--from") || name == QLatin1String("--to") ||
            name == QLatin1String("--game") || name == QLatin1String("--timeout") ||
            name == QLatin1String("--format") || name == QLatin1String("--rate") ||
            name == QLatin1String("--query-timeout") || name == QLatin1String("--retries") ||
            name == QLatin1String("--query-port");
        if (!takesValue) {
            return fail(name.startsWith(QLatin1Char('-'))
                            ? name + QStringLiteral(": unknown option")
                            : Quoted(name) + QStringLiteral(": unexpected argument"));
        }
        const bool isQuerySetting =
            name == QLatin1String("--rate") || name == QLatin1String("--query-timeout") ||
            name == QLatin1String("--retries") || name == QLatin1String("--query-port");
        if (isQuerySetting && querySetting.isEmpty()) querySetting = name;
        QString value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (a + 1 < arguments.size()) {
            value = arguments[++a];
        } else {
            return fail(name + QStringLiteral(": missing value"));
        }

        if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
            const auto quad = ParseDottedQuad(value);
            if (!quad) {
                return fail(name + QStringLiteral(": ") + Quoted(value) +
                            QStringLiteral(" is not an IPv4 address A.B.C.D with octets 0 to 255"));
            }
            (name == QLatin1String("--from") ? o.from : o.to) = *quad;
        } else if (name == QLatin1String("--game")) {
            // Captions hold no "=", so the last one separates the name from the port.
            const qsizetype eq = value.lastIndexOf(QLatin1Char('='));
            const QString gameName = eq < 0 ? value : value.left(eq);
            const auto row = FindGame(gameName);
            if (!row) {
                return fail(QStringLiteral("--game: ") + Quoted(gameName) +
                            QStringLiteral(" is not a game of the table (Counter Strike, "
                                           "Battlefield 1942, Half-Life, Half-Life 2)"));
            }
            for (const GameChoice& g : o.games) {
                if (g.row == *row) {
                    return fail(QStringLiteral("--game: ") +
                                GameCatalogue()[static_cast<std::size_t>(*row)].caption +
                                QStringLiteral(" given twice"));
                }
            }
            QString port = GameCatalogue()[static_cast<std::size_t>(*row)].initialPort;
            if (eq >= 0) {
                port = value.mid(eq + 1);
                const auto number = WholeNumber(port, 9);
                if (!number || *number < 1 || *number > 65535) {
                    return fail(QStringLiteral("--game: port ") + Quoted(port) +
                                QStringLiteral(" is not a whole number from 1 to 65535"));
                }
                port = QString::number(*number);  // "027015" probes port 27015
            }
            o.games.push_back({*row, port});
        } else if (name == QLatin1String("--timeout")) {
            const auto seconds = WholeNumber(value, 9);
            if (!seconds || *seconds < 1 || *seconds > MaxTimeoutSeconds) {
                return fail(QStringLiteral("--timeout: ") + Quoted(value) +
                            QStringLiteral(" is not a whole number of seconds from 1 to %1")
                                .arg(MaxTimeoutSeconds));
            }
            o.timeoutSeconds = static_cast<std::int32_t>(*seconds);
        } else if (name == QLatin1String("--rate")) {
            const auto rate = WholeNumber(value, 9);
            if (!rate || *rate < 1 || *rate > MaxPacketsPerSecond) {
                return fail(QStringLiteral("--rate: ") + Quoted(value) +
                            QStringLiteral(" is not a whole number of packets per second from 1 "
                                           "to %1")
                                .arg(MaxPacketsPerSecond));
            }
            o.packetsPerSecond = static_cast<std::int32_t>(*rate);
        } else if (name == QLatin1String("--query-timeout")) {
            const auto milliseconds = Milliseconds(value);
            if (!milliseconds || *milliseconds < MinQueryTimeout ||
                *milliseconds > MaxQueryTimeout) {
                return fail(QStringLiteral("--query-timeout: ") + Quoted(value) +
                            QStringLiteral(" is not a number of seconds from 0.01 to 60"));
            }
            o.queryTimeoutMilliseconds = static_cast<std::int32_t>(*milliseconds);
        } else if (name == QLatin1String("--retries")) {
            // One retry at most: a server that missed two asks is not worth a third packet.
            if (value != QLatin1String("0") && value != QLatin1String("1")) {
                return fail(QStringLiteral("--retries: ") + Quoted(value) +
                            QStringLiteral(" is not 0 or 1"));
            }
            o.retries = value.toInt();
        } else if (name == QLatin1String("--query-port")) {
            const qsizetype eq = value.lastIndexOf(QLatin1Char('='));
            if (eq < 0) {
                return fail(QStringLiteral("--query-port: ") + Quoted(value) +
                            QStringLiteral(" is not NAME=PORT"));
            }
            QString error;
            const auto row = GameOfChoice(QStringLiteral("--query-port"), value.left(eq), &error);
            if (!row) return fail(error);
            const auto port = WholeNumber(value.mid(eq + 1), 9);
            if (!port || *port < 1 || *port > 65535) {
                return fail(QStringLiteral("--query-port: port ") + Quoted(value.mid(eq + 1)) +
                            QStringLiteral(" is not a whole number from 1 to 65535"));
            }
            std::erase_if(o.queryPorts, [&row](const QueryPortChoice& q) { return q.row == *row; });
            o.queryPorts.push_back({*row, static_cast<std::uint16_t>(*port)});
        } else {
            const QString f = value.toLower();
            if (f == QLatin1String("table")) {
                o.format = OutputFormat::Table;
            } else if (f == QLatin1String("csv")) {
                o.format = OutputFormat::Csv;
            } else if (f == QLatin1String("json")) {
                o.format = OutputFormat::Json;
            } else {
                return fail(QStringLiteral("--format: ") + Quoted(value) +
                            QStringLiteral(" is not one of table, csv, json"));
            }
        }
    }
    if (!o.help && !o.version && o.games.empty()) {
        return fail(QStringLiteral("--game: at least one game is required"));
    }
    // Settings of the status queries without a query to apply them to are a mistake worth naming.
    if (!o.query && !o.findByQuery && !querySetting.isEmpty()) {
        return fail(querySetting + QStringLiteral(": needs --query or --find-by-query"));
    }
    return parsed;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: quorvalinth-scan --game NAME[=PORT] [--game ...] [options]\n"
        "\n"
        "Finds game servers on a LAN: every address of the range gets one TCP connection attempt\n"
        "per game; an accepted attempt is a found server and is closed at once. Nothing is sent\n"
        "unless a status query is asked for.\n"
        "\n"
        "Options:\n"
        "  --from A.B.C.D     lowest value of each octet (default: around the local address)\n"
        "  --to A.B.C.D       highest value of each octet (default: around the local address)\n"
        "                     every octet runs from its --from value to its --to value\n"
        "  --game NAME[=PORT] a game to look for, with its usual port unless one is given;\n"
        "                     repeatable: \"Counter Strike\" (27015), \"Battlefield 1942\" "
        "(14567),\n"
        "                     \"Half-Life\" (6003), \"Half-Life 2\" (27015)\n"
        "  --timeout SECONDS  how long an attempt may wait for an answer (default 5)\n"
        "  --format FORMAT    table, csv or json (default table)\n"
        "  --help             this text\n"
        "  --version          the version number\n"
        "\n"
        "Status queries (UDP; without these options nothing is ever sent to a server):\n"
        "  --query            after the scan, ask every server found with its game's status\n"
        "                     query; the answer fills Name and Players (\"players/max\"), and\n"
        "                     JSON gains name, map, players, max_players, bots and query\n"
        "  --find-by-query    find servers by sweeping the range with the status queries\n"
        "                     instead of TCP connections: finds servers that speak only UDP\n"
        "  --rate PACKETS     query packets sent per second at most (default 150)\n"
        "  --query-timeout S  seconds each ask waits for its reply, decimals allowed (default 1)\n"
        "  --retries N        asks again once after a time-out (1, the default) or never (0)\n"
        "  --query-port NAME=PORT\n"
        "                     the port a game's servers answer the query on; repeatable.\n"
        "                     Battlefield 1942 answers on 23000 unless its server was started\n"
        "                     with another; the other games answer on their game port\n"
        "\n"
        "Exit status: 0 when the scan ran, 2 for a bad option or value.\n");
}

}  // namespace qv
