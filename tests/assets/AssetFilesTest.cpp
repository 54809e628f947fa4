#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdlib>

#include "assets/Assets.h"

// Reads the embedded pictures back the way the program will, and checks the header fields that
// Qt does not report by parsing the files directly.

namespace {

constexpr QRgb SkinColor = qRgb(125, 191, 219);
constexpr QRgb BandTop = qRgb(162, 213, 234);
constexpr QRgb GlyphNormal = qRgb(92, 140, 161);
constexpr QRgb White = qRgb(255, 255, 255);

QByteArray resourceBytes(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

int u8(const QByteArray& b, int at) {
    return quint8(b.at(at));
}
int u16(const QByteArray& b, int at) {
    return u8(b, at) | u8(b, at + 1) << 8;
}
qint32 i32(const QByteArray& b, int at) {
    return qint32(quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16);
}
int be16(const QByteArray& b, int at) {
    return u8(b, at) << 8 | u8(b, at + 1);
}

bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string rgbText(QRgb c) {
    return "RGB(" + std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," +
           std::to_string(qBlue(c)) + ")";
}

// "close_hover_gif" for ":/assets/close_hover.gif".
std::string testName(const char* path) {
    std::string name = QString::fromLatin1(path).section('/', -1).toStdString();
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

QImage readPicture(const char* path, int index = 0) {
    QImageReader reader(QString::fromLatin1(path));
    if (index > 0) reader.jumpToImage(index);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// ---- File formats ---------------------------------------------------------------------------

enum class Kind { Bmp, Jpeg, Ico, Gif };

struct PictureFile {
    const char* path;
    Kind kind;
    int width, height;
    int paletteSize;       // GIF global colour table entries
    int transparentIndex;  // GIF transparent palette index
};

void expectBmpHeader(const QByteArray& b) {
    ASSERT_GE(b.size(), 54);
    EXPECT_EQ(b.left(2), "BM");
    EXPECT_GT(i32(b, 22), 0) << "a positive height means bottom-up rows";
    EXPECT_EQ(u16(b, 28), 24) << "bits per pixel";
    EXPECT_EQ(i32(b, 30), 0) << "compression must be BI_RGB";
}

void expectJpegHeader(const QByteArray& b) {
    ASSERT_GE(b.size(), 4);
    ASSERT_EQ(be16(b, 0), 0xFFD8);
    int frameMarker = -1, components = -1;
    for (int at = 2; at + 4 <= b.size() && u8(b, at) == 0xFF;) {
        const int marker = u8(b, at + 1);
        if (marker == 0xDA) break;  // start of scan: all frame headers seen
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            frameMarker = marker;
            components = u8(b, at + 9);
        }
        at += 2 + be16(b, at + 2);
    }
    EXPECT_EQ(frameMarker, 0xC0) << "baseline frames use SOF0";
    EXPECT_EQ(components, 3);
}

void expectIcoHeader(const QByteArray& b) {
    ASSERT_GE(b.size(), 6 + 2 * 16);
    EXPECT_EQ(u16(b, 0), 0);
    EXPECT_EQ(u16(b, 2), 1) << "resource type icon";
    ASSERT_EQ(u16(b, 4), 2) << "image count";
    const int sizes[] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        const int entry = 6 + 16 * i;
        SCOPED_TRACE("icon image " + std::to_string(i));
        EXPECT_EQ(u8(b, entry), sizes[i]);
        EXPECT_EQ(u8(b, entry + 1), sizes[i]);
        EXPECT_EQ(u8(b, entry + 2), 0) << "0 stands for 256 colours";
        EXPECT_EQ(u16(b, entry + 6), 8) << "bits per pixel";
        const int length = i32(b, entry + 8);
        const int offset = i32(b, entry + 12);
        ASSERT_LE(offset + length, b.size());
        EXPECT_EQ(i32(b, offset), 40) << "BITMAPINFOHEADER";
        EXPECT_EQ(i32(b, offset + 4), sizes[i]);
        EXPECT_EQ(i32(b, offset + 8), 2 * sizes[i]) << "height covers colour and mask rows";
        EXPECT_EQ(u16(b, offset + 14), 8);
        // Header, 256 palette entries, 8-bit rows and 1-bit mask rows, both padded to 32 bits.
        const int maskStride = ((sizes[i] + 7) / 8 + 3) / 4 * 4;
        EXPECT_EQ(length, 40 + 256 * 4 + sizes[i] * sizes[i] + maskStride * sizes[i]);
    }
}

void expectGifHeader(const QByteArray& b, const PictureFile& f) {
    ASSERT_GE(b.size(), 13);
    EXPECT_EQ(b.left(6), "GIF89a");
    const int packed = u8(b, 10);
    ASSERT_TRUE(packed & 0x80) << "global colour table";
    const int tableSize = 2 << (packed & 7);
    EXPECT_EQ(tableSize, f.paletteSize);
    const int gce = 13 + 3 * tableSize;
    ASSERT_GE(b.size(), gce + 8);
    ASSERT_EQ(u8(b, gce), 0x21);
    ASSERT_EQ(u8(b, gce + 1), 0xF9) << "graphic control extension right after the colour table";
    EXPECT_TRUE(u8(b, gce + 3) & 1) << "transparency flag";
    EXPECT_EQ(u8(b, gce + 6), f.transparentIndex);
}

void PrintTo(const PictureFile& f, std::ostream* os) {
    *os << f.path;
}

class PictureFileTest : public ::testing::TestWithParam<PictureFile> {};

TEST_P(PictureFileTest, HeaderAndQtReaderAgree) {
    const PictureFile& f = GetParam();
    const QByteArray bytes = resourceBytes(f.path);
    ASSERT_FALSE(bytes.isEmpty()) << f.path << " is not embedded";
    switch (f.kind) {
        case Kind::Bmp:
            expectBmpHeader(bytes);
            break;
        case Kind::Jpeg:
            expectJpegHeader(bytes);
            break;
        case Kind::Ico:
            expectIcoHeader(bytes);
            break;
        case Kind::Gif:
            expectGifHeader(bytes, f);
            break;
    }

    QImageReader reader(QString::fromLatin1(f.path));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << f.path << ": " << qPrintable(reader.errorString());
    EXPECT_EQ(image.width(), f.width);
    EXPECT_EQ(image.height(), f.height);
}

using namespace qv::assets;

INSTANTIATE_TEST_SUITE_P(Assets, PictureFileTest,
                         ::testing::Values(PictureFile{Splash, Kind::Bmp, 211, 211, 0, 0},
                                           PictureFile{Background, Kind::Jpeg, 470, 302, 0, 0},
                                           PictureFile{Icon, Kind::Ico, 32, 32, 0, 0},
                                           PictureFile{Logo, Kind::Gif, 48, 48, 256, 255},
                                           PictureFile{Close, Kind::Gif, 20, 20, 2, 1},
                                           PictureFile{CloseHover, Kind::Gif, 20, 20, 2, 1},
                                           PictureFile{Minimise, Kind::Gif, 20, 20, 2, 1},
                                           PictureFile{MinimiseHover, Kind::Gif, 20, 20, 2, 1}),
                         [](const auto& info) { return testName(info.param.path); });

// ---- Glyphs ---------------------------------------------------------------------------------

struct Glyph {
    const char* path;
    QRgb colour;
    bool cross;  // X of two five-pixel diagonal strokes; otherwise the bar in rows 8 to 11
};

void PrintTo(const Glyph& g, std::ostream* os) {
    *os << g.path;
}

class GlyphTest : public ::testing::TestWithParam<Glyph> {};

TEST_P(GlyphTest, StrokePixelsAreOpaqueInTheirColourAndTheRestTransparent) {
    const Glyph& g = GetParam();
    const QImage image = readPicture(g.path);
    ASSERT_EQ(image.size(), QSize(20, 20));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool stroke =
                g.cross ? (std::abs(x - y) <= 2 || std::abs(x + y - 19) <= 2) : (y >= 8 && y <= 11);
            const QRgb pixel = image.pixel(x, y);
            if (stroke) {
                EXPECT_EQ(pixel, g.colour | 0xFF000000u)
                    << "(" << x << "," << y << ") " << rgbText(pixel);
            } else {
                EXPECT_EQ(qAlpha(pixel), 0) << "(" << x << "," << y << ") should be transparent";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, GlyphTest,
                         ::testing::Values(Glyph{Close, GlyphNormal, true},
                                           Glyph{CloseHover, SkinColor, true},
                                           Glyph{Minimise, GlyphNormal, false},
                                           Glyph{MinimiseHover, SkinColor, false}),
                         [](const auto& info) { return testName(info.param.path); });

// ---- The creature ---------------------------------------------------------------------------

bool isRedLight(QRgb c) {
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool isOrangeLight(QRgb c) {
    return qRed(c) > 200 && qGreen(c) > 100 && qGreen(c) < 200 && qBlue(c) < 110;
}

TEST(CreatureTest, SplashIsHalfWhiteWithoutPaleEdges) {
    const QImage splash = readPicture(Splash);
    ASSERT_EQ(splash.size(), QSize(211, 211));
    int white = 0, red = 0, orange = 0;
    int paleEdges = 0;
    for (int y = 0; y < 211; ++y) {
        for (int x = 0; x < 211; ++x) {
            const QRgb c = splash.pixel(x, y) | 0xFF000000u;
            if (c == (White | 0xFF000000u)) {
                ++white;
                continue;
            }
            red += isRedLight(c);
            orange += isOrangeLight(c);
            // A figure pixel next to the keyed-out white must be clearly darker than white,
            // or it shows as a light fringe once the white is transparent.
            bool touchesWhite = false;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < 211 && ny < 211 &&
                    (splash.pixel(nx, ny) | 0xFF000000u) == (White | 0xFF000000u)) {
                    touchesWhite = true;
                }
            }
            if (touchesWhite && qGray(c) > 160) ++paleEdges;
        }
    }
    const double whiteShare = double(white) / (211 * 211);
    EXPECT_NEAR(whiteShare, 0.5, 0.05);
    EXPECT_EQ(paleEdges, 0);
    EXPECT_GT(red, 20) << "red lights";
    EXPECT_GT(orange, 20) << "orange lights";
    EXPECT_EQ(splash.pixel(0, 0) | 0xFF000000u, White | 0xFF000000u);
    EXPECT_LT(qGray(splash.pixel(105, 150)), 110) << "dark grey body in the middle";
}

// The logo and both icon images: transparent around the figure, with its dark body and lights.
TEST(CreatureTest, LogoAndIconShowTheFigureOnTransparency) {
    const struct {
        const char* path;
        int index, size;
    } pictures[] = {{Logo, 0, 48}, {Icon, 0, 32}, {Icon, 1, 16}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(std::string(p.path) + " #" + std::to_string(p.index));
        const QImage image = readPicture(p.path, p.index);
        ASSERT_EQ(image.size(), QSize(p.size, p.size));
        int opaque = 0, red = 0, orange = 0;
        for (int y = 0; y < p.size; ++y) {
            for (int x = 0; x < p.size; ++x) {
                const QRgb c = image.pixel(x, y);
                if (qAlpha(c) == 0) continue;
                EXPECT_EQ(qAlpha(c), 255) << "only on/off transparency";
                ++opaque;
                red += isRedLight(c);
                orange += isOrangeLight(c);
            }
        }
        const int last = p.size - 1;
        for (auto [x, y] : {std::pair{0, last}, {last, last / 2}, {0, last / 2}}) {
            EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << "(" << x << "," << y << ")";
        }
        // Left of the running lights, between the two armour seams.
        EXPECT_LT(qGray(image.pixel(p.size * 40 / 100, p.size * 74 / 100)), 110)
            << "dark grey body";
        const double share = double(opaque) / (p.size * p.size);
        EXPECT_GT(share, 0.35);
        EXPECT_LT(share, 0.85);
        EXPECT_GT(red, 0);
        EXPECT_GT(orange, 0);
    }
}

// ---- The window background ------------------------------------------------------------------

TEST(BackgroundTest, OutlineBandAndFlatPanel) {
    const QImage bg = readPicture(Background);
    ASSERT_EQ(bg.size(), QSize(470, 302));

    for (auto [x, y] : {std::pair{0, 0}, {235, 0}, {469, 150}, {235, 301}, {0, 200}}) {
        EXPECT_TRUE(near(bg.pixel(x, y), qRgb(0, 0, 0), 40))
            << "outline at (" << x << "," << y << ")";
    }

    // Column 40 is left of the rings: the band there is the plain shading.
    EXPECT_TRUE(near(bg.pixel(40, 2), BandTop, 4)) << rgbText(bg.pixel(40, 2));
    EXPECT_TRUE(near(bg.pixel(40, 54), SkinColor, 4)) << rgbText(bg.pixel(40, 54));
    EXPECT_GT(qGray(bg.pixel(40, 10)), qGray(bg.pixel(40, 30)));
    EXPECT_GT(qGray(bg.pixel(40, 30)), qGray(bg.pixel(40, 50)));

    // Everything inside the outline from just below the band, right up to the outline itself.
    int offFlat = 0;
    for (int y = 56; y <= 300; ++y) {
        for (int x = 1; x <= 468; ++x) offFlat += !near(bg.pixel(x, y), SkinColor, 2);
    }
    EXPECT_EQ(offFlat, 0) << "pixels below the band more than 2 away from the skin colour";
}

}  // namespace
