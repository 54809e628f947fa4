#include "windows/GlyphAccessible.h"

#include "windows/PictureBox.h"

namespace qv {

GlyphAccessible::GlyphAccessible(PictureBox* glyph)
    : QAccessibleWidget(glyph, QAccessible::Button) {}

QStringList GlyphAccessible::actionNames() const {
    return {pressAction()};
}

void GlyphAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction()) static_cast<PictureBox*>(widget())->AccessiblePress();
}

QAccessibleInterface* GlyphAccessible::Factory(const QString&, QObject* object) {
    auto* glyph = qobject_cast<PictureBox*>(object);
    if (glyph && glyph->HasAccessiblePress()) return new GlyphAccessible(glyph);
    return nullptr;
}

}  // namespace qv
