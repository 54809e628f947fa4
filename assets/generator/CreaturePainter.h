#pragma once

#include <QRectF>

class QPainter;

namespace qv {

// The program's mascot: a dark grey robot with eight jointed legs, red eyes and orange lights,
// seen from above with its head to the top. One drawing serves every picture that shows it, from
// the 211-pixel splash down to the 16-pixel icon, so the figure stays the same at every size.
class CreaturePainter {
public:
    // Draws the creature so that it fills `box`, on whatever is already in the painter's device.
    // Strokes never get thinner than about one and a half device pixels, so the legs survive
    // at icon size.
    static void paint(QPainter& painter, const QRectF& box);
};

}  // namespace qv
