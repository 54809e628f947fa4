#include "headless/Quoted.h"

#include "scanner/CodePoints.h"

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
    if (!ActsInsteadOfShowing(c)) return QString();
    // C0, DEL and C1 all lie below U+0100.
    if (QChar::category(c) == QChar::Other_Control) {
        return QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
    }
    return c <= 0xFFFF ? QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'))
                       : QStringLiteral("\\U%1").arg(static_cast<uint>(c), 8, 16, QLatin1Char('0'));
}

}  // namespace

QString Shown(QStringView text) {
    // Each character with its escape; one character, escaped or not, counts as its printed length,
    // and an escape is never split.
    QString shown;
    qsizetype length = 0;
    qsizetype done = 0;  // units of `text` shown so far
    bool cut = false;
    ForEachCodePoint(text, [&](char32_t c, QStringView units) {
        if (cut) return;
        const QString escape = Escape(c);
        const qsizetype pieceLength = escape.isEmpty() ? 1 : escape.size();
        // A cut keeps room for its marker, so the shown text never passes the limit.
        const bool last = done + units.size() == text.size();
        if (length + pieceLength > ShownArgumentLength - (last ? 0 : 1)) {
            cut = true;
            return;
        }
        shown += escape.isEmpty() ? units.toString() : escape;
        length += pieceLength;
        done += units.size();
    });
    return cut ? shown + QStringLiteral("\u2026") : shown;
}

QString Quoted(QStringView text) {
    return QLatin1Char('\'') + Shown(text) + QLatin1Char('\'');
}

}  // namespace qv
