#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// A string field of a reply (a server's name, a map, a player's name) made fit for a terminal, a
// CSV cell, a JSON value and a table cell: decoded as UTF-8 when it is valid UTF-8 and as Latin-1
// otherwise (older servers send their code page), without any character that acts instead of
// showing (ActsInsteadOfShowing: control and format characters, line and paragraph separators,
// tags). So a name can neither move the cursor, clear the screen, turn the rest of a line around,
// break a CSV line in a reader that honours U+2028, nor look like another name through characters
// nobody sees.
QString CleanText(const QByteArray& raw);

}  // namespace qv
