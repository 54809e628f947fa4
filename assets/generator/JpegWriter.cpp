#include "assets/generator/JpegWriter.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace qv {

namespace {

constexpr double InvSqrt2 = 1.0 / std::numbers::sqrt2;

// Coefficient order in the stream: zigzag position -> row-major index within the 8 x 8 block.
constexpr std::array<int, 64> ZigZag{
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The example quantisation tables of the JPEG standard, row-major.
constexpr std::array<int, 64> LumaQuant{
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> ChromaQuant{
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The example Huffman tables of the JPEG standard: code counts per length 1..16, then symbols.
struct HuffmanSpec {
    std::array<uint8_t, 16> counts;
    std::vector<uint8_t> symbols;
};

const HuffmanSpec DcLuma{{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanSpec DcChroma{{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanSpec AcLuma{
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
     0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
     0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
     0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
     0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
     0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
     0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
     0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
     0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
     0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
const HuffmanSpec AcChroma{
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
     0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
     0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
     0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
     0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
     0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
     0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
     0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
     0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
     0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

struct Code {
    uint16_t bits = 0;
    uint8_t length = 0;
};

// Canonical codes: within each length, consecutive values; one more bit doubles the value.
std::array<Code, 256> buildCodes(const HuffmanSpec& spec) {
    std::array<Code, 256> codes{};
    int code = 0, k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < spec.counts[length - 1]; ++i) {
            codes[spec.symbols[k++]] = {uint16_t(code), uint8_t(length)};
            ++code;
        }
        code <<= 1;
    }
    return codes;
}

std::array<int, 64> scaledTable(const std::array<int, 64>& base, int quality) {
    quality = std::clamp(quality, 1, 100);
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::array<int, 64> table{};
    for (int i = 0; i < 64; ++i) table[i] = std::clamp((base[i] * scale + 50) / 100, 1, 255);
    return table;
}

// Entropy-coded data: bits most significant first, with a zero byte stuffed after every 0xFF
// so a decoder never mistakes data for a marker.
class BitWriter {
public:
    explicit BitWriter(QByteArray& out) : out_(out) {}
    void put(uint32_t bits, int length) {
        for (int i = length - 1; i >= 0; --i) {
            byte_ = uint8_t(byte_ << 1 | ((bits >> i) & 1));
            if (++count_ == 8) flushByte();
        }
    }
    void put(const Code& code) {
        if (code.length == 0) throw std::logic_error("symbol missing from Huffman table");
        put(code.bits, code.length);
    }
    // Pads the last byte with one bits, as the standard asks.
    void finish() {
        while (count_ != 0) put(1, 1);
    }

private:
    void flushByte() {
        out_.append(char(byte_));
        if (byte_ == 0xFF) out_.append(char(0));
        byte_ = 0;
        count_ = 0;
    }
    QByteArray& out_;
    uint8_t byte_ = 0;
    int count_ = 0;
};

int bitLength(int value) {
    int n = 0;
    for (value = std::abs(value); value != 0; value >>= 1) ++n;
    return n;
}

void putMarker(QByteArray& out, int marker, int length) {
    out.append(char(0xFF));
    out.append(char(marker));
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
}

class BlockEncoder {
public:
    BlockEncoder(const std::array<int, 64>& quant, const HuffmanSpec& dc, const HuffmanSpec& ac)
        : quant_(quant), dc_(buildCodes(dc)), ac_(buildCodes(ac)) {}

    // `samples` are level-shifted values, row-major.
    void encode(const std::array<double, 64>& samples, BitWriter& bits) {
        std::array<int, 64> coefficients{};
        for (int v = 0; v < 8; ++v) {
            for (int u = 0; u < 8; ++u) {
                double sum = 0;
                for (int y = 0; y < 8; ++y) {
                    for (int x = 0; x < 8; ++x)
                        sum += samples[y * 8 + x] * cosine(x, u) * cosine(y, v);
                }
                const double cu = u == 0 ? InvSqrt2 : 1.0, cv = v == 0 ? InvSqrt2 : 1.0;
                coefficients[v * 8 + u] =
                    int(std::lround(0.25 * cu * cv * sum / quant_[v * 8 + u]));
            }
        }

        const int dc = coefficients[0];
        const int diff = dc - previousDc_;
        previousDc_ = dc;
        putValue(bits, dc_[bitLength(diff)], diff);

        int run = 0;
        for (int k = 1; k < 64; ++k) {
            const int value = coefficients[ZigZag[k]];
            if (value == 0) {
                ++run;
                continue;
            }
            for (; run > 15; run -= 16) bits.put(ac_[0xF0]);  // sixteen zeros
            putValue(bits, ac_[(run << 4) | bitLength(value)], value);
            run = 0;
        }
        if (run > 0) bits.put(ac_[0x00]);  // end of block
    }

    const std::array<int, 64>& quant() const { return quant_; }

private:
    static double cosine(int x, int u) { return std::cos((2 * x + 1) * u * std::numbers::pi / 16); }

    // A category code followed by the value's low bits; negative values are sent one less.
    static void putValue(BitWriter& bits, const Code& code, int value) {
        bits.put(code);
        const int length = bitLength(value);
        if (length > 0) bits.put(uint32_t(value < 0 ? value + (1 << length) - 1 : value), length);
    }

    std::array<int, 64> quant_;
    std::array<Code, 256> dc_, ac_;
    int previousDc_ = 0;
};

void putHuffmanTable(QByteArray& out, int classAndId, const HuffmanSpec& spec) {
    out.append(char(classAndId));
    for (uint8_t c : spec.counts) out.append(char(c));
    for (uint8_t s : spec.symbols) out.append(char(s));
}

}  // namespace

QByteArray JpegWriter::encode(const QImage& picture, int quality) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    BlockEncoder luma(scaledTable(LumaQuant, quality), DcLuma, AcLuma);
    BlockEncoder blue(scaledTable(ChromaQuant, quality), DcChroma, AcChroma);
    BlockEncoder red(scaledTable(ChromaQuant, quality), DcChroma, AcChroma);

    QByteArray out;
    out.append(char(0xFF));
    out.append(char(0xD8));  // start of image

    putMarker(out, 0xE0, 16);  // JFIF header, square pixels
    out.append("JFIF", 5);
    for (int b : {1, 1, 0, 0, 1, 0, 1, 0, 0}) out.append(char(b));

    putMarker(out, 0xDB, 2 + 2 * 65);
    for (int id = 0; id < 2; ++id) {
        out.append(char(id));
        const auto& table = id == 0 ? luma.quant() : blue.quant();
        for (int k = 0; k < 64; ++k) out.append(char(table[ZigZag[k]]));
    }

    putMarker(out, 0xC0, 8 + 3 * 3);  // baseline frame
    out.append(char(8));
    out.append(char(h >> 8));
    out.append(char(h & 0xFF));
    out.append(char(w >> 8));
    out.append(char(w & 0xFF));
    out.append(char(3));
    for (int id = 1; id <= 3; ++id) {
        out.append(char(id));
        out.append(char(0x11));  // full resolution for every component
        out.append(char(id == 1 ? 0 : 1));
    }

    const HuffmanSpec* tables[] = {&DcLuma, &AcLuma, &DcChroma, &AcChroma};
    int dhtLength = 2;
    for (const HuffmanSpec* t : tables) dhtLength += 17 + int(t->symbols.size());
    putMarker(out, 0xC4, dhtLength);
    putHuffmanTable(out, 0x00, DcLuma);
    putHuffmanTable(out, 0x10, AcLuma);
    putHuffmanTable(out, 0x01, DcChroma);
    putHuffmanTable(out, 0x11, AcChroma);

    putMarker(out, 0xDA, 6 + 2 * 3);
    out.append(char(3));
    for (int id = 1; id <= 3; ++id) {
        out.append(char(id));
        out.append(char(id == 1 ? 0x00 : 0x11));
    }
    for (int b : {0, 63, 0}) out.append(char(b));

    BitWriter bits(out);
    for (int by = 0; by < h; by += 8) {
        for (int bx = 0; bx < w; bx += 8) {
            std::array<double, 64> y{}, cb{}, cr{};
            for (int i = 0; i < 64; ++i) {
                // Blocks past the right or bottom edge repeat the last column or row.
                const int px = std::min(bx + i % 8, w - 1), py = std::min(by + i / 8, h - 1);
                const QRgb c = rgb.pixel(px, py);
                const double r = qRed(c), g = qGreen(c), b = qBlue(c);
                y[i] = 0.299 * r + 0.587 * g + 0.114 * b - 128;
                cb[i] = -0.168736 * r - 0.331264 * g + 0.5 * b;
                cr[i] = 0.5 * r - 0.418688 * g - 0.081312 * b;
            }
            luma.encode(y, bits);
            blue.encode(cb, bits);
            red.encode(cr, bits);
        }
    }
    bits.finish();
    out.append(char(0xFF));
    out.append(char(0xD9));  // end of image
    return out;
}

}  // namespace qv
