#pragma once

#include <QString>
#include <QStringView>

namespace qv {

// The longest piece of a user's argument a message shows, in characters, the marker of a cut
// included.
inline constexpr qsizetype ShownArgumentLength = 80;

// A user's argument as a message shows it: every character that would act on the terminal or
// vanish from sight written as an escape (a control character as \n, \t, \r or \xHH; a format
// character, a line or paragraph separator or a lone surrogate as \uHHHH or \UHHHHHHHH), and the
// whole cut to ShownArgumentLength characters, ending in "…" when something was left out. Every
// message that repeats what was typed goes through here, so that none can move the cursor, clear
// the screen, split its line or fill the terminal.
QString Shown(QStringView text);

// The same between single quotes, the form the messages name a value in.
QString Quoted(QStringView text);

}  // namespace qv
