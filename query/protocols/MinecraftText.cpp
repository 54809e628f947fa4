#include "query/protocols/MinecraftText.h"

#include "query/CleanText.h"

namespace qv {
namespace {

constexpr QChar FormatMark(0x00A7);

}  // namespace

QString MinecraftLine(const QByteArray& raw, qsizetype longest) {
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
    shown = shown.simplified();
    if (shown.size() > longest) {
        // A cut between the two halves of a surrogate pair would leave half a character.
        shown.truncate(longest > 0 && shown[longest - 1].isHighSurrogate() ? longest - 1 : longest);
        shown = shown.trimmed();
    }
    return shown;
}

QString MinecraftLine(const QString& text, qsizetype longest) {
    return MinecraftLine(text.toUtf8(), longest);
}

}  // namespace qv
