#include "headless/StatusQueries.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimer>

#include "headless/ResultWriter.h"
#include "query/GameCatalogue.h"

namespace qv {
namespace {

// A value the answer may leave out: null without an answer, or where it says nothing.
template <typename T>
QJsonValue Known(bool answered, const std::optional<T>& value) {
    return answered && value ? QJsonValue(*value) : QJsonValue();
}

// One figure of the summary: where the run keeps it, and its words for people and for scripts.
struct CountName {
    std::int64_t QueryCounts::*count;
    QString words;
    const char* key;
};

// What a group of figures is called, and the figures in it.
struct CountGroup {
    const char* words;  // before the figures in the line; empty for the first group
    const char* key;    // the JSON object holding them; empty for figures at the top
    std::vector<CountName> counts;
};

// The figures in the order the line reads them. The first two of the first group show even at 0;
// every other figure shows only above 0, so that a clean run gives a short line.
const std::vector<CountGroup>& CountGroups() {
    static const std::vector<CountGroup> groups{
        {"",
         "",
         // The outcomes in the words each row's "query" field uses.
         {{&QueryCounts::sent, QStringLiteral("packets sent"), "packets_sent"},
          {&QueryCounts::answered, OutcomeText(QueryOutcome::Answered), "answered"},
          {&QueryCounts::noAnswer, OutcomeText(QueryOutcome::NoAnswer), "no_answer"},
          {&QueryCounts::noServer, OutcomeText(QueryOutcome::NoServer), "no_server_there"},
          {&QueryCounts::badAnswer, OutcomeText(QueryOutcome::BadAnswer), "bad_answer"}}},
        // Queries that never left this machine, and why.
        {"not sent:",
         "not_sent",
         {{&QueryCounts::notSentNoRoute, QStringLiteral("no route"), "no_route"},
          {&QueryCounts::notSentRefused, QStringLiteral("refused"), "refused"}}},
        // Datagrams that were no reply to a query in flight.
        {"ignored:",
         "ignored",
         {{&QueryCounts::foreign, QStringLiteral("from elsewhere"), "from_elsewhere"},
          {&QueryCounts::late, QStringLiteral("late"), "late"},
          {&QueryCounts::truncated, QStringLiteral("truncated"), "truncated"},
          {&QueryCounts::garbage, QStringLiteral("garbled"), "garbled"},
          {&QueryCounts::oversized, QStringLiteral("oversized"), "oversized"},
          {&QueryCounts::strayErrors, QStringLiteral("stray error reports"),
           "stray_error_reports"}}},
        // Sends put off until the kernel's queue had room again.
        {"send queue full",
         "",
         {{&QueryCounts::backoffs, QStringLiteral("times"), "send_queue_full"}}},
    };
    return groups;
}

// How many figures of the first group show even at 0: packets sent and answered.
constexpr std::size_t AlwaysShown = 2;

}  // namespace

QString StatusQueryResults::Summary() const {
    QStringList clauses;
    const std::vector<CountGroup>& groups = CountGroups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        QStringList figures;
        for (std::size_t c = 0; c < groups[g].counts.size(); ++c) {
            const CountName& name = groups[g].counts[c];
            const std::int64_t value = counts.*name.count;
            if (value == 0 && !(g == 0 && c < AlwaysShown)) continue;
            figures << QString::number(value) + QLatin1Char(' ') + name.words;
        }
        if (figures.isEmpty()) continue;
        const QString words = QLatin1String(groups[g].words);
        clauses << (words.isEmpty() ? QString() : words + QLatin1Char(' ')) +
                       figures.join(QStringLiteral(", "));
    }
    return QStringLiteral("queries: ") + clauses.join(QStringLiteral("; "));
}

QByteArray StatusQueryResults::SummaryJson() const {
    QJsonObject queries;
    for (const CountGroup& group : CountGroups()) {
        QJsonObject inner;
        QJsonObject& into = *group.key ? inner : queries;
        for (const CountName& name : group.counts) {
            into.insert(QLatin1String(name.key), static_cast<qint64>(counts.*name.count));
        }
        if (*group.key) queries.insert(QLatin1String(group.key), inner);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("queries"), queries}})
        .toJson(QJsonDocument::Compact);
}

JsonFieldList StatusQueryResults::JsonFields(int row) const {
    if (row < 0 || row >= static_cast<int>(rows.size()) || !rows[static_cast<std::size_t>(row)]) {
        return {};
    }
    JsonFieldList fields = QueryJsonFields(*rows[static_cast<std::size_t>(row)]);
    if (listPlayers) {
        // What the ask for the players came to; null where they were never asked for.
        QJsonValue asked;
        const auto r = static_cast<std::size_t>(row);
        if (r < playersOutcome.size() && playersOutcome[r]) asked = OutcomeText(*playersOutcome[r]);
        fields.push_back({QStringLiteral("players_list"), PlayersJson(row)});
        fields.push_back({QStringLiteral("players_query"), asked});
    }
    return fields;
}

JsonFieldList StatusQueryResults::QueryJsonFields(const RowQuery& q) {
    const bool answered = q.outcome == QueryOutcome::Answered;
    // What only an answer tells stays null without one.
    auto told = [answered](const QJsonValue& value) { return answered ? value : QJsonValue(); };
    return JsonFieldList{
        {QStringLiteral("name"), told(q.info.name)},
        {QStringLiteral("map"), told(q.info.map)},
        {QStringLiteral("players"), told(q.info.players)},
        {QStringLiteral("max_players"), told(q.info.maxPlayers)},
        {QStringLiteral("bots"), q.info.bots ? told(*q.info.bots) : QJsonValue()},
        {QStringLiteral("query"), OutcomeText(q.outcome)},
        {QStringLiteral("query_port"), q.queryPort},
        // The game the answer named, which for a row the scan listed on a port two games share
        // may be the other one.
        {QStringLiteral("reply_game"),
         q.replyGame ? QJsonValue(RowCaption(*q.replyGame, q.info)) : QJsonValue()},
        {QStringLiteral("ping_ms"), Known(answered, q.info.pingMilliseconds)},
        {QStringLiteral("password"), Known(answered, q.info.password)},
        {QStringLiteral("vac"), Known(answered, q.info.vac)},
        {QStringLiteral("version"),
         answered && !q.info.version.isEmpty() ? QJsonValue(q.info.version) : QJsonValue()},
        {QStringLiteral("dedicated"), answered && q.info.type
                                          ? QJsonValue(*q.info.type == ServerType::Dedicated)
                                          : QJsonValue()},
        {QStringLiteral("os"),
         answered && q.info.os ? QJsonValue(ServerOsText(*q.info.os)) : QJsonValue()},
    };
}

QJsonValue StatusQueryResults::PlayersJson(int row) const {
    if (row < 0 || row >= static_cast<int>(players.size())) return QJsonValue();
    const auto& list = players[static_cast<std::size_t>(row)];
    if (!list) return QJsonValue();
    QJsonArray out;
    for (const PlayerInfo& player : *list) {
        out.append(QJsonObject{{QStringLiteral("name"), player.name},
                               {QStringLiteral("score"), Known(true, player.score)},
                               {QStringLiteral("seconds"), Known(true, player.seconds)}});
    }
    return out;
}

std::vector<int> StatusQueryResults::RowsToAskForPlayers() const {
    std::vector<int> ask;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& q = rows[r];
        if (!q || q->outcome != QueryOutcome::Answered) continue;
        if (r < players.size() && players[r]) continue;
        ask.push_back(static_cast<int>(r));
    }
    return ask;
}

void StatusQueryResults::TakePlayers(const StatusQueryResults& playerRun) {
    players.resize(std::max(players.size(), rows.size()));
    playersOutcome.resize(players.size());
    for (std::size_t r = 0; r < playerRun.rows.size() && r < players.size(); ++r) {
        const auto& q = playerRun.rows[r];
        if (!q) continue;
        playersOutcome[r] = q->outcome;
        if (q->outcome == QueryOutcome::Answered && q->info.playerList) {
            players[r] = q->info.playerList;
        }
    }
    counts += playerRun.counts;
}

QuerySettings QuerySettingsOf(const ScanOptions& options) {
    return QuerySettings{.packetsPerSecond = options.packetsPerSecond,
                         .timeoutMilliseconds = options.queryTimeoutMilliseconds,
                         .retries = options.retries};
}

StatusQueryResults RunStatusQueries(StatusQueryService& service, const std::function<void()>& start,
                                    const std::function<void()>& whileWaiting,
                                    const StopSignals* stop) {
    StatusQueryResults results;
    QEventLoop loop;
    const auto ended = QObject::connect(
        &service, &StatusQueryService::RowEnded, [&results](int row, const RowQuery& result) {
            if (static_cast<std::size_t>(row) >= results.rows.size()) results.rows.resize(row + 1);
            results.rows[static_cast<std::size_t>(row)] = result;
        });
    const auto finished =
        QObject::connect(&service, &StatusQueryService::Finished, &loop, &QEventLoop::quit);
    QTimer progress;
    if (whileWaiting) {
        QObject::connect(&progress, &QTimer::timeout, whileWaiting);
        progress.start(ProgressMeter::MinIntervalMilliseconds);
    }
    QMetaObject::Connection stopped;
    if (stop) {
        stopped = QObject::connect(stop, &StopSignals::Stop, &loop, [&service, &loop] {
            service.Stop();
            loop.quit();
        });
    }
    start();
    if (stop && stop->Raised()) {
        service.Stop();
    } else {
        loop.exec();
    }
    QObject::disconnect(ended);
    QObject::disconnect(finished);
    QObject::disconnect(stopped);
    results.counts = service.Counts();
    return results;
}

}  // namespace qv
