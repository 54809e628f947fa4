#include "headless/ResultWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <array>

#include "query/FoundRows.h"
#include "query/FoundServerCsv.h"
#include "query/GameCatalogue.h"
#include "query/protocols/QueryFamily.h"
#include "scanner/CodePoints.h"
#include "scanner/IPv4Text.h"
#include "scanner/ProbeTag.h"

namespace qv {
namespace {

// Gap between two columns of the table.
constexpr int ColumnGap = 2;

// The text with every unpaired surrogate replaced by U+FFFD. QJsonDocument would write one as a
// \uD800 escape: well-formed JSON, but it stands for no character, and strict readers refuse it.
QString WithoutLoneSurrogates(const QString& text) {
    QString repaired;
    repaired.reserve(text.size());
    ForEachCodePoint(text, [&repaired](char32_t c, QStringView units) {
        if (QChar::category(c) == QChar::Other_Surrogate) {
            repaired += QChar(QChar::ReplacementCharacter);
        } else {
            repaired += units;
        }
    });
    return repaired;
}

// One JSON value as compact UTF-8 text. QJsonDocument writes only arrays and objects, so the
// value goes out as the one element of an array whose brackets are then dropped.
QByteArray JsonText(const QJsonValue& value) {
    const QJsonValue clean =
        value.isString() ? QJsonValue(WithoutLoneSurrogates(value.toString())) : value;
    const QByteArray array = QJsonDocument(QJsonArray{clean}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// A row's cells in column order: the row text, then sub-items 1 to 3 in columns 2 to 4.
std::array<QString, FoundServerColumnCount> Cells(const FoundServerList& list, int row) {
    std::array<QString, FoundServerColumnCount> cells;
    cells[0] = list.Text(row);
    for (int n = 1; n < FoundServerColumnCount; ++n) cells[n] = list.SubItem(row, n);
    return cells;
}

}  // namespace

QJsonValue FieldValue(const JsonFieldList& fields, QStringView key) {
    for (const auto& [name, value] : fields) {
        if (name == key) return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

ResultWriter::ResultWriter(const FoundServerList& list, const ScannerForms& forms)
    : list_(list), forms_(forms) {}

QByteArray ResultWriter::Write(OutputFormat format) const {
    switch (format) {
        case OutputFormat::Table:
            return Table();
        case OutputFormat::Csv:
            return Csv();
        case OutputFormat::Json:
            return Json();
        case OutputFormat::Jsonl:
            return JsonLines();
    }
    return Table();
}

QByteArray ResultWriter::Table() const {
    // Widths in characters, not bytes, so that "²" takes one column like any other letter.
    std::array<qsizetype, FoundServerColumnCount> width{};
    for (int c = 0; c < FoundServerColumnCount; ++c)
        width[c] = FoundServerColumnHeaders()[c].size();
    for (int r = 1; r <= list_.Count(); ++r) {
        const auto cells = Cells(list_, r);
        for (int c = 0; c < FoundServerColumnCount; ++c) {
            width[c] = std::max(width[c], cells[c].size());
        }
    }
    // The last column is not padded, so no line ends in blanks.
    auto line = [&width](const std::array<QString, FoundServerColumnCount>& cells) {
        QString text;
        for (int c = 0; c < FoundServerColumnCount; ++c) {
            text += c + 1 < FoundServerColumnCount ? cells[c].leftJustified(width[c] + ColumnGap)
                                                   : cells[c];
        }
        return text + QLatin1Char('\n');
    };
    QString out = line(FoundServerColumnHeaders());
    for (int r = 1; r <= list_.Count(); ++r) out += line(Cells(list_, r));
    return out.toUtf8();
}

QByteArray ResultWriter::Csv() const {
    return FoundServerCsv(list_, forms_).toUtf8();
}

QByteArray ResultWriter::Json() const {
    QByteArray out = "[";
    for (int r = 1; r <= list_.Count(); ++r) {
        out += r == 1 ? "\n  " : ",\n  ";
        out += ObjectText(RowFields(r));
    }
    out += list_.Count() > 0 ? "\n]\n" : "]\n";
    return out;
}

QByteArray ResultWriter::JsonLines() const {
    QByteArray out;
    for (int r = 1; r <= list_.Count(); ++r) out += ObjectText(RowFields(r)) + '\n';
    return out;
}

JsonFieldList ResultWriter::RowFields(int r) const {
    const QString type = list_.SubItem(r, TypeSubItem);
    const QString game = ProbeTagCaption(type);
    const QString ip = list_.SubItem(r, IPSubItem);
    const auto port = FoundRowGamePort(list_, r, forms_);
    const auto found = ReadFoundRow(list_, r);
    JsonFieldList fields{
        {QStringLiteral("Name"), list_.Text(r)},
        {QStringLiteral("Type"), type},
        {QStringLiteral("Players"), list_.SubItem(r, PlayersSubItem)},
        {QStringLiteral("IP"), ip},
        {QStringLiteral("game"), game},
        {QStringLiteral("port"), port ? QJsonValue(*port) : QJsonValue()},
        {QStringLiteral("ip"), ip},
        // The protocol the row's server is asked in, which tells scripts how to read it.
        {QStringLiteral("family"),
         found ? QJsonValue(GameAt(found->game).family->Name()) : QJsonValue()},
    };
    if (extraJson_) {
        const JsonFieldList extra = extraJson_(r);
        fields.insert(fields.end(), extra.begin(), extra.end());
    }
    return fields;
}

QByteArray ResultWriter::ValueText(const QJsonValue& value) {
    return JsonText(value);
}

QByteArray ResultWriter::ObjectText(const JsonFieldList& fields) {
    QByteArray out = "{";
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0) out += ", ";
        out += JsonText(fields[f].first) + ": " + JsonText(fields[f].second);
    }
    out += '}';
    return out;
}

}  // namespace qv
