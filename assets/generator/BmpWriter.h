#pragma once

#include <QByteArray>

class QImage;

namespace qv {

// Writes a picture as a 24-bit, uncompressed (BI_RGB), bottom-up Windows bitmap. Written by hand
// rather than through QImageWriter so the exact layout does not depend on how Qt picks a depth.
class BmpWriter {
public:
    static QByteArray encode(const QImage& picture);
};

}  // namespace qv
