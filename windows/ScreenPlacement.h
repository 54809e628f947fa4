#pragma once

class QWidget;

namespace qv {

// Puts a top-level window in the middle of its screen. The program does this itself because a
// bare X server has no window manager to place new windows, and they would open at (0,0).
void CentreOnScreen(QWidget& window);

}  // namespace qv
