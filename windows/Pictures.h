#pragma once

#include <QPixmap>

namespace qv {

// A picture from the compiled-in resources (assets/Assets.h names them); an empty pixmap when it
// is missing, so that the windows still open.
QPixmap LoadPicture(const char* path);

}  // namespace qv
