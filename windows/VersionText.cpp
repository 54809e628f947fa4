#include "windows/VersionText.h"

#include "quorvalinth/Version.h"

namespace qv {

QString MainCaption() {
    return QStringLiteral("Quorvalinth v%1.%2.%3")
        .arg(VersionMajor)
        .arg(VersionMinor)
        .arg(VersionRevision);
}

QString FileVersionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(VersionMajor)
        .arg(VersionMinor, 2, 10, QLatin1Char('0'))
        .arg(VersionRevision, 4, 10, QLatin1Char('0'));
}

}  // namespace qv
