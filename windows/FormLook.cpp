#include "windows/FormLook.h"

#include "platform/FontObject.h"

namespace qv {

QFont MsSansSerifFont() {
    FontObject font;
    font.Name = QStringLiteral("MS Sans Serif");
    font.Size = 8.25;
    font.Weight = 400;
    return font.ToQFont();
}

QFont VerdanaBoldFont() {
    FontObject font;
    font.Name = QStringLiteral("Verdana");
    font.Size = 11.25;
    font.Weight = 700;
    return font.ToQFont();
}

}  // namespace qv
