#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// A string field of a reply made fit for a terminal, a CSV cell or a JSON value: decoded as UTF-8
// when it is valid UTF-8 and as Latin-1 otherwise (older servers send their code page), with every
// control character and every bidirectional override removed, so that a server name can neither
// move the cursor, clear the screen, nor turn the rest of a line around.
QString CleanText(const QByteArray& raw);

}  // namespace qv
