#pragma once

#include <QAccessible>

namespace qv {

// Makes Qt ask `factory` for the accessible interface of every object from now on, once per
// process whatever the number of calls: Qt keeps every factory installed and would ask a factory
// installed twice twice over. A widget class calls it when one of its objects is made, so that
// its interface is in place before an assistive-technology client can ask for it.
void InstallAccessibleFactory(QAccessible::InterfaceFactory factory);

}  // namespace qv
