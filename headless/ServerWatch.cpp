#include "headless/ServerWatch.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace qv {
namespace {

const QString GameKey = QStringLiteral("game");
const QString IpKey = QStringLiteral("ip");
const QString PortKey = QStringLiteral("port");

QString IdentityKey(const JsonFieldList& row) {
    return FieldValue(row, GameKey).toString() + QLatin1Char('\n') +
           FieldValue(row, IpKey).toString() + QLatin1Char('\n') +
           QString::number(FieldValue(row, PortKey).toInt());
}

// Who is on a server, by name, for telling a change of players from the scores and times that
// move every round.
QStringList PlayerNames(const QJsonValue& list) {
    QStringList names;
    for (const QJsonValue& player : list.toArray()) {
        names << player.toObject().value(QStringLiteral("name")).toString();
    }
    return names;
}

bool Moved(const QString& key, const QJsonValue& before, const QJsonValue& now) {
    if (key == QLatin1String("Type") || key == QLatin1String("ping_ms")) return false;
    if (key == QLatin1String("players_list") && before.isArray() && now.isArray()) {
        return PlayerNames(before) != PlayerNames(now);
    }
    return before != now;
}

}  // namespace

QString ServerWatch::IsoTime(std::int64_t millisecondsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch, Qt::UTC)
        .toString(Qt::ISODateWithMs);
}

JsonFieldList ServerWatch::Identity(const JsonFieldList& row) {
    return {{GameKey, FieldValue(row, GameKey)},
            {IpKey, FieldValue(row, IpKey)},
            {PortKey, FieldValue(row, PortKey)}};
}

JsonFieldList ServerWatch::Changed(const JsonFieldList& before, const JsonFieldList& now) {
    JsonFieldList changed;
    for (const auto& [key, value] : now) {
        if (Moved(key, FieldValue(before, key), value)) changed.emplace_back(key, value);
    }
    return changed;
}

std::optional<WatchEvent> ServerWatch::Heard(const JsonFieldList& row, std::int64_t now) {
    const QString key = IdentityKey(row);
    // A server that answers for several rows (a port two games share) is one server per game.
    if (!heard_.insert(key).second) return std::nullopt;
    WatchedServer& server = servers_[key];
    std::optional<WatchEvent> event;
    switch (server.standing.Answered()) {
        case LiveEvent::Up:
            event = WatchEvent{QStringLiteral("up"), now, row};
            break;
        case LiveEvent::Back:
            event = WatchEvent{QStringLiteral("back"), now, row};
            break;
        default:
            if (JsonFieldList changed = Changed(server.fields, row); !changed.empty()) {
                JsonFieldList fields = Identity(row);
                fields.insert(fields.end(), changed.begin(), changed.end());
                event = WatchEvent{QStringLiteral("changed"), now, std::move(fields)};
            }
            break;
    }
    server.fields = row;
    return event;
}

std::vector<WatchEvent> ServerWatch::RoundEnded(std::int64_t now) {
    std::vector<WatchEvent> events;
    for (auto it = servers_.begin(); it != servers_.end();) {
        if (heard_.count(it->first) != 0) {
            ++it;
            continue;
        }
        const LiveEvent event = it->second.standing.Missed(now);
        if (event == LiveEvent::Down) {
            JsonFieldList fields = Identity(it->second.fields);
            fields.emplace_back(QStringLiteral("since"),
                                IsoTime(it->second.standing.SilentSince().value_or(now)));
            events.push_back({QStringLiteral("down"), now, std::move(fields)});
        }
        it = event == LiveEvent::Forgotten ? servers_.erase(it) : std::next(it);
    }
    heard_.clear();
    return events;
}

}  // namespace qv
