#include "assets/generator/GifWriter.h"

#include <QImage>
#include <unordered_map>

#include "assets/generator/LittleEndian.h"

namespace qv {

namespace {

constexpr int MaxCodeBits = 12;
constexpr int MaxCodes = 1 << MaxCodeBits;

// Packs variable-width codes least significant bit first and cuts the stream into the
// length-prefixed sub-blocks of at most 255 bytes that GIF requires.
class CodeStream {
public:
    explicit CodeStream(QByteArray& out) : out_(out) {}

    void put(int code, int width) {
        bits_ |= quint32(code) << bitCount_;
        bitCount_ += width;
        while (bitCount_ >= 8) {
            pushByte(char(bits_ & 0xFF));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    void finish() {
        if (bitCount_ > 0) pushByte(char(bits_ & 0xFF));
        flushBlock();
        out_.append(char(0));  // block terminator
    }

private:
    void pushByte(char byte) {
        block_.append(byte);
        if (block_.size() == 255) flushBlock();
    }
    void flushBlock() {
        if (block_.isEmpty()) return;
        out_.append(char(block_.size()));
        out_.append(block_);
        block_.clear();
    }

    QByteArray& out_;
    QByteArray block_;
    quint32 bits_ = 0;
    int bitCount_ = 0;
};

// LZW over the pixel indices, with clear and end codes and the code width growing from
// minCodeSize + 1 up to 12 bits. When the table is full a clear code starts a fresh one.
void compress(const QImage& picture, int minCodeSize, QByteArray& out) {
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    CodeStream stream(out);

    // Key: prefix code * 256 + next index.
    std::unordered_map<int, int> table;
    int nextCode = endCode + 1;
    int width = minCodeSize + 1;
    auto reset = [&] {
        table.clear();
        nextCode = endCode + 1;
        width = minCodeSize + 1;
    };

    stream.put(clearCode, width);
    int prefix = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            const int index = row[x];
            if (prefix < 0) {
                prefix = index;
                continue;
            }
            const int key = prefix * 256 + index;
            if (auto found = table.find(key); found != table.end()) {
                prefix = found->second;
                continue;
            }
            stream.put(prefix, width);
            if (nextCode < MaxCodes) {
                table.emplace(key, nextCode++);
                // The decoder adds its entries one code later than we do, so it widens its
                // codes only once our next free code has gone past the current width's range.
                if (nextCode > (1 << width) && width < MaxCodeBits) ++width;
            } else {
                stream.put(clearCode, width);
                reset();
            }
            prefix = index;
        }
    }
    if (prefix >= 0) stream.put(prefix, width);
    stream.put(endCode, width);
    stream.finish();
}

}  // namespace

QByteArray GifWriter::encode(const QImage& picture, int transparentIndex) {
    Q_ASSERT(picture.format() == QImage::Format_Indexed8);
    const QList<QRgb> colours = picture.colorTable();

    int tableBits = 1;
    while ((1 << tableBits) < colours.size()) ++tableBits;
    const int tableSize = 1 << tableBits;

    QByteArray out("GIF89a");
    // Logical screen descriptor: global colour table present, 8 bits of colour resolution.
    putWord(out, picture.width());
    putWord(out, picture.height());
    out.append(char(0x80 | (7 << 4) | (tableBits - 1)));
    out.append(char(0));  // background colour index
    out.append(char(0));  // no aspect ratio
    for (int i = 0; i < tableSize; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }

    if (transparentIndex >= 0) {
        // Graphic control extension: disposal "leave in place", transparency flag set.
        out.append(char(0x21));
        out.append(char(0xF9));
        out.append(char(4));
        out.append(char((1 << 2) | 1));
        putWord(out, 0);  // no delay
        out.append(char(transparentIndex));
        out.append(char(0));
    }

    // Image descriptor covering the whole screen, no local table, not interlaced.
    out.append(char(0x2C));
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, picture.width());
    putWord(out, picture.height());
    out.append(char(0));

    const int minCodeSize = std::max(2, tableBits);
    out.append(char(minCodeSize));
    compress(picture, minCodeSize, out);

    out.append(char(0x3B));  // trailer
    return out;
}

}  // namespace qv
