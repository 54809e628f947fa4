#include "query/ServerSummary.h"

#include <QStringList>
#include <algorithm>

namespace qv {
namespace {

QString YesNo(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

}  // namespace

QString ServerSummary(const ServerInfo& info) {
    QStringList parts;
    if (!info.map.isEmpty()) parts << info.map;
    if (!info.mode.isEmpty()) parts << info.mode;
    if (info.pingMilliseconds) parts << QStringLiteral("%1 ms").arg(*info.pingMilliseconds);
    QString players = QStringLiteral("%1/%2 players").arg(info.players).arg(info.maxPlayers);
    if (info.bots) {
        players += *info.bots == 1 ? QStringLiteral(", 1 bot")
                                   : QStringLiteral(", %1 bots").arg(*info.bots);
    }
    parts << players;
    if (info.password) parts << QStringLiteral("password: ") + YesNo(*info.password);
    if (info.vac) parts << QStringLiteral("VAC: ") + YesNo(*info.vac);
    if (!info.version.isEmpty()) parts << info.version;
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString ConnectedTime(int seconds) {
    const int s = std::max(0, seconds);
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(s / 60 % 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    if (s < 3600) return minutesAndSeconds;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

std::vector<PlayerInfo> PlayersByScore(std::vector<PlayerInfo> players) {
    std::stable_sort(players.begin(), players.end(), [](const PlayerInfo& a, const PlayerInfo& b) {
        if (a.score.has_value() != b.score.has_value()) return a.score.has_value();
        return a.score && *a.score > *b.score;
    });
    return players;
}

}  // namespace qv
