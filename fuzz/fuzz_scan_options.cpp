// The command line of quorvalinth-scan. Arguments are drawn from the input, a third of them option
// names or targets, so that the values behind the options get exercised too. Every outcome is
// either options that hold what the checks promise, or one short line that shows nothing which
// could act on a terminal; accepted options, written back as a command line, parse to the same
// options.
#include <fuzzer/FuzzedDataProvider.h>

#include <QStringList>
#include <cstdlib>
#include <iterator>

#include "FuzzSupport.h"
#include "headless/ScanOptions.h"
#include "query/GameCatalogue.h"
#include "scanner/IPv4Text.h"
#include "scanner/RangeNotation.h"

namespace {

using qv::fuzz::Require;

// A second, literal reading of a dotted quad: four parts split at the dots, each of one to three
// ASCII digits with a value of at most 255.
bool IsDottedQuad(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3) return false;
        int value = 0;
        for (QChar c : part) {
            if (c.unicode() < '0' || c.unicode() > '9') return false;
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255) return false;
    }
    return true;
}

QString Argument(FuzzedDataProvider& in) {
    static const char* const names[] = {"--from",
                                        "--to",
                                        "--game",
                                        "--timeout",
                                        "--format",
                                        "--help",
                                        "-h",
                                        "--version",
                                        "--query",
                                        "--find-by-query",
                                        "--lan",
                                        "--players",
                                        "--query-port=Counter Strike=27015-27020",
                                        "--rate",
                                        "--query-timeout",
                                        "--retries",
                                        "--query-port",
                                        "--allow-large-range",
                                        "--",
                                        "--game=half-life 2",
                                        "--from=10.0.0.1",
                                        "--format=CSV",
                                        "--format=jsonl",
                                        "--watch",
                                        "--rounds",
                                        "--metrics-file=/tmp/q.prom",
                                        "10.0.16.0/20",
                                        "192.168.0-10.1-20"};
    if (in.ConsumeIntegralInRange(0, 2) == 0) {
        return QString::fromLatin1(
            names[in.ConsumeIntegralInRange<std::size_t>(0, std::size(names) - 1)]);
    }
    return QString::fromUtf8(in.ConsumeRandomLengthString(32).c_str());
}

// Milliseconds as seconds with three decimals, which the option takes back exactly.
QString Seconds(std::int32_t milliseconds) {
    return QStringLiteral("%1.%2")
        .arg(milliseconds / 1000)
        .arg(milliseconds % 1000, 3, 10, QLatin1Char('0'));
}

QStringList Rewritten(const qv::ScanOptions& o) {
    QStringList args;
    auto quad = [](const std::array<int, 4>& q) {
        return QStringLiteral("%1.%2.%3.%4").arg(q[0]).arg(q[1]).arg(q[2]).arg(q[3]);
    };
    if (o.from) args << QStringLiteral("--from") << quad(*o.from);
    if (o.to) args << QStringLiteral("--to=") + quad(*o.to);
    if (o.largeRange) args << QStringLiteral("--allow-large-range");
    for (const qv::GameChoice& g : o.games) {
        args << QStringLiteral("--game")
             << qv::GameCatalogue()[static_cast<std::size_t>(g.row)].caption + QLatin1Char('=') +
                    g.port;
    }
    args << QStringLiteral("--timeout") << QString::number(o.timeoutSeconds);
    const char* const formats[] = {"table", "csv", "json", "jsonl"};
    args << QStringLiteral("--format") << QString::fromLatin1(formats[static_cast<int>(o.format)]);
    if (o.help) args << QStringLiteral("--help");
    if (o.version) args << QStringLiteral("--version");
    if (o.query) args << QStringLiteral("--query");
    if (o.findByQuery) args << QStringLiteral("--find-by-query");
    if (o.lan) args << QStringLiteral("--lan");
    if (o.players) args << QStringLiteral("--players");
    if (o.query || o.findByQuery || o.lan) {
        // No rate given stands for the kernel's pace, which no value of --rate writes.
        if (o.packetsPerSecond > 0) {
            args << QStringLiteral("--rate") << QString::number(o.packetsPerSecond);
        }
        args << QStringLiteral("--query-timeout=") + Seconds(o.queryTimeoutMilliseconds);
        args << QStringLiteral("--retries") << QString::number(o.retries);
        for (const auto& [game, ports] : o.queryPorts) {
            QString text = QString::number(ports.first);
            if (ports.last != ports.first) text += QLatin1Char('-') + QString::number(ports.last);
            args << QStringLiteral("--query-port")
                 << qv::GameCatalogue()[static_cast<std::size_t>(game)].caption + QLatin1Char('=') +
                        text;
        }
    }
    if (o.watchMilliseconds > 0) {
        args << QStringLiteral("--watch") << Seconds(o.watchMilliseconds);
        if (o.rounds > 0) args << QStringLiteral("--rounds=") + QString::number(o.rounds);
        if (!o.metricsFile.isEmpty()) args << QStringLiteral("--metrics-file=") + o.metricsFile;
    }
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    QStringList args;
    while (in.remaining_bytes() > 0 && args.size() < 16) args << Argument(in);

    // The dotted quads the command and the probe set accept are exactly the literal ones.
    for (const QString& text : args) {
        std::uint32_t address = 0;
        Require(qv::ParseIPv4(text, &address) == IsDottedQuad(text));
        Require(qv::ParseDottedQuad(text).has_value() == IsDottedQuad(text));
    }

    const qv::ParsedScanOptions parsed = qv::ParseScanOptions(args);
    if (!parsed.ok()) {
        // A message names at most two arguments, each cut to 80 characters, beside its own words.
        Require(parsed.error.size() <= 400);
        qv::fuzz::RequireClean(parsed.error);
        return 0;
    }
    const qv::ScanOptions& o = parsed.options;
    // A LAN search without a game looks for every game it has a way to find on a LAN.
    Require(o.help || o.version || o.lan || !o.games.empty());
    Require(o.timeoutSeconds >= 1 && o.timeoutSeconds <= 86400);
    for (const qv::GameChoice& g : o.games) {
        Require(g.row >= 0 && g.row < static_cast<int>(qv::GameCatalogue().size()));
        std::uint16_t port = 0;
        Require(qv::ParsePort(g.port, &port));
        Require(QString::number(port) == g.port);
    }
    for (const auto& q : {o.from, o.to}) {
        if (!q) continue;
        for (int v : *q) Require(v >= 0 && v <= 255);
    }
    // A range to scan is both bounds or neither, holds an address that can hold a server, and is
    // no larger than a /8 unless confirmed.
    if (!o.help && !o.version) Require(o.from.has_value() == o.to.has_value());
    if (o.from && o.to && !o.help && !o.version) {
        Require(qv::BackwardsOctet(*o.from, *o.to).isEmpty());
        Require(qv::ServerAddressCount(*o.from, *o.to) > 0);
        Require(o.largeRange || qv::AddressCount(*o.from, *o.to) <= qv::LargeRangeAddresses);
    }
    Require(o.packetsPerSecond == 0 || (o.packetsPerSecond >= 1 && o.packetsPerSecond <= 1000000));
    Require(o.queryTimeoutMilliseconds >= 10 && o.queryTimeoutMilliseconds <= 60000);
    Require(o.retries == 0 || o.retries == 1);
    for (const auto& [game, ports] : o.queryPorts) {
        Require(game >= 0 && game < static_cast<int>(qv::GameCatalogue().size()));
        Require(ports.first >= 1 && ports.last >= ports.first && ports.last - ports.first < 64);
    }
    Require(!o.lan || (!o.query && !o.findByQuery));
    // A watch repeats a search of queries, writes lines, and has its rounds and metrics file to
    // itself.
    Require(o.watchMilliseconds == 0 ||
            (o.watchMilliseconds >= 100 && o.watchMilliseconds <= 86400000));
    Require(o.watchMilliseconds == 0 || o.lan || o.findByQuery || o.help || o.version);
    Require(o.watchMilliseconds > 0 || (o.rounds == 0 && o.metricsFile.isEmpty()) || o.help ||
            o.version);
    Require(o.rounds >= 0 && o.rounds <= 1000000000);

    const qv::ParsedScanOptions again = qv::ParseScanOptions(Rewritten(o));
    Require(again.ok());
    Require(again.options.from == o.from && again.options.to == o.to);
    Require(again.options.largeRange == o.largeRange);
    Require(again.options.timeoutSeconds == o.timeoutSeconds && again.options.format == o.format);
    Require(again.options.help == o.help && again.options.version == o.version);
    Require(again.options.games.size() == o.games.size());
    for (std::size_t i = 0; i < o.games.size(); ++i) {
        Require(again.options.games[i].row == o.games[i].row);
        Require(again.options.games[i].port == o.games[i].port);
    }
    Require(again.options.query == o.query && again.options.findByQuery == o.findByQuery);
    Require(again.options.lan == o.lan);
    Require(again.options.packetsPerSecond == o.packetsPerSecond);
    Require(again.options.queryTimeoutMilliseconds == o.queryTimeoutMilliseconds);
    Require(again.options.retries == o.retries && again.options.queryPorts == o.queryPorts);
    Require(again.options.watchMilliseconds == o.watchMilliseconds);
    Require(again.options.rounds == o.rounds && again.options.metricsFile == o.metricsFile);
    return 0;
}
