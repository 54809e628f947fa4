#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include "headless/EventWriter.h"
#include "headless/GameList.h"
#include "headless/ResultWriter.h"
#include "headless/StatusQueries.h"
#include "platform/ReportList.h"
#include "query/GameCatalogue.h"
#include "scanner/ProbeTag.h"
#include "tests/scanner/FakeForms.h"

namespace qv {
namespace {

QString Source(const char* path) {
    QFile file(QStringLiteral(QV_SOURCE_DIR "/") + QLatin1String(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

// The manual page as it reads once formatted: groff's escapes for a hyphen, quotes, a backslash
// and the superscript two turned into the characters they stand for.
QString ManualPage() {
    QString page = Source("packaging/man/quorvalinth-scan.1.in");
    page.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    page.replace(QStringLiteral("\\(lq"), QStringLiteral("\u201C"));
    page.replace(QStringLiteral("\\(rq"), QStringLiteral("\u201D"));
    page.replace(QStringLiteral("\\(dq"), QStringLiteral("\""));
    page.replace(QStringLiteral("\\(S2"), QStringLiteral("\u00B2"));
    page.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    page.replace(QStringLiteral("\\&"), QString());
    return page;
}

bool Names(const QString& text, const QString& word) {
    const QRegularExpression whole(QStringLiteral("(^|[^A-Za-z0-9_])") +
                                   QRegularExpression::escape(word) +
                                   QStringLiteral("($|[^A-Za-z0-9_])"));
    return text.contains(whole);
}

void KeysOf(const QJsonObject& object, QSet<QString>& keys) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.insert(it.key());
        if (it.value().isObject()) KeysOf(it.value().toObject(), keys);
    }
}

// Every key the command's JSON can hold: a row's own fields, what the queries add with the
// players asked for, and the summary on standard error. Taken from what the writers write, so a
// key added there is a key the documents must name.
QSet<QString> JsonKeys() {
    ReportList list;
    AddFoundRow(list, MakeProbeTag(GameCatalogue()[0].caption, 1), QStringLiteral("127.0.0.1"));
    StatusQueryResults queries;
    queries.rows.resize(2);
    queries.rows[1] = RowQuery{.outcome = QueryOutcome::Answered};
    queries.listPlayers = true;
    test::FakeForms forms;
    ResultWriter writer(list, forms);
    writer.SetExtraJsonFields([&queries](int row) { return queries.JsonFields(row); });
    const QJsonArray rows = QJsonDocument::fromJson(writer.Json()).array();
    QSet<QString> keys;
    for (const QJsonValue& row : rows) KeysOf(row.toObject(), keys);
    KeysOf(QJsonDocument::fromJson(queries.SummaryJson()).object(), keys);
    // --watch's events, up to a server's going down: their own keys beside the row's.
    ServerWatch watch;
    std::vector<WatchEvent> events{*watch.Heard(writer.RowFields(1), 0)};
    for (int round = 0; round <= MissedRounds::RoundsToDown; ++round) {
        for (const WatchEvent& event : watch.RoundEnded(round)) events.push_back(event);
    }
    for (const WatchEvent& event : events) {
        KeysOf(QJsonDocument::fromJson(EventWriter::Line(event, OutputFormat::Jsonl)).object(),
               keys);
    }
    return keys;
}

// A user finds every JSON key and every game in the README and the manual page: a key or a game
// added to the code and not to them fails here.
TEST(Docs, NameEveryJsonKeyAndEveryGame) {
    const QSet<QString> keys = JsonKeys();
    ASSERT_GT(keys.size(), 20);
    QStringList games;
    for (const GameFacts& game : GameCatalogue()) {
        games << game.caption << game.commandNames << game.identity.names;
    }
    for (const auto& [name, text] :
         {std::pair{"README.md", Source("README.md")}, std::pair{"manual page", ManualPage()}}) {
        for (const QString& key : keys) {
            EXPECT_TRUE(Names(text, key)) << name << " misses the JSON key " << key.toStdString();
        }
        for (const QString& game : games) {
            EXPECT_TRUE(text.contains(game, Qt::CaseInsensitive))
                << name << " misses the game or folder " << game.toStdString();
        }
    }
}

// The README's list of games is what --list-games prints, line for line: a game added to the
// catalogue is a game the README lists, with the same ports and names.
TEST(Docs, TheReadmesListOfGamesIsWhatListGamesPrints) {
    const QString readme = Source("README.md");
    const QString command = QStringLiteral("    $ quorvalinth-scan --list-games\n");
    const qsizetype at = readme.indexOf(command);
    ASSERT_GE(at, 0) << "the README shows no --list-games";
    QString listed;
    for (const QString& line : readme.mid(at + command.size()).split(QLatin1Char('\n'))) {
        if (line.isEmpty()) break;
        ASSERT_TRUE(line.startsWith(QStringLiteral("    "))) << line.toStdString();
        listed += line.mid(4) + QLatin1Char('\n');
    }
    EXPECT_EQ(listed.toStdString(), GameListText().toStdString());
}

}  // namespace
}  // namespace qv
