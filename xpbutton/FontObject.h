#pragma once

#include <QMetaType>
#include <QString>

namespace qv {

// The font description that the button keeps and persists: what a classic font object holds. It is
// a plain value so that it can travel in a QVariant through the persisted property set; the surface
// that draws with it turns it into a real font.
struct FontObject {
    QString Name = QStringLiteral("Tahoma");
    double Size = 8.25;  // points
    int Weight = 400;    // 100..900, 400 regular, 700 bold
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int Charset = 0;

    friend bool operator==(const FontObject&, const FontObject&) = default;
};

}  // namespace qv

Q_DECLARE_METATYPE(qv::FontObject)
