#include "assets/generator/IcoWriter.h"

#include <QImage>

#include "assets/generator/LittleEndian.h"

namespace qv {

namespace {

constexpr int DirHeaderSize = 6;
constexpr int DirEntrySize = 16;
constexpr int InfoHeaderSize = 40;
constexpr int PaletteEntries = 256;

// Bitmap rows are padded to whole 32-bit words.
int stride(int bytes) {
    return (bytes + 3) / 4 * 4;
}

QByteArray bitmap(const QImage& image, int transparentIndex) {
    const int w = image.width();
    const int h = image.height();
    const int colourStride = stride(w);
    const int maskStride = stride((w + 7) / 8);

    QByteArray out;
    putDword(out, InfoHeaderSize);
    putDword(out, w);
    putDword(out, h * 2);  // colour rows and mask rows together
    putWord(out, 1);       // planes
    putWord(out, 8);       // bits per pixel
    putDword(out, 0);      // BI_RGB
    putDword(out, (colourStride + maskStride) * h);
    putDword(out, 0);
    putDword(out, 0);
    putDword(out, 0);  // all 256 palette entries used
    putDword(out, 0);

    const QList<QRgb> colours = image.colorTable();
    for (int i = 0; i < PaletteEntries; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }

    // Both planes are stored bottom row first.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(colourStride, char(0));
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < w; ++x) row[x] = char(line[x]);
        out.append(row);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, char(0));
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (line[x] == transparentIndex) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

}  // namespace

QByteArray IcoWriter::encode(const QList<QImage>& images, int transparentIndex) {
    QList<QByteArray> bitmaps;
    for (const QImage& image : images) {
        Q_ASSERT(image.format() == QImage::Format_Indexed8);
        bitmaps.append(bitmap(image, transparentIndex));
    }

    QByteArray out;
    putWord(out, 0);  // reserved
    putWord(out, 1);  // type: icon
    putWord(out, quint32(images.size()));

    quint32 offset = DirHeaderSize + DirEntrySize * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        // A width or height of 256 would be written as 0; our icons are far smaller.
        out.append(char(images[i].width()));
        out.append(char(images[i].height()));
        out.append(char(0));  // 0 = 256 palette entries
        out.append(char(0));  // reserved
        putWord(out, 1);      // planes
        putWord(out, 8);      // bits per pixel
        putDword(out, quint32(bitmaps[i].size()));
        putDword(out, offset);
        offset += quint32(bitmaps[i].size());
    }
    for (const QByteArray& b : bitmaps) out.append(b);
    return out;
}

}  // namespace qv
