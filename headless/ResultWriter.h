#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "headless/ScanOptions.h"
#include "scanner/FoundServerList.h"

namespace qv {

// Fields of one JSON object in the order they are written: readers of the output see the keys as
// documented, which a QJsonObject (sorted by key) would not keep.
using JsonFieldList = std::vector<std::pair<QString, QJsonValue>>;

// Writes the found-server list, in its own row order and with its cells as the list shows them,
// as an aligned table, CSV or JSON, encoded as UTF-8.
class ResultWriter {
public:
    // The port each game was probed on, by caption; JSON reports it beside the address.
    using PortOfGame = std::function<QString(const QString& caption)>;

    ResultWriter(const FoundServerList& list, PortOfGame portOfGame);

    // More JSON fields for a row, written after its own; the status queries add theirs.
    using ExtraJsonFields = std::function<JsonFieldList(int row)>;
    void SetExtraJsonFields(ExtraJsonFields extra) { extraJson_ = std::move(extra); }

    QByteArray Write(OutputFormat format) const;
    QByteArray Table() const;
    QByteArray Csv() const;
    QByteArray Json() const;

private:
    const FoundServerList& list_;
    PortOfGame portOfGame_;
    ExtraJsonFields extraJson_;
};

}  // namespace qv
