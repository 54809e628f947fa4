#include "assets/generator/BmpWriter.h"

#include <QImage>

#include "assets/generator/LittleEndian.h"

namespace qv {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
// 96 dots per inch in pixels per metre, the resolution the layout is designed for.
constexpr int PixelsPerMetre = 3780;
}  // namespace

QByteArray BmpWriter::encode(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    const quint32 pixelBytes = quint32(rowBytes * h);
    const quint32 dataOffset = FileHeaderSize + InfoHeaderSize;

    QByteArray out;
    out.append("BM");
    putDword(out, dataOffset + pixelBytes);
    putDword(out, 0);
    putDword(out, dataOffset);

    putDword(out, InfoHeaderSize);
    putDword(out, w);
    putDword(out, h);  // positive height: bottom row first
    putWord(out, 1);
    putWord(out, 24);
    putDword(out, 0);  // BI_RGB
    putDword(out, pixelBytes);
    putDword(out, PixelsPerMetre);
    putDword(out, PixelsPerMetre);
    putDword(out, 0);
    putDword(out, 0);

    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(rowBytes, char(0));
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
        out.append(row);
    }
    return out;
}

}  // namespace qv
