#pragma once

#include <QRgb>

#include "xpbutton/OleColor.h"

namespace qv {

// Turns a stored colour into the pixel value to paint. System colours go through one table mapped
// from the application's palette (see SystemColors.cpp); plain colours are only re-packed.
QRgb ResolveColor(OleColor colour);

// The packed form of an opaque pixel value: the inverse of ResolveColor for plain colours.
OleColor FromRgb(QRgb pixel);

}  // namespace qv
