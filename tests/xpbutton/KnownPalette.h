#pragma once

#include <QApplication>
#include <QPalette>

namespace qv::test {

// A palette with a colour of its own for every role the system-colour table reads, so that a test
// can expect literal colours whatever style or theme the machine has. The window colour stays
// white, the classic background of an edit area and of the button's cleared image.
inline void InstallKnownPalette() {
    QPalette palette;
    const struct {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QColor colour;
    } roles[] = {
        {QPalette::Active, QPalette::Base, QColor(255, 255, 255)},
        {QPalette::Active, QPalette::WindowText, QColor(6, 0, 6)},
        {QPalette::Active, QPalette::Text, QColor(8, 0, 8)},
        {QPalette::Active, QPalette::Button, QColor(236, 233, 216)},
        {QPalette::Active, QPalette::ButtonText, QColor(18, 0, 18)},
        {QPalette::Active, QPalette::Highlight, QColor(49, 106, 197)},
        {QPalette::Inactive, QPalette::Highlight, QColor(122, 150, 223)},
        {QPalette::Disabled, QPalette::Text, QColor(172, 168, 153)},
    };
    for (const auto& r : roles) palette.setColor(r.group, r.role, r.colour);
    QApplication::setPalette(palette);
}

}  // namespace qv::test
