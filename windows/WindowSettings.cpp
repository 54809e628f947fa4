#include "windows/WindowSettings.h"

#include <QSettings>

namespace qv {

namespace {

bool ReadChoice(const QString& key) {
    const QSettings settings(SettingsOrganisation, SettingsApplication);
    return settings.value(key, false).toBool();
}

void WriteChoice(const QString& key, bool on) {
    QSettings settings(SettingsOrganisation, SettingsApplication);
    settings.setValue(key, on);
}

}  // namespace

bool ReadAskAfterEveryScan() {
    return ReadChoice(AskAfterEveryScanKey);
}

void WriteAskAfterEveryScan(bool on) {
    WriteChoice(AskAfterEveryScanKey, on);
}

bool ReadKeepListCurrent() {
    return ReadChoice(KeepListCurrentKey);
}

void WriteKeepListCurrent(bool on) {
    WriteChoice(KeepListCurrentKey, on);
}

}  // namespace qv
