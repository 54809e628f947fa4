#include "query/CleanText.h"

#include <QStringDecoder>

namespace qv {
namespace {

// Whole Unicode categories, so that a character added to one of them later is dropped as well.
bool ActsInsteadOfShowing(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString CleanText(const QByteArray& raw) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (utf8.hasError()) text = QString::fromLatin1(raw);
    QString clean;
    clean.reserve(text.size());
    // By code point: tags and other format characters lie beyond the first plane. A lone
    // surrogate cannot come out of either decoder.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const char32_t c = units == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                      : static_cast<char32_t>(text[i].unicode());
        if (!ActsInsteadOfShowing(c)) clean += QStringView(text).sliced(i, units);
        i += units;
    }
    return clean;
}

}  // namespace qv
