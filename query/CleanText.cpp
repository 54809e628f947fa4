#include "query/CleanText.h"

#include <QStringDecoder>

namespace qv {
namespace {

bool IsBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString CleanText(const QByteArray& raw) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (utf8.hasError()) text = QString::fromLatin1(raw);
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        // Cc holds C0, DEL and C1; a lone surrogate cannot come out of either decoder.
        if (c.category() == QChar::Other_Control || IsBidiControl(c.unicode())) continue;
        clean += c;
    }
    return clean;
}

}  // namespace qv
