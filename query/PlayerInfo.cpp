#include "query/PlayerInfo.h"

#include "query/CleanText.h"

namespace qv {

QString PlayerName(const QByteArray& raw) {
    QString name = CleanText(raw);
    if (name.size() <= MaxPlayerNameLength) return name;
    // A cut between the two halves of a surrogate pair would leave half a character.
    qsizetype keep = MaxPlayerNameLength;
    if (name[keep - 1].isHighSurrogate()) --keep;
    name.truncate(keep);
    return name;
}

}  // namespace qv
