#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>

#include "assets/generator/GifWriter.h"

namespace {

struct RoundTrip {
    const char* name;
    int width, height, colours;
    bool noisy;  // random indices fill the code table quickly and force clear codes
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class GifRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(GifRoundTripTest, QtReadsBackEveryPixel) {
    const RoundTrip& c = GetParam();
    QImage picture(c.width, c.height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < c.colours; ++i) table.append(qRgb(i, 255 - i, (i * 7) & 0xFF));
    picture.setColorTable(table);
    QRandomGenerator random(1234);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const int index =
                c.noisy ? int(random.bounded(c.colours)) : (x / 7 + y / 3) % c.colours;
            picture.setPixel(x, y, index);
        }
    }

    QByteArray bytes = qv::GifWriter::encode(picture, -1);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "gif");
    const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(back.isNull()) << qPrintable(reader.errorString());
    ASSERT_EQ(back.size(), picture.size());
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            if (back.pixel(x, y) != (picture.pixel(x, y) | 0xFF000000u)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(GifWriter, GifRoundTripTest,
                         ::testing::Values(RoundTrip{"TwoColourRuns", 20, 20, 2, false},
                                           RoundTrip{"ThreeColoursOddWidth", 37, 11, 3, false},
                                           RoundTrip{"FullPaletteNoise", 300, 200, 256, true},
                                           RoundTrip{"SixteenColourNoise", 257, 129, 16, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
