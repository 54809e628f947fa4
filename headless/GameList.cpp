#include "headless/GameList.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <set>

#include "query/AskedGames.h"
#include "query/GameCatalogue.h"
#include "query/protocols/QueryFamily.h"
#include "scanner/IPv4Text.h"

namespace qv {
namespace {

// Gap between two columns, as in the command's table of servers.
constexpr int ColumnGap = 2;
// The last column goes on over more lines past this width: a game named by many game types
// would otherwise make the whole table that wide.
constexpr qsizetype LastColumnWidth = 60;
constexpr std::size_t Columns = 7;
using Line = std::array<QString, Columns>;

QString QueryPortRule(int game) {
    const GameFacts& facts = GameAt(game);
    if (facts.queryPort) return QString::number(*facts.queryPort);
    const int offset = QueryPortOfGame(game, 0);
    return offset == 0 ? QStringLiteral("game port") : QStringLiteral("game port + %1").arg(offset);
}

// Ports as runs: "27015-27020, 28017".
QString PortRuns(const std::set<std::uint16_t>& ports) {
    QStringList runs;
    for (auto it = ports.begin(); it != ports.end();) {
        const std::uint16_t first = *it;
        std::uint16_t last = first;
        while (++it != ports.end() && *it == last + 1) last = *it;
        runs << (first == last ? QString::number(first)
                               : QString::number(first) + QLatin1Char('-') + QString::number(last));
    }
    return runs.join(QStringLiteral(", "));
}

// What a LAN search asks for the game: its query port and LAN blocks by broadcast, and its
// beacon; or for a game whose servers announce themselves, the group it listens on.
QString LanDiscovery(int game) {
    const GameFacts& facts = GameAt(game);
    if (const auto& heard = facts.family->Announcements()) {
        return QStringLiteral("listen %1:%2").arg(FormatIPv4(heard->group)).arg(heard->port);
    }
    std::set<std::uint16_t> ports;
    if (const auto asked = AskedGameOf(game, facts.initialPort)) {
        std::vector<PortRange> ranges = asked->lanPorts;
        ranges.push_back(asked->ports);
        for (const PortRange& range : ranges) {
            for (std::uint32_t p = range.first; p <= range.last && p != 0; ++p) {
                ports.insert(static_cast<std::uint16_t>(p));
            }
        }
    }
    QString text = PortRuns(ports);
    if (facts.beacon) {
        text += QStringLiteral("; beacon \"%1\" to %2-%3")
                    .arg(QString::fromLatin1(facts.beacon->request))
                    .arg(facts.beacon->ports.first)
                    .arg(facts.beacon->ports.last);
    }
    return text;
}

// What in an answer names the game: "folder tf, app 440", "version ET...".
QString NamedBy(const GameFacts& facts) {
    QStringList marks;
    const GameIdentity& identity = facts.identity;
    if (!identity.names.isEmpty()) {
        marks << facts.family->WhatItNames({.folder = identity.names.join(QStringLiteral(", "))});
    }
    if (!identity.appIds.empty()) {
        QStringList ids;
        for (const int id : identity.appIds) ids << QString::number(id);
        marks << QStringLiteral("app ") + ids.join(QStringLiteral(", "));
    }
    if (!identity.versions.isEmpty()) {
        marks << QStringLiteral("version ") + identity.versions.join(QStringLiteral("..., ")) +
                     QStringLiteral("...");
    }
    if (identity.engine) {
        marks << (*identity.engine == ReplyEngine::HalfLife ? QStringLiteral("first engine")
                                                            : QStringLiteral("Source engine"));
    }
    // A family of one game: whatever its servers answer is that game.
    if (marks.isEmpty()) marks << QStringLiteral("any answer");
    return marks.join(QStringLiteral("; "));
}

}  // namespace

QString GameListText() {
    std::vector<Line> lines{{QStringLiteral("Game"), QStringLiteral("Names"),
                             QStringLiteral("Family"), QStringLiteral("Port"),
                             QStringLiteral("Query port"), QStringLiteral("LAN search"),
                             QStringLiteral("Named by")}};
    for (std::size_t g = 0; g < GameCatalogue().size(); ++g) {
        const GameFacts& facts = GameCatalogue()[g];
        const auto game = static_cast<int>(g);
        lines.push_back({facts.caption, facts.commandNames.join(QStringLiteral(", ")),
                         facts.family->Name(), facts.initialPort, QueryPortRule(game),
                         LanDiscovery(game), NamedBy(facts)});
    }
    std::array<qsizetype, Columns> width{};
    for (const Line& line : lines) {
        for (std::size_t c = 0; c < Columns; ++c) width[c] = std::max(width[c], line[c].size());
    }
    QString text;
    for (const Line& line : lines) {
        QString out;
        for (std::size_t c = 0; c + 1 < Columns; ++c) {
            out += line[c].leftJustified(width[c] + ColumnGap);
        }
        // The last column broken after a comma once it is wide enough, the rest under it.
        QStringList pieces{QString()};
        for (const QString& word : line[Columns - 1].split(QStringLiteral(", "))) {
            QString& last = pieces.last();
            if (!last.isEmpty() && last.size() + 2 + word.size() > LastColumnWidth) {
                last += QLatin1Char(',');
                pieces << word;
            } else {
                last += (last.isEmpty() ? QString() : QStringLiteral(", ")) + word;
            }
        }
        text += out + pieces.join(QLatin1Char('\n') + QString(out.size(), QLatin1Char(' '))) +
                QLatin1Char('\n');
    }
    return text;
}

}  // namespace qv
