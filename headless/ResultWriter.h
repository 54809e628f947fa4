#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "headless/ScanOptions.h"
#include "scanner/FoundServerList.h"
#include "scanner/ScannerForms.h"

namespace qv {

// Fields of one JSON object in the order they are written: readers of the output see the keys as
// documented, which a QJsonObject (sorted by key) would not keep.
using JsonFieldList = std::vector<std::pair<QString, QJsonValue>>;
// The value of the field named `key`; undefined when there is none.
QJsonValue FieldValue(const JsonFieldList& fields, QStringView key);

// Writes the found-server list, in its own row order and with its cells as the list shows them,
// as an aligned table, CSV, JSON or JSON lines, encoded as UTF-8.
class ResultWriter {
public:
    // `forms` holds the games' port boxes: JSON and CSV report each row's port beside its address.
    ResultWriter(const FoundServerList& list, const ScannerForms& forms);

    // More JSON fields for a row, written after its own; the status queries add theirs.
    using ExtraJsonFields = std::function<JsonFieldList(int row)>;
    void SetExtraJsonFields(ExtraJsonFields extra) { extraJson_ = std::move(extra); }

    QByteArray Write(OutputFormat format) const;
    QByteArray Table() const;
    QByteArray Csv() const;
    QByteArray Json() const;
    // Each row's JSON object on a line of its own.
    QByteArray JsonLines() const;

    // The fields of a row's JSON object, its own and then the extra ones, in order.
    JsonFieldList RowFields(int row) const;
    // A JSON object of `fields` in their order, on one line, as UTF-8.
    static QByteArray ObjectText(const JsonFieldList& fields);
    // One JSON value as compact UTF-8 text.
    static QByteArray ValueText(const QJsonValue& value);

private:
    const FoundServerList& list_;
    const ScannerForms& forms_;
    ExtraJsonFields extraJson_;
};

}  // namespace qv
