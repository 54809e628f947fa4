#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "headless/ScanOptions.h"
#include "scanner/FoundServerList.h"

namespace qv {

// Writes the found-server list, in its own row order and with its cells as the list shows them,
// as an aligned table, CSV or JSON, encoded as UTF-8.
class ResultWriter {
public:
    // The port each game was probed on, by caption; JSON reports it beside the address.
    using PortOfGame = std::function<QString(const QString& caption)>;

    ResultWriter(const FoundServerList& list, PortOfGame portOfGame);

    // More JSON fields for a row, as text that starts with a comma; the status queries add theirs.
    using ExtraJsonFields = std::function<QString(int row)>;
    void SetExtraJsonFields(ExtraJsonFields extra) { extraJson_ = std::move(extra); }

    QByteArray Write(OutputFormat format) const;
    QByteArray Table() const;
    QByteArray Csv() const;
    QByteArray Json() const;

    // One JSON string literal, quotes included.
    static QString JsonString(const QString& text);

private:
    const FoundServerList& list_;
    PortOfGame portOfGame_;
    ExtraJsonFields extraJson_;
};

}  // namespace qv
