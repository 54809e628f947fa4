#pragma once

#include <QByteArray>
#include <QString>
#include <map>

#include "headless/ServerWatch.h"

namespace qv {

// The servers a --watch knows, in Prometheus' text exposition format, for node_exporter's
// textfile collector: one gauge family each for up, players, max players, bots and latency, every
// sample labelled with the server's game, address, port and name. A server that is down has its
// up sample alone (0): its last figures would read as current.
class MetricsFile {
public:
    explicit MetricsFile(QString path) : path_(std::move(path)) {}

    // Writes the file anew, whole or not at all: into a temporary file beside it, renamed over it
    // once complete, so that a collector never reads half of it. Gives the reason when it fails.
    QString Write(const std::map<QString, WatchedServer>& servers) const;

    static QByteArray Text(const std::map<QString, WatchedServer>& servers);
    // A label's value with the escapes the format asks for: backslash, double quote, line feed.
    static QString LabelValue(const QString& text);

private:
    QString path_;
};

}  // namespace qv
