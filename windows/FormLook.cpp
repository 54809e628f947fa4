#include "windows/FormLook.h"

#include <QFontDatabase>

#include "platform/FontMapping.h"

namespace qv {
namespace {

QFont PixelFont(const QStringList& families, int pixelSize, QFont::Weight weight) {
    QFont font(FirstInstalledFamily(families));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // Grey-level antialiasing only, as the buttons draw their captions.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

constexpr int SmallPixelSize = 11;  // 8.25 pt at 96 dpi
constexpr int TitlePixelSize = 15;  // 11.25 pt at 96 dpi

}  // namespace

QString FirstInstalledFamily(const QStringList& families) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive)) return family;
    }
    return families.isEmpty() ? QString() : families.back();
}

QFont MsSansSerifFont() {
    // The same stand-in as the buttons' captions.
    return PixelFont({SubstituteFamily(QStringLiteral("MS Sans Serif"))}, SmallPixelSize,
                     QFont::Normal);
}

QFont OctetBoxFont() {
    return PixelFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans")},
                     SmallPixelSize, QFont::Normal);
}

QFont VerdanaBoldFont() {
    return PixelFont({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")}, TitlePixelSize,
                     QFont::Bold);
}

}  // namespace qv
