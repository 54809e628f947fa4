#include "headless/ScanOptions.h"

#include <limits>

#include "scanner/DecimalText.h"
#include "scanner/GameTable.h"
#include "scanner/IPv4Text.h"

namespace qv {
namespace {

// Longest time-out accepted: a day. Far beyond any LAN's answer time, and its milliseconds fit
// the 32-bit tick arithmetic of the sweep.
constexpr std::int32_t MaxTimeoutSeconds = 86400;

QString Quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Plain decimal digits only: no sign, no blanks, no hexadecimal. Leading zeros are allowed.
std::optional<std::int64_t> WholeNumber(const QString& text, int maxDigits) {
    return ParseDecimal(text, 0, std::numeric_limits<std::int64_t>::max(),
                        {.maxDigits = maxDigits});
}

// Folds a caption or a typed name for comparison: case-insensitive, with the superscript two of
// "Half-Life ²" typed as a plain 2.
QString FoldGameName(const QString& name) {
    QString folded = name.simplified().toCaseFolded();
    folded.replace(QChar(0x00B2), QLatin1Char('2'));
    return folded;
}

}  // namespace

std::optional<int> FindGameRow(const QString& name) {
    const QString wanted = FoldGameName(name);
    for (std::size_t i = 0; i < GameTable().size(); ++i) {
        if (FoldGameName(GameTable()[i].caption) == wanted) return static_cast<int>(i);
    }
    return std::nullopt;
}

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
        const bool takesValue = name == QLatin1String("--from") || name == QLatin1String("--to") ||
                                name == QLatin1String("--game") ||
                                name == QLatin1String("--timeout") ||
                                name == QLatin1String("--format");
        if (!takesValue) {
            return fail(name.startsWith(QLatin1Char('-'))
                            ? name + QStringLiteral(": unknown option")
                            : Quoted(name) + QStringLiteral(": unexpected argument"));
        }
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
            const auto row = FindGameRow(gameName);
            if (!row) {
                return fail(QStringLiteral("--game: ") + Quoted(gameName) +
                            QStringLiteral(" is not a game of the table (Counter Strike, "
                                           "Battlefield 1942, Half-Life, Half-Life 2)"));
            }
            for (const GameChoice& g : o.games) {
                if (g.row == *row) {
                    return fail(QStringLiteral("--game: ") +
                                GameTable()[static_cast<std::size_t>(*row)].caption +
                                QStringLiteral(" given twice"));
                }
            }
            QString port = GameTable()[static_cast<std::size_t>(*row)].initialPort;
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
    return parsed;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: quorvalinth-scan --game NAME[=PORT] [--game ...] [options]\n"
        "\n"
        "Finds game servers on a LAN: every address of the range gets one TCP connection attempt\n"
        "per game; an accepted attempt is a found server and is closed at once. Nothing is sent.\n"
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
        "Exit status: 0 when the scan ran, 2 for a bad option or value.\n");
}

}  // namespace qv
