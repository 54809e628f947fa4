#pragma once

#include <QString>

namespace qv {

// "Quorvalinth v" major "." minor "." revision, each a plain decimal without leading zeros.
QString MainCaption();
// The file version as the version texts write it: minor two digits, revision four ("0.05.0018").
QString FileVersionText();

}  // namespace qv
