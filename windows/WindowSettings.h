#pragma once

#include <QString>

namespace qv {

// The window's choices that outlive a run of the program, kept with QSettings in the user's
// configuration folder: $XDG_CONFIG_HOME/quorvalinth/quorvalinth.conf (~/.config when the variable
// is unset). The names are fixed here rather than taken from the application object, so that every
// host of the window (the program, the tests) reads the same file. Nothing is written until the
// user makes a choice: a user who never does leaves no file behind.
inline const QString SettingsOrganisation = QStringLiteral("quorvalinth");
inline const QString SettingsApplication = QStringLiteral("quorvalinth");
// Whether each scan run is followed by the status queries over the run's targets; off unless the
// user turned it on from the found-server list's menu.
inline const QString AskAfterEveryScanKey = QStringLiteral("Window/AskAfterEveryScan");

// Whether the list is kept current (LiveList); off unless the user turned it on from the list's
// menu.
inline const QString KeepListCurrentKey = QStringLiteral("Window/KeepListCurrent");

bool ReadAskAfterEveryScan();
void WriteAskAfterEveryScan(bool on);
bool ReadKeepListCurrent();
void WriteKeepListCurrent(bool on);

}  // namespace qv
