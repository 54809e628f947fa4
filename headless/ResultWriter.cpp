#include "headless/ResultWriter.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "scanner/FoundServerCsv.h"
#include "scanner/IPv4Text.h"
#include "scanner/ProbeTag.h"

namespace qv {
namespace {

// Gap between two columns of the table.
constexpr int ColumnGap = 2;

}  // namespace

ResultWriter::ResultWriter(const FoundServerList& list, PortOfGame portOfGame)
    : list_(list), portOfGame_(std::move(portOfGame)) {}

QByteArray ResultWriter::Write(OutputFormat format) const {
    switch (format) {
        case OutputFormat::Table:
            return Table();
        case OutputFormat::Csv:
            return Csv();
        case OutputFormat::Json:
            return Json();
    }
    return Table();
}

QByteArray ResultWriter::Table() const {
    // Widths in characters, not bytes, so that "²" takes one column like any other letter.
    std::array<qsizetype, 4> width{};
    for (int c = 0; c < 4; ++c) width[c] = FoundServerColumnHeaders()[c].size();
    for (int r = 1; r <= list_.Count(); ++r) {
        width[0] = std::max(width[0], list_.Text(r).size());
        for (int n = 1; n < 4; ++n) width[n] = std::max(width[n], list_.SubItem(r, n).size());
    }
    auto line = [&width](const std::array<QString, 4>& cells) {
        QString text;
        for (int c = 0; c < 4; ++c) {
            text += c < 3 ? cells[c].leftJustified(width[c] + ColumnGap) : cells[c];
        }
        return text + QLatin1Char('\n');
    };
    QString out = line(FoundServerColumnHeaders());
    for (int r = 1; r <= list_.Count(); ++r) {
        out += line({list_.Text(r), list_.SubItem(r, 1), list_.SubItem(r, 2), list_.SubItem(r, 3)});
    }
    return out.toUtf8();
}

QByteArray ResultWriter::Csv() const {
    return FoundServerCsv(list_).toUtf8();
}

QString ResultWriter::JsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            default:
                if (c.unicode() < 0x20) {
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                } else {
                    out += c;
                }
        }
    }
    return out + QLatin1Char('"');
}

QByteArray ResultWriter::Json() const {
    QString out = QStringLiteral("[");
    for (int r = 1; r <= list_.Count(); ++r) {
        const QString type = list_.SubItem(r, 1);
        const QString game = ProbeTagCaption(type);
        const QString ip = list_.SubItem(r, 3);
        const QString port = portOfGame_ ? portOfGame_(game) : QString();
        std::uint16_t portNumber = 0;
        const bool numeric = ParsePort(port, &portNumber);
        out += r == 1 ? QStringLiteral("\n  {") : QStringLiteral(",\n  {");
        out += QStringLiteral("\"Name\": ") + JsonString(list_.Text(r));
        out += QStringLiteral(", \"Type\": ") + JsonString(type);
        out += QStringLiteral(", \"Players\": ") + JsonString(list_.SubItem(r, 2));
        out += QStringLiteral(", \"IP\": ") + JsonString(ip);
        out += QStringLiteral(", \"game\": ") + JsonString(game);
        out += QStringLiteral(", \"port\": ") +
               (numeric ? QString::number(portNumber) : QStringLiteral("null"));
        out += QStringLiteral(", \"ip\": ") + JsonString(ip);
        if (extraJson_) out += extraJson_(r);
        out += QLatin1Char('}');
    }
    out += list_.Count() > 0 ? QStringLiteral("\n]\n") : QStringLiteral("]\n");
    return out.toUtf8();
}

}  // namespace qv
