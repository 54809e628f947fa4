#pragma once

#include <QByteArray>
#include <QList>

class QImage;

namespace qv {

// Writes 256-colour icon files: each image as a BITMAPINFOHEADER with doubled height, a
// 256-entry palette, 8-bit colour indices and a 1-bit AND mask. Qt's own ICO writer only writes
// 32-bit images.
class IcoWriter {
public:
    // Every image must be QImage::Format_Indexed8 with at most 256 colours; pixels holding
    // `transparentIndex` are masked out (that palette entry should be black, so the classic
    // AND-then-XOR drawing leaves the screen untouched there).
    static QByteArray encode(const QList<QImage>& images, int transparentIndex);
};

}  // namespace qv
