#include "headless/MetricsFile.h"

#include <QSaveFile>
#include <functional>
#include <optional>

namespace qv {
namespace {

// One gauge family: its name, its help line, and its value for a server, or none.
struct Gauge {
    const char* name;
    const char* help;
    std::function<std::optional<double>(const WatchedServer&)> value;
};

// A figure of the server's last answer, while it is not down.
std::function<std::optional<double>(const WatchedServer&)> Answered(const char16_t* key,
                                                                    double scale = 1.0) {
    return [key, scale](const WatchedServer& server) -> std::optional<double> {
        const QJsonValue value = FieldValue(server.fields, QStringView(key));
        if (server.standing.Down() || !value.isDouble()) return std::nullopt;
        return value.toDouble() * scale;
    };
}

const std::vector<Gauge>& Gauges() {
    static const std::vector<Gauge> gauges{
        {"quorvalinth_server_up",
         "Whether the server answers its status query (1), or has missed three rounds in a row "
         "(0).",
         [](const WatchedServer& server) { return server.standing.Down() ? 0.0 : 1.0; }},
        {"quorvalinth_server_players", "Players on the server, as its last answer said.",
         Answered(u"players")},
        {"quorvalinth_server_max_players", "Players the server takes at most.",
         Answered(u"max_players")},
        {"quorvalinth_server_bots", "Bots among the players, where the protocol reports them.",
         Answered(u"bots")},
        {"quorvalinth_server_latency_seconds",
         "How long the server's last answer took, from the request to the reply.",
         Answered(u"ping_ms", 0.001)},
    };
    return gauges;
}

QString Labels(const WatchedServer& server) {
    const QJsonValue port = FieldValue(server.fields, u"port");
    return QStringLiteral("{game=\"%1\",address=\"%2\",port=\"%3\",name=\"%4\"}")
        .arg(MetricsFile::LabelValue(FieldValue(server.fields, u"game").toString()),
             MetricsFile::LabelValue(FieldValue(server.fields, u"ip").toString()),
             port.isDouble() ? QString::number(port.toInt()) : QString(),
             MetricsFile::LabelValue(FieldValue(server.fields, u"name").toString()));
}

}  // namespace

QString MetricsFile::LabelValue(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            escaped += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('"')) {
            escaped += QStringLiteral("\\\"");
        } else if (c == QLatin1Char('\n')) {
            escaped += QStringLiteral("\\n");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray MetricsFile::Text(const std::map<QString, WatchedServer>& servers) {
    QString out;
    for (const Gauge& gauge : Gauges()) {
        const QString name = QLatin1String(gauge.name);
        out += QStringLiteral("# HELP ") + name + QLatin1Char(' ') + QLatin1String(gauge.help) +
               QStringLiteral("\n# TYPE ") + name + QStringLiteral(" gauge\n");
        for (const auto& [key, server] : servers) {
            if (const auto value = gauge.value(server)) {
                out += name + Labels(server) + QLatin1Char(' ') + QString::number(*value, 'g', 10) +
                       QLatin1Char('\n');
            }
        }
    }
    return out.toUtf8();
}

QString MetricsFile::Write(const std::map<QString, WatchedServer>& servers) const {
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    file.write(Text(servers));
    if (!file.commit()) return file.errorString();
    return QString();
}

}  // namespace qv
