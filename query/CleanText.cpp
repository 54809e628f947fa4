#include "query/CleanText.h"

#include <QStringDecoder>

#include "scanner/CodePoints.h"

namespace qv {

QString CleanText(const QByteArray& raw) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (utf8.hasError()) text = QString::fromLatin1(raw);
    QString clean;
    clean.reserve(text.size());
    // By code point: tags and other format characters lie beyond the first plane.
    ForEachCodePoint(text, [&clean](char32_t c, QStringView units) {
        if (!ActsInsteadOfShowing(c)) clean += units;
    });
    return clean;
}

}  // namespace qv
