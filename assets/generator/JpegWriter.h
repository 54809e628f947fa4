#pragma once

#include <QByteArray>

class QImage;

namespace qv {

// Writes a baseline (SOF0) JPEG with three components and no chroma subsampling. Qt's writer
// always halves the colour resolution, which smears the background's one-pixel black outline
// into a grey seam two pixels wide; at full colour resolution the outline stays crisp.
class JpegWriter {
public:
    // `quality` follows the usual 1 to 100 scale of the reference encoder's tables.
    static QByteArray encode(const QImage& picture, int quality);
};

}  // namespace qv
