#pragma once

#include <QFont>
#include <QString>

#include "xpbutton/FontObject.h"

namespace qv {

// The Qt font to lay text out with. The pixel size is fixed at 96 dots per inch (8.25 pt gives 11
// pixels) whatever the screen reports, because the button is designed in 96-dpi pixels. A face that
// is not installed is replaced by SubstituteFamily.
QFont ToQFont(const FontObject& font);

// The description of a Qt font, for the container's ambient font.
FontObject FontObjectFromQFont(const QFont& font);

// The installed family drawn for a face name. "MS Sans Serif" and "Microsoft Sans Serif" go to
// Liberation Sans (then DejaVu Sans), whose widths match the classic face's; the window's labels,
// boxes and list take the same family. "Tahoma" and "Verdana", wider faces, go to DejaVu Sans (then
// Liberation Sans). Other missing faces fall back on Qt's own matching.
QString SubstituteFamily(const QString& name);

}  // namespace qv
