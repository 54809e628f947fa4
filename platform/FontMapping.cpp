#include "platform/FontMapping.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace qv {
namespace {

constexpr double DesignDotsPerInch = 96.0;
constexpr double PointsPerInch = 72.0;

struct FaceSubstitute {
    const char* face;
    const char* candidates[2];
};

// "MS Sans Serif" has one stand-in everywhere, the buttons' captions and the rest of the window
// alike: Liberation Sans, whose widths at 11 px match the classic face's. Measured at 11 px:
//   text               Liberation Sans   DejaVu Sans   designed
//   "Range"            32                35            32 (the label's size)
//   "Battlefield 1942" 76                88            must fit beside the box, short of the
//                                                       port box that covers the last 9 px
//   "Quick refresh"    65                73
// DejaVu Sans, about 15% wider, cut the check boxes' captions; it stays as the fallback only.
constexpr FaceSubstitute FaceSubstitutes[] = {
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    {"Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    {"Tahoma", {"DejaVu Sans", "Liberation Sans"}},
    {"Verdana", {"DejaVu Sans", "Liberation Sans"}},
    {"Arial", {"Liberation Sans", "DejaVu Sans"}},
};

}  // namespace

QString SubstituteFamily(const QString& name) {
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(name, Qt::CaseInsensitive)) return name;
    for (const FaceSubstitute& entry : FaceSubstitutes) {
        if (name.compare(QLatin1String(entry.face), Qt::CaseInsensitive) != 0) continue;
        for (const char* candidate : entry.candidates) {
            if (installed.contains(QLatin1String(candidate), Qt::CaseInsensitive))
                return QLatin1String(candidate);
        }
    }
    return name;
}

QFont ToQFont(const FontObject& description) {
    QFont font(SubstituteFamily(description.Name));
    // Windows asks for the character height -round(points * dpi / 72), which Qt's pixel size
    // matches.
    font.setPixelSize(std::max(
        1, static_cast<int>(std::lround(description.Size * DesignDotsPerInch / PointsPerInch))));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(description.Weight, 1, 1000)));
    font.setItalic(description.Italic);
    font.setUnderline(description.Underline);
    font.setStrikeOut(description.Strikethrough);
    // Glyphs are drawn solid, as the classic bitmap faces are: every text pixel has exactly the
    // text colour, and the look does not depend on the screen's antialiasing settings.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

FontObject FontObjectFromQFont(const QFont& font) {
    FontObject result;
    result.Name = font.family();
    if (font.pointSizeF() > 0)
        result.Size = font.pointSizeF();
    else
        result.Size = font.pixelSize() * PointsPerInch / DesignDotsPerInch;
    result.Weight = static_cast<int>(font.weight());
    result.Italic = font.italic();
    result.Underline = font.underline();
    result.Strikethrough = font.strikeOut();
    result.Charset = 0;
    return result;
}

}  // namespace qv
