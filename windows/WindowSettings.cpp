#include "windows/WindowSettings.h"

#include <QSettings>

namespace qv {

bool ReadAskAfterEveryScan() {
    const QSettings settings(SettingsOrganisation, SettingsApplication);
    return settings.value(AskAfterEveryScanKey, false).toBool();
}

void WriteAskAfterEveryScan(bool on) {
    QSettings settings(SettingsOrganisation, SettingsApplication);
    settings.setValue(AskAfterEveryScanKey, on);
}

}  // namespace qv
