#include "query/protocols/JavaStatusJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "query/PlayerInfo.h"
#include "query/protocols/MinecraftText.h"

namespace qv {
namespace {

// How deep the JSON nests, counting arrays and objects outside strings; MaxJsonDepth + 1 as soon
// as it goes deeper, without reading further.
int Depth(const QByteArray& json) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > MaxJsonDepth) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// A count as a server writes it: a whole number from 0 up; anything else is 0.
int Count(const QJsonValue& value) {
    const double number = value.toDouble(-1);
    if (!std::isfinite(number) || number < 0 || number > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(number);
}

// The text of a chat component and of everything it holds, in order, until `text` has more than
// the list shows. Its depth is bounded by the document's.
void AppendChat(const QJsonValue& component, QString& text) {
    if (text.size() > LongestMinecraftLine * 4) return;
    if (component.isString()) {
        text += component.toString();
    } else if (component.isArray()) {
        for (const QJsonValue& part : component.toArray()) AppendChat(part, text);
    } else if (component.isObject()) {
        const QJsonObject object = component.toObject();
        AppendChat(object.value(QStringLiteral("text")), text);
        AppendChat(object.value(QStringLiteral("extra")), text);
    }
}

// The players the sample names, at most as many as any list holds; samples that name nobody are
// skipped.
std::vector<PlayerInfo> SampleNames(const QJsonArray& sample) {
    std::vector<PlayerInfo> players;
    for (const QJsonValue& entry : sample) {
        if (players.size() >= static_cast<std::size_t>(MaxPlayersListed)) break;
        const QString name = MinecraftLine(
            entry.toObject().value(QStringLiteral("name")).toString(), MaxPlayerNameLength);
        if (!name.isEmpty()) players.push_back({.name = name});
    }
    return players;
}

}  // namespace

std::optional<JavaStatus> ReadJavaStatusJson(const QByteArray& json) {
    if (Depth(json) > MaxJsonDepth) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    const QJsonValue players = root.value(QStringLiteral("players"));
    const QJsonValue description = root.value(QStringLiteral("description"));
    if (version.isUndefined() && players.isUndefined() && description.isUndefined()) {
        return std::nullopt;
    }

    JavaStatus status;
    ServerInfo& info = status.info;
    QString motd;
    AppendChat(description, motd);
    info.name = MinecraftLine(motd);
    const QJsonObject versionObject = version.toObject();
    info.version = MinecraftLine(versionObject.value(QStringLiteral("name")).toString());
    if (const QJsonValue protocol = versionObject.value(QStringLiteral("protocol"));
        protocol.isDouble()) {
        status.protocol = protocol.toInt();
    }
    const QJsonObject playersObject = players.toObject();
    info.players = Count(playersObject.value(QStringLiteral("online")));
    info.maxPlayers = Count(playersObject.value(QStringLiteral("max")));
    std::vector<PlayerInfo> named =
        SampleNames(playersObject.value(QStringLiteral("sample")).toArray());
    // A server that names nobody although it counts players does not say who they are.
    if (!named.empty() || info.players == 0) info.playerList = std::move(named);
    return status;
}

}  // namespace qv
