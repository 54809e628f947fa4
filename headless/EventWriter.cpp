#include "headless/EventWriter.h"

#include <QStringList>

namespace qv {
namespace {

// A value as JSON writes it: a name in its quotes, so that blanks and odd characters in it stay
// readable on one line.
QString ValueText(const QJsonValue& value) {
    return QString::fromUtf8(ResultWriter::ValueText(value));
}

// For people: the time, the event, the game and where it is, then what it is about.
QByteArray TableLine(const WatchEvent& e) {
    const QJsonValue port = FieldValue(e.fields, u"port");
    QString line = ServerWatch::IsoTime(e.at) + QLatin1Char(' ') + e.event.leftJustified(7) +
                   QLatin1Char(' ') + FieldValue(e.fields, u"game").toString() + QLatin1Char(' ') +
                   FieldValue(e.fields, u"ip").toString() +
                   (port.isDouble() ? QLatin1Char(':') + QString::number(port.toInt()) : QString());
    if (e.event == QLatin1String("down")) {
        line += QStringLiteral(" no answer since ") + FieldValue(e.fields, u"since").toString();
    } else if (e.event == QLatin1String("changed")) {
        QStringList moved;
        for (const auto& [key, value] : e.fields) {
            // The identity is written already, and the cells the list shows repeat the fields.
            static const QStringList skipped{"game", "ip", "port", "Name", "Players", "IP"};
            if (!skipped.contains(key)) moved << key + QLatin1Char('=') + ValueText(value);
        }
        line += QLatin1Char(' ') + moved.join(QLatin1Char(' '));
    } else {
        line += QLatin1Char(' ') + ValueText(FieldValue(e.fields, u"name")) + QLatin1Char(' ') +
                FieldValue(e.fields, u"Players").toString() + QLatin1Char(' ') +
                FieldValue(e.fields, u"map").toString();
    }
    return (line.trimmed() + QLatin1Char('\n')).toUtf8();
}

}  // namespace

QByteArray EventWriter::Line(const WatchEvent& event, OutputFormat format) {
    if (format != OutputFormat::Jsonl) return TableLine(event);
    JsonFieldList fields{{QStringLiteral("event"), event.event},
                         {QStringLiteral("time"), ServerWatch::IsoTime(event.at)}};
    fields.insert(fields.end(), event.fields.begin(), event.fields.end());
    return ResultWriter::ObjectText(fields) + '\n';
}

void EventWriter::Write(const WatchEvent& event) const {
    const QByteArray line = Line(event, format_);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out_);
    std::fflush(out_);
}

}  // namespace qv
