#pragma once

#include <QFont>
#include <QMetaType>
#include <QString>

namespace qv {

// The font description that the button keeps and persists: what a classic font object holds.
// It is a plain value so that it can travel in a QVariant through the persisted property set.
struct FontObject {
    QString Name = QStringLiteral("Tahoma");
    double Size = 8.25;  // points
    int Weight = 400;    // 100..900, 400 regular, 700 bold
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int Charset = 0;

    friend bool operator==(const FontObject&, const FontObject&) = default;

    // The Qt font to lay text out with. The pixel size is fixed at 96 dots per inch (8.25 pt gives
    // 11 pixels) whatever the screen reports, because the button is designed in 96-dpi pixels.
    // A face that is not installed is replaced by SubstituteFamily.
    QFont ToQFont() const;

    // The description of a Qt font, for the container's ambient font.
    static FontObject FromQFont(const QFont& font);

    // The installed family drawn for a face name. "MS Sans Serif", "Microsoft Sans Serif" and
    // "Tahoma" go to DejaVu Sans (then Liberation Sans), the closest sans faces Debian ships in
    // its base font packages; other missing faces fall back on Qt's own matching.
    static QString SubstituteFamily(const QString& name);
};

}  // namespace qv

Q_DECLARE_METATYPE(qv::FontObject)
