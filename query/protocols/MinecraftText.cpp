#include "query/protocols/MinecraftText.h"

#include "query/CleanText.h"

namespace qv {
namespace {

constexpr QChar FormatMark(0x00A7);

}  // namespace

QString MinecraftLine(const QByteArray& raw) {
    QByteArray oneLine = raw;
    oneLine.replace('\n', ' ');
    const QString clean = CleanText(oneLine);
    QString shown;
    shown.reserve(clean.size());
    for (qsizetype i = 0; i < clean.size(); ++i) {
        if (clean[i] != FormatMark) {
            shown += clean[i];
            continue;
        }
        // The code's character, both halves of it when it lies beyond the first plane.
        ++i;
        if (i + 1 < clean.size() && clean[i].isHighSurrogate() && clean[i + 1].isLowSurrogate()) {
            ++i;
        }
    }
    return shown.simplified();
}

QString MinecraftLine(const QString& text) {
    return MinecraftLine(text.toUtf8());
}

}  // namespace qv
