#include "windows/AccessibleFactory.h"

#include <algorithm>
#include <vector>

namespace qv {

void InstallAccessibleFactory(QAccessible::InterfaceFactory factory) {
    // Widgets are made on the GUI thread only, so the list needs no lock.
    static std::vector<QAccessible::InterfaceFactory> installed;
    if (std::find(installed.begin(), installed.end(), factory) != installed.end()) return;
    installed.push_back(factory);
    QAccessible::installFactory(factory);
}

}  // namespace qv
