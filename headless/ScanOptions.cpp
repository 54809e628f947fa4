#include "headless/ScanOptions.h"

#include <QCommandLineParser>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <limits>
#include <span>

#include "headless/Quoted.h"
#include "query/GameCatalogue.h"
#include "query/QueryPace.h"
#include "scanner/DecimalText.h"
#include "scanner/GameTable.h"
#include "scanner/IPv4Text.h"
#include "scanner/RangeNotation.h"

namespace qv {
namespace {

using Quad = std::array<int, 4>;

// Query packets per second: from one (a packet a second) to a million, far above any network's
// answer rate.
constexpr std::int32_t MaxPacketsPerSecond = 1000000;
// The most ports a game is asked on: the games' own LAN lists ask six, and every port more is
// another packet to every address of a sweep.
constexpr int MostQueryPorts = 64;
// Query time-out bounds in milliseconds: a hundredth of a second to a minute.
constexpr std::int32_t MinQueryTimeout = 10;
constexpr std::int32_t MaxQueryTimeout = 60000;
// The period of --watch in milliseconds: a tenth of a second (a round on a LAN of answering servers
// takes a few milliseconds) to a day.
constexpr std::int32_t MinWatchPeriod = 100;
constexpr std::int32_t MaxWatchPeriod = 86400000;
constexpr std::int64_t MaxRounds = 1000000000;

// Widths of the help: lines stay inside an 80-column terminal, descriptions start in one column.
constexpr qsizetype HelpWidth = 79;
constexpr qsizetype DescriptionColumn = 22;

struct FormatName {
    OutputFormat format;
    QLatin1String name;
};

constexpr std::array<FormatName, 4> FormatNames{{
    {OutputFormat::Table, QLatin1String("table")},
    {OutputFormat::Csv, QLatin1String("csv")},
    {OutputFormat::Json, QLatin1String("json")},
    {OutputFormat::Jsonl, QLatin1String("jsonl")},
}};

// Plain decimal digits only: no sign, no blanks, no hexadecimal. Leading zeros are allowed, up to
// `maxDigits` digits in all.
std::optional<std::int64_t> WholeNumber(const QString& text, std::int64_t min, std::int64_t max,
                                        int maxDigits = 9) {
    return ParseDecimal(text, min, max, {.maxDigits = maxDigits});
}

std::optional<std::int64_t> PortNumber(const QString& text) {
    return WholeNumber(text, 1, 65535);
}

// Seconds with up to three decimals ("1", "0.25", "2.5") as whole milliseconds.
std::optional<std::int64_t> Milliseconds(const QString& text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (dot >= 0 && (fraction.isEmpty() || fraction.size() > 3)) return std::nullopt;
    const auto seconds = WholeNumber(whole, 0, std::numeric_limits<std::int32_t>::max(), 6);
    if (!seconds) return std::nullopt;
    std::int64_t milliseconds = *seconds * 1000;
    if (!fraction.isEmpty()) {
        const auto part = WholeNumber(fraction.leftJustified(3, QLatin1Char('0')), 0, 999, 3);
        if (!part) return std::nullopt;
        milliseconds += *part;
    }
    return milliseconds;
}

// Milliseconds as the seconds a user would type: "1", "0.25".
QString SecondsText(std::int32_t milliseconds) {
    QString text = QString::number(milliseconds / 1000);
    if (milliseconds % 1000 != 0) {
        QString fraction = QString::number(milliseconds % 1000).rightJustified(3, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    return text;
}

QString DottedQuad(const Quad& octets) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(octets[0])
        .arg(octets[1])
        .arg(octets[2])
        .arg(octets[3]);
}

// A count with its thousands grouped, as large counts are easiest to read: "16,777,216".
QString Thousands(std::int64_t count) {
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(count));
}

QString FormatNameOf(OutputFormat format) {
    for (const FormatName& f : FormatNames) {
        if (f.format == format) return f.name;
    }
    return QString();
}

// The name the command shows for a game: its caption when it can be typed as it is on any
// keyboard, else its first command name ("Half-Life 2" for "Half-Life ²").
QString CommandName(const GameFacts& game) {
    const bool typeable = std::all_of(game.caption.begin(), game.caption.end(),
                                      [](QChar c) { return c.unicode() < 0x7F; });
    return typeable ? game.caption : game.commandNames.value(0, game.caption);
}

// The window's games, which the help names; --list-games lists the others.
std::span<const GameFacts> WindowGames() {
    return GameCatalogue().first(GameTableRows);
}

// The word --game takes for every game of the catalogue at once.
constexpr QLatin1String AllGames("all");

// A game of the catalogue by name; the message says where the names are.
std::optional<int> GameNamed(const QString& name, QString* error) {
    const auto row = FindGame(name);
    if (!row) {
        *error = Quoted(name) +
                 QStringLiteral(" is not a game this command knows; --list-games lists them");
    }
    return row;
}

const GameFacts& Game(int row) {
    return GameCatalogue()[static_cast<std::size_t>(row)];
}

// Where an option belongs in the help.
enum class Section { Scan, StatusQueries, Watch };

// What an option does with its value (the empty text for a switch): fills the options, or says
// what is wrong with the value, after the option's name.
using ApplyOption = std::function<QString(ScanOptions&, const QString& value)>;

// One option of the command: the parser and the help both read it from here.
struct DeclaredOption {
    QString name;       // without the dashes
    QString shortName;  // one letter, or empty
    QString valueName;  // empty for a switch
    QString description;
    // What holds when the option is absent, as the help shows it; empty when nothing needs saying.
    QString defaultValue;
    Section section;
    ApplyOption apply;

    QString Dashed() const { return QStringLiteral("--") + name; }
    bool TakesValue() const { return !valueName.isEmpty(); }
    // A setting of the status queries, which means nothing without a query to apply it to.
    bool TunesQueries() const { return section == Section::StatusQueries && TakesValue(); }
};

// One declaration; `valueName` is null for a switch.
DeclaredOption Option(const char* name, const char* valueName, Section section, ApplyOption apply,
                      const QString& description, const QString& defaultValue = {},
                      const QString& shortName = {}) {
    return {QLatin1String(name), shortName,    valueName ? QLatin1String(valueName) : QString(),
            description,         defaultValue, section,
            std::move(apply)};
}

ApplyOption SetSwitch(bool ScanOptions::*field) {
    return [field](ScanOptions& o, const QString&) {
        o.*field = true;
        return QString();
    };
}

ApplyOption SetQuad(std::optional<Quad> ScanOptions::*field) {
    return [field](ScanOptions& o, const QString& value) {
        const auto quad = ParseDottedQuad(value);
        if (!quad) {
            return Quoted(value) +
                   QStringLiteral(" is not an IPv4 address A.B.C.D with octets 0 to 255");
        }
        o.*field = *quad;
        return QString();
    };
}

// Every game not given yet, each on its usual port.
QString ApplyAllGames(ScanOptions& o) {
    for (const GameChoice& g : o.games) {
        if (g.fromAll) return QString(AllGames) + QStringLiteral(" given twice");
    }
    for (std::size_t g = 0; g < GameCatalogue().size(); ++g) {
        const auto row = static_cast<int>(g);
        const bool given = std::any_of(o.games.begin(), o.games.end(),
                                       [row](const GameChoice& c) { return c.row == row; });
        if (!given) o.games.push_back({row, Game(row).initialPort, true});
    }
    return QString();
}

QString ApplyGame(ScanOptions& o, const QString& value) {
    if (value.simplified().compare(AllGames, Qt::CaseInsensitive) == 0) return ApplyAllGames(o);
    // Captions hold no "=", so the last one separates the name from the port.
    const qsizetype eq = value.lastIndexOf(QLatin1Char('='));
    QString error;
    const auto row = GameNamed(eq < 0 ? value : value.left(eq), &error);
    if (!row) return error;
    // A game that came with "all" takes the port given by its own name.
    const auto taken = std::find_if(o.games.begin(), o.games.end(),
                                    [&](const GameChoice& g) { return g.row == *row; });
    if (taken != o.games.end() && !taken->fromAll) {
        return Game(*row).caption + QStringLiteral(" given twice");
    }
    if (taken != o.games.end()) o.games.erase(taken);
    QString port = Game(*row).initialPort;
    if (eq >= 0) {
        const auto number = PortNumber(value.mid(eq + 1));
        if (!number) {
            return QStringLiteral("port ") + Quoted(value.mid(eq + 1)) +
                   QStringLiteral(" is not a whole number from 1 to 65535");
        }
        port = QString::number(*number);  // "00080" probes port 80
    }
    o.games.push_back({*row, port});
    return QString();
}

QString ApplyQueryPort(ScanOptions& o, const QString& value) {
    const qsizetype eq = value.lastIndexOf(QLatin1Char('='));
    if (eq < 0) return Quoted(value) + QStringLiteral(" is not NAME=PORT or NAME=FIRST-LAST");
    QString error;
    const auto row = GameNamed(value.left(eq), &error);
    if (!row) return error;
    const QString ports = value.mid(eq + 1);
    const qsizetype dash = ports.indexOf(QLatin1Char('-'));
    const auto first = PortNumber(dash < 0 ? ports : ports.left(dash));
    const auto last = dash < 0 ? first : PortNumber(ports.mid(dash + 1));
    if (!first || !last) {
        return QStringLiteral("port ") + Quoted(ports) +
               QStringLiteral(" is not a whole number from 1 to 65535, nor two joined by '-'");
    }
    if (*last < *first || *last - *first >= MostQueryPorts) {
        return QStringLiteral("ports ") + Quoted(ports) +
               QStringLiteral(" are not a block of 1 to %1 ports, lowest first")
                   .arg(MostQueryPorts);
    }
    // The last ports given for a game hold.
    o.queryPorts[*row] =
        PortRange{static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(*last)};
    return QString();
}

QString ApplyTimeout(ScanOptions& o, const QString& value) {
    const auto seconds = WholeNumber(value, 1, Scanner::MaxProbeTimeoutSeconds);
    if (!seconds) {
        return Quoted(value) + QStringLiteral(" is not a whole number of seconds from 1 to %1")
                                   .arg(Scanner::MaxProbeTimeoutSeconds);
    }
    o.timeoutSeconds = static_cast<std::int32_t>(*seconds);
    return QString();
}

QString ApplyFormat(ScanOptions& o, const QString& value) {
    QStringList names;
    for (const FormatName& f : FormatNames) {
        if (value.compare(f.name, Qt::CaseInsensitive) == 0) {
            o.format = f.format;
            return QString();
        }
        names << f.name;
    }
    return Quoted(value) + QStringLiteral(" is not one of ") + names.join(QStringLiteral(", "));
}

QString ApplyRate(ScanOptions& o, const QString& value) {
    const auto rate = WholeNumber(value, 1, MaxPacketsPerSecond);
    if (!rate) {
        return Quoted(value) +
               QStringLiteral(" is not a whole number of packets per second from 1 to %1")
                   .arg(MaxPacketsPerSecond);
    }
    o.packetsPerSecond = static_cast<std::int32_t>(*rate);
    return QString();
}

// A time in seconds with up to three decimals, from `least` to `most` milliseconds.
QString ApplySeconds(std::int32_t& milliseconds, const QString& value, std::int32_t least,
                     std::int32_t most) {
    const auto given = Milliseconds(value);
    if (!given || *given < least || *given > most) {
        return Quoted(value) + QStringLiteral(" is not a number of seconds from %1 to %2")
                                   .arg(SecondsText(least), SecondsText(most));
    }
    milliseconds = static_cast<std::int32_t>(*given);
    return QString();
}

QString ApplyQueryTimeout(ScanOptions& o, const QString& value) {
    return ApplySeconds(o.queryTimeoutMilliseconds, value, MinQueryTimeout, MaxQueryTimeout);
}

QString ApplyRetries(ScanOptions& o, const QString& value) {
    // One retry at most: a server that missed two queries is not worth a third packet.
    if (value != QLatin1String("0") && value != QLatin1String("1")) {
        return Quoted(value) + QStringLiteral(" is not 0 or 1");
    }
    o.retries = value.toInt();
    return QString();
}

QString ApplyWatch(ScanOptions& o, const QString& value) {
    return ApplySeconds(o.watchMilliseconds, value, MinWatchPeriod, MaxWatchPeriod);
}

QString ApplyRounds(ScanOptions& o, const QString& value) {
    const auto rounds = WholeNumber(value, 1, MaxRounds, 10);
    if (!rounds) {
        return Quoted(value) +
               QStringLiteral(" is not a whole number from 1 to %1").arg(Thousands(MaxRounds));
    }
    o.rounds = *rounds;
    return QString();
}

QString ApplyMetricsFile(ScanOptions& o, const QString& value) {
    if (value.isEmpty()) return QStringLiteral("the path is empty");
    o.metricsFile = value;
    return QString();
}

QString GameDescription() {
    QStringList games;
    for (const GameFacts& game : WindowGames()) {
        games << QLatin1Char('"') + CommandName(game) + QStringLiteral("\" (") + game.initialPort +
                     QLatin1Char(')');
    }
    return QStringLiteral(
               "a game to look for, with its usual port unless one is given; repeatable: ") +
           games.join(QStringLiteral(", ")) +
           QStringLiteral(
               ", any other game --list-games lists, by its name or a short one (tf2, cod4, "
               "ut99 ...), or all of them (all)");
}

QString QueryPortDescription() {
    QStringList ownPorts;
    for (const GameFacts& game : WindowGames()) {
        if (game.queryPort) {
            ownPorts << QStringLiteral(
                            "%1 answers on %2 unless its server was started with another")
                            .arg(CommandName(game))
                            .arg(*game.queryPort);
        }
    }
    ownPorts << QStringLiteral(
        "the other games of the window's four answer on their game port, and every game as "
        "--list-games shows");
    return QStringLiteral(
               "the port a game's servers answer the query on, or a block of ports "
               "(\"Counter Strike=27015-27020\"); repeatable. ") +
           ownPorts.join(QStringLiteral("; "));
}

const std::vector<DeclaredOption>& DeclaredOptions() {
    static const std::vector<DeclaredOption> options = [] {
        const ScanOptions defaults;
        const QString aroundHere = QStringLiteral("around the local address");
        QStringList formats;
        for (const FormatName& f : FormatNames) formats << f.name;
        const QString last = formats.takeLast();
        return std::vector<DeclaredOption>{
            Option("from", "A.B.C.D", Section::Scan, SetQuad(&ScanOptions::from),
                   QStringLiteral("lowest value of each octet"), aroundHere),
            Option("to", "A.B.C.D", Section::Scan, SetQuad(&ScanOptions::to),
                   QStringLiteral("highest value of each octet; every octet runs from its --from "
                                  "value to its --to value"),
                   aroundHere),
            Option("allow-large-range", nullptr, Section::Scan, SetSwitch(&ScanOptions::largeRange),
                   QStringLiteral("scan a range of more than %1 addresses (larger than a /8); "
                                  "without it such a range is refused, as it is more often a "
                                  "mistyped prefix than a network of game servers")
                       .arg(Thousands(LargeRangeAddresses))),
            Option("game", "NAME[=PORT]", Section::Scan, ApplyGame, GameDescription()),
            Option("timeout", "SECONDS", Section::Scan, ApplyTimeout,
                   QStringLiteral("how long an attempt may wait for an answer"),
                   QString::number(defaults.timeoutSeconds)),
            Option("format", "FORMAT", Section::Scan, ApplyFormat,
                   formats.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last +
                       QStringLiteral(", in any case"),
                   FormatNameOf(defaults.format)),
            Option("help", nullptr, Section::Scan, SetSwitch(&ScanOptions::help),
                   QStringLiteral("this text"), {}, QStringLiteral("h")),
            Option("version", nullptr, Section::Scan, SetSwitch(&ScanOptions::version),
                   QStringLiteral("the version number")),
            Option("list-games", nullptr, Section::Scan, SetSwitch(&ScanOptions::listGames),
                   QStringLiteral("the games this command knows: their names, protocol family, "
                                  "ports, what a LAN search asks, and what in an answer names "
                                  "them")),
            Option("query", nullptr, Section::StatusQueries, SetSwitch(&ScanOptions::query),
                   QStringLiteral("after the scan, ask every server found with its game's status "
                                  "query; the answer fills Name and Players (\"players/max\"), "
                                  "and JSON gains the fields the manual page lists "
                                  "(man quorvalinth-scan)")),
            Option("find-by-query", nullptr, Section::StatusQueries,
                   SetSwitch(&ScanOptions::findByQuery),
                   QStringLiteral("find servers by sending the status queries to every "
                                  "address of the range instead of TCP connections: finds "
                                  "servers that speak only UDP")),
            Option("lan", nullptr, Section::StatusQueries, SetSwitch(&ScanOptions::lan),
                   QStringLiteral("find the servers of the local network as the games' own LAN "
                                  "lists do: one broadcast of each game's query in every "
                                  "subnet of this machine (or those the range reaches), then "
                                  "the answers that come within --query-timeout; nothing is "
                                  "sent address by address, and no TCP scan. Without --game, "
                                  "every game is looked for")),
            Option("players", nullptr, Section::StatusQueries, SetSwitch(&ScanOptions::players),
                   QStringLiteral("then ask every server that answered who is playing on it, "
                                  "listed in JSON only (players_list and players_query: see the "
                                  "manual page)")),
            Option("rate", "PACKETS", Section::StatusQueries, ApplyRate,
                   QStringLiteral("query packets sent per second at most"),
                   QStringLiteral("up to %1 a second, and to addresses on the local link only "
                                  "as fast as the kernel's neighbour table has room for them")
                       .arg(DefaultQueryPacketsPerSecond)),
            Option("query-timeout", "SECONDS", Section::StatusQueries, ApplyQueryTimeout,
                   QStringLiteral("how long each query waits for its reply, decimals allowed"),
                   SecondsText(defaults.queryTimeoutMilliseconds)),
            Option("retries", "N", Section::StatusQueries, ApplyRetries,
                   QStringLiteral("1 sends a query once more after a time-out, 0 never does"),
                   QString::number(defaults.retries)),
            Option("query-port", "NAME=PORT[-LAST]", Section::StatusQueries, ApplyQueryPort,
                   QueryPortDescription()),
            Option("watch", "SECONDS", Section::Watch, ApplyWatch,
                   QStringLiteral("repeat the search of --lan or --find-by-query every SECONDS "
                                  "(decimals allowed) until SIGINT or SIGTERM, and write what "
                                  "changed as events, one line each: up, changed, down (a third "
                                  "round without an answer), back")),
            Option("rounds", "N", Section::Watch, ApplyRounds,
                   QStringLiteral("end --watch after N rounds"), QStringLiteral("until stopped")),
            Option("metrics-file", "PATH", Section::Watch, ApplyMetricsFile,
                   QStringLiteral("with --watch, write the servers known to PATH after every "
                                  "round, in Prometheus' text format (for node_exporter's "
                                  "textfile collector), replacing it whole")),
        };
    }();
    return options;
}

const DeclaredOption* DeclaredOptionNamed(const QString& name) {
    for (const DeclaredOption& option : DeclaredOptions()) {
        if (option.name == name || option.shortName == name) return &option;
    }
    return nullptr;
}

// The argument in which the parser met the unknown option `name`, as typed up to any "=": a long
// option ("--verbose"), or a bundle of one-letter options ("-game" holds the unknown "g").
QString TypedUnknownOption(const QString& name, const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) break;  // the rest is targets
        const QString typed = argument.section(QLatin1Char('='), 0, 0);
        if (typed == QStringLiteral("--") + name) return name.isEmpty() ? argument : typed;
        if (name.size() == 1 && !typed.startsWith(QLatin1String("--")) &&
            typed.startsWith(QLatin1Char('-')) && typed.mid(1).contains(name)) {
            return typed;
        }
    }
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Whether the switch `name` was given: as the parser read it (also "-h" and in a bundle such as
// "-hq"), or as a word of its own that the parser took for the value of the option before it
// ("--rate --help"). No option takes "--help" or "--version" for a value, so such a word is always
// the request. Past "--" every word is a target.
bool Asked(const QCommandLineParser& parser, const QStringList& arguments, const QString& name) {
    if (parser.isSet(name)) return true;
    const QString dashed = QStringLiteral("--") + name;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) break;
        if (argument == dashed) return true;
    }
    return false;
}

// QCommandLineParser's own complaints in the command's form, naming the option at fault. An
// unknown option it lists by name; otherwise it quotes the option whose value is missing or
// unwanted, and the declaration tells which of the two it was.
QString ParserError(const QCommandLineParser& parser, const QStringList& arguments) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        return Shown(TypedUnknownOption(unknown.first(), arguments)) +
               QStringLiteral(": unknown option");
    }
    const QString text = parser.errorText();
    for (const DeclaredOption& option : DeclaredOptions()) {
        for (const QString& typed : {option.Dashed(), QStringLiteral("-") + option.shortName}) {
            // The parser names the option between single quotes.
            if (typed.size() > 1 && text.contains(QLatin1Char('\'') + typed + QLatin1Char('\''))) {
                return typed + (option.TakesValue() ? QStringLiteral(": missing value")
                                                    : QStringLiteral(": takes no value"));
            }
        }
    }
    return Shown(text.simplified());
}

// The positional arguments: one target at most, and not beside --from or --to.
QString ApplyTargets(ScanOptions& o, const QStringList& targets, const QStringList& optionsGiven) {
    if (targets.isEmpty()) return QString();
    if (targets.size() > 1) {
        return Quoted(targets[0]) + QStringLiteral(" and ") + Quoted(targets[1]) +
               QStringLiteral(": one target at most");
    }
    const QString& target = targets.first();
    for (const QString& name : optionsGiven) {
        if (name == QLatin1String("from") || name == QLatin1String("to")) {
            return Quoted(target) + QStringLiteral(": a target and --") + name +
                   QStringLiteral(" both give the range; use one or the other");
        }
    }
    QString why;
    const auto range = ParseRangeNotation(target, &why);
    if (!range) return Quoted(target) + QStringLiteral(": not a target: ") + why;
    o.from = range->first;
    o.to = range->second;
    return QString();
}

// The range the options give, refused with a message when it cannot be what the user meant: one
// bound without the other, an octet that runs backwards, no address a server can have, or more
// addresses than a /8 holds without --allow-large-range. `target` is the target given, if any.
// The size counts every address, as the scan's progress does, so that the figure named is the one
// the user can work out from what was typed.
QString RangeRefusal(const ScanOptions& o, const QString& target) {
    if (o.from.has_value() != o.to.has_value()) {
        return o.from
                   ? QStringLiteral("--from: needs --to as well (or give the range as a target)")
                   : QStringLiteral("--to: needs --from as well (or give the range as a target)");
    }
    if (!o.from) return QString();  // the range around the local address
    const QString range =
        target.isEmpty()
            ? QStringLiteral("--from %1 --to %2").arg(DottedQuad(*o.from), DottedQuad(*o.to))
            : Quoted(target);
    const QString backwards = BackwardsOctet(*o.from, *o.to);
    if (!backwards.isEmpty()) return range + QStringLiteral(": ") + backwards;
    if (ServerAddressCount(*o.from, *o.to) == 0) {
        return range + QStringLiteral(
                           ": only 0.x.x.x, multicast or reserved addresses, which are never "
                           "probed");
    }
    const std::int64_t count = AddressCount(*o.from, *o.to);
    if (count > LargeRangeAddresses && !o.largeRange) {
        return range + QStringLiteral(
                           " holds %1 addresses, more than a /8 (%2); add "
                           "--allow-large-range if that is meant")
                           .arg(Thousands(count), Thousands(LargeRangeAddresses));
    }
    return QString();
}

// Words laid into lines of at most `width` characters; a quoted game name stays on one line.
QStringList WrappedLines(const QString& text, qsizetype width) {
    QStringList words;
    bool inQuote = false;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (inQuote) {
            words.last() += QLatin1Char(' ') + word;
        } else {
            words << word;
        }
        if (word.count(QLatin1Char('"')) % 2 == 1) inQuote = !inQuote;
    }
    QStringList lines;
    for (const QString& word : words) {
        if (!lines.isEmpty() && lines.last().size() + 1 + word.size() <= width) {
            lines.last() += QLatin1Char(' ') + word;
        } else {
            lines << word;
        }
    }
    return lines;
}

QString Paragraph(const QString& text) {
    return WrappedLines(text, HelpWidth).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The options of one section, each as its names and value, then its description and default.
QString OptionLines(Section section) {
    QString out;
    for (const DeclaredOption& option : DeclaredOptions()) {
        if (option.section != section) continue;
        QString left = QStringLiteral("  ");
        if (!option.shortName.isEmpty()) left += QLatin1Char('-') + option.shortName + ", ";
        left += option.Dashed();
        if (option.TakesValue()) left += QLatin1Char(' ') + option.valueName;
        QString description = option.description;
        if (!option.defaultValue.isEmpty()) {
            description += QStringLiteral(" (default: ") + option.defaultValue + QLatin1Char(')');
        }
        if (left.size() + 1 > DescriptionColumn) {
            out += left + QLatin1Char('\n');
            left.clear();
        }
        for (const QString& line : WrappedLines(description, HelpWidth - DescriptionColumn)) {
            out += left.leftJustified(DescriptionColumn) + line + QLatin1Char('\n');
            left.clear();
        }
    }
    return out;
}

// What no single option can refuse: options that do not go together, or one that wants another.
// `given` are the option names in the order given, `querySetting` the first that tunes the status
// queries, `target` the range given as a target.
QString CombinationRefusal(const ScanOptions& o, const QStringList& given,
                           const QString& querySetting, const QString& target) {
    // A LAN search looks for every game unless told which; a scan or a sweep of a range is told.
    if (o.games.empty() && !o.lan) {
        return QStringLiteral("--game: at least one game is required (or all)");
    }
    const QString rangeError = RangeRefusal(o, target);
    if (!rangeError.isEmpty()) return rangeError;
    if (o.lan && (o.query || o.findByQuery)) {
        return QStringLiteral(
            "--lan: a search of its own; use it without --query and "
            "--find-by-query (which broadcasts first as well)");
    }
    if (o.watchMilliseconds > 0 && !o.findByQuery && !o.lan) {
        return QStringLiteral(
            "--watch: repeats a search of status queries; needs --lan or "
            "--find-by-query");
    }
    if (o.watchMilliseconds == 0) {
        for (const QString& name : given) {
            if (name == QLatin1String("rounds") || name == QLatin1String("metrics-file")) {
                return QStringLiteral("--") + name + QStringLiteral(": needs --watch");
            }
        }
    }
    if (o.watchMilliseconds > 0 &&
        (o.format == OutputFormat::Csv || o.format == OutputFormat::Json)) {
        return QStringLiteral("--format: --watch writes its events as lines: table or jsonl");
    }
    if (o.players && !o.query && !o.findByQuery && !o.lan) {
        return QStringLiteral("--players: needs --query, --find-by-query or --lan");
    }
    // Settings of the status queries without a query to apply them to are a mistake worth naming.
    if (!o.query && !o.findByQuery && !o.lan && !querySetting.isEmpty()) {
        return querySetting + QStringLiteral(": needs --query, --find-by-query or --lan");
    }
    return QString();
}

}  // namespace

std::optional<std::array<int, 4>> ParseDottedQuad(const QString& text) {
    std::uint32_t address = 0;
    if (!ParseIPv4(text, &address)) return std::nullopt;
    return OctetsOf(address);
}

ParsedScanOptions ParseScanOptions(const QStringList& arguments) {
    ParsedScanOptions parsed;
    ScanOptions& o = parsed.options;
    auto fail = [&parsed](const QString& message) {
        parsed.error = message;
        return parsed;
    };

    const std::vector<DeclaredOption>& declared = DeclaredOptions();
    QCommandLineParser parser;
    // "-h" is the one short option; "-game" is a bundle of unknown letters, not "--game".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    for (const DeclaredOption& option : declared) {
        QStringList names{option.name};
        if (!option.shortName.isEmpty()) names.prepend(option.shortName);
        parser.addOption(QCommandLineOption(names, option.description, option.valueName));
    }
    // The parser takes the first argument for the program's name.
    const bool wellFormed =
        parser.parse(QStringList{QStringLiteral("quorvalinth-scan")} + arguments);
    // Asked for the help or the version, the user gets it, whatever else the line holds: a line
    // that does not parse is just when the help is wanted.
    o.help = Asked(parser, arguments, QStringLiteral("help"));
    o.version = Asked(parser, arguments, QStringLiteral("version"));
    o.listGames = Asked(parser, arguments, QStringLiteral("list-games"));
    if (o.help || o.version || o.listGames) return parsed;
    if (!wellFormed) return fail(ParserError(parser, arguments));

    // The options in the order given, each occurrence with its own value, so that the first bad
    // one is the one named and the last good one holds.
    std::vector<qsizetype> seen(declared.size(), 0);
    QString querySetting;  // the first option that tunes the status queries
    const QStringList given = parser.optionNames();
    for (const QString& name : given) {
        const DeclaredOption* option = DeclaredOptionNamed(name);
        if (!option) continue;  // the parser knows only the declared names
        QString value;
        if (option->TakesValue()) {
            const QStringList values = parser.values(option->name);
            qsizetype& index = seen[static_cast<std::size_t>(option - declared.data())];
            if (index >= values.size()) continue;
            value = values[index++];
        }
        if (option->TunesQueries() && querySetting.isEmpty()) querySetting = option->Dashed();
        const QString error = option->apply(o, value);
        if (!error.isEmpty()) return fail(option->Dashed() + QStringLiteral(": ") + error);
    }
    const QStringList targets = parser.positionalArguments();
    const QString targetError = ApplyTargets(o, targets, given);
    if (!targetError.isEmpty()) return fail(targetError);

    const QString refusal = CombinationRefusal(o, given, querySetting, targets.value(0));
    if (!refusal.isEmpty()) return fail(refusal);
    return parsed;
}

QString UsageText() {
    QString text = QStringLiteral(
        "Usage: quorvalinth-scan [TARGET] --game NAME[=PORT] [--game ...] [options]\n"
        "       quorvalinth-scan --lan [TARGET] [--game ...] [options]\n"
        "       quorvalinth-scan --list-games\n\n");
    text += Paragraph(QStringLiteral(
        "Finds game servers on a LAN: every address of the range gets one TCP connection attempt "
        "per game; an accepted attempt is a found server and is closed at once. Nothing is sent "
        "unless a status query is asked for."));
    text += QLatin1Char('\n');
    text += Paragraph(QStringLiteral(
        "TARGET is the range to scan as scanners write it: four octets, each a value or a range "
        "(192.168.0-10.1-20), a block with its prefix length (10.0.16.0/20), or one address. "
        "--from and --to give the range octet by octet instead, both or neither. Without either, "
        "the range around the local address is scanned."));
    text += QStringLiteral("\nOptions:\n") + OptionLines(Section::Scan);
    text += QStringLiteral(
                "\nStatus queries (UDP; without these options nothing is ever sent to a "
                "server):\n") +
            OptionLines(Section::StatusQueries);
    text += QStringLiteral("\nWatching (repeats the search of --lan or --find-by-query):\n") +
            OptionLines(Section::Watch);
    text +=
        QLatin1Char('\n') +
        Paragraph(QStringLiteral(
            "Exit status: 0 when the scan ran, 2 for a bad option or value, or a range refused."));
    return text;
}

}  // namespace qv
