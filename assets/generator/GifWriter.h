#pragma once

#include <QByteArray>

class QImage;

namespace qv {

// Writes an 8-bit indexed picture as a single-frame GIF89a file. Qt reads GIF but cannot write
// it, and the program's glyphs and logo need GIF's one transparent palette index.
class GifWriter {
public:
    // `picture` must be QImage::Format_Indexed8; its colour table becomes the global colour
    // table, padded with black to the next power of two (at least 2 entries). A
    // `transparentIndex` of -1 writes no transparency.
    static QByteArray encode(const QImage& picture, int transparentIndex);
};

}  // namespace qv
