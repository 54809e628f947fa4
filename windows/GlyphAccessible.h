#pragma once

#include <QAccessibleWidget>

namespace qv {

class PictureBox;

// What an assistive-technology client sees of a title-band glyph: a button with its name and one
// press action. The press is queued onto the event loop, so the client's call returns before the
// glyph's handler runs (the close glyph ends the process).
class GlyphAccessible : public QAccessibleWidget {
public:
    explicit GlyphAccessible(PictureBox* glyph);

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Qt's accessibility layer asks here for every object: a glyph with a press action gets this
    // interface, anything else none.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);
};

}  // namespace qv
