#include "headless/Quoted.h"

namespace qv {
namespace {

// The escape that stands for `c`, or the empty text when the character may be shown as it is.
QString Escape(char32_t c) {
    switch (c) {
        case U'\n':
            return QStringLiteral("\\n");
        case U'\t':
            return QStringLiteral("\\t");
        case U'\r':
            return QStringLiteral("\\r");
        default:
            break;
    }
    switch (QChar::category(c)) {
        case QChar::Other_Control:
            // C0, DEL and C1 all lie below U+0100.
            return QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Surrogate:
            return c <= 0xFFFF
                       ? QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'))
                       : QStringLiteral("\\U%1").arg(static_cast<uint>(c), 8, 16, QLatin1Char('0'));
        default:
            return QString();
    }
}

}  // namespace

QString Shown(QStringView text) {
    // Each character with its escape; one character, escaped or not, counts as its printed length,
    // and an escape is never split.
    QString shown;
    qsizetype length = 0;
    const QString ellipsis = QStringLiteral("\u2026");
    for (qsizetype i = 0; i < text.size();) {
        const QChar unit = text[i];
        char32_t c = unit.unicode();
        qsizetype units = 1;
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text[i + 1]);
            units = 2;
        }
        const QString escape = Escape(c);
        const qsizetype pieceLength = escape.isEmpty() ? 1 : escape.size();
        // A cut keeps room for its marker, so the shown text never passes the limit.
        const bool last = i + units == text.size();
        if (length + pieceLength > ShownArgumentLength - (last ? 0 : 1)) {
            return shown + ellipsis;
        }
        shown += escape.isEmpty() ? text.sliced(i, units).toString() : escape;
        length += pieceLength;
        i += units;
    }
    return shown;
}

QString Quoted(QStringView text) {
    return QLatin1Char('\'') + Shown(text) + QLatin1Char('\'');
}

}  // namespace qv
