#pragma once

#include <QRegion>

#include "xpbutton/Region.h"

namespace qv {

// A button's window shape as Qt's window mask takes it.
QRegion ToQRegion(const Region& shape);

}  // namespace qv
