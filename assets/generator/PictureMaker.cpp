#include "assets/generator/PictureMaker.h"

#include <QLinearGradient>
#include <QPainter>
#include <cstdlib>

#include "assets/generator/CreaturePainter.h"

namespace qv {

namespace {

constexpr int SplashSize = 211;
// The creature leaves this much white around it, so the white ground covers about half of
// the splash.
constexpr int SplashMargin = 10;
constexpr int BackgroundWidth = 470;
constexpr int BackgroundHeight = 302;
constexpr int GlyphSize = 20;
// Half the width of a close stroke: five pixels per row, centred on the diagonal.
constexpr int CloseHalfStroke = 2;
constexpr int MinimiseTop = 8;
constexpr int MinimiseBottom = 11;

const QColor Ground(255, 255, 255);
const QColor PanelOutline(0, 0, 0);
// The rings are white and dark strokes at low opacity, so they read as embossed into the band.
const QColor RingLight(255, 255, 255, 70);
const QColor RingShadow(40, 90, 120, 40);

// Pixels more than half covered become opaque with their own, un-blended colour; the rest
// become fully transparent. The creature's outermost stroke is its dark outline, so every
// edge pixel that survives is dark.
QImage hardenEdges(const QImage& soft) {
    QImage hard = soft.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < hard.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(hard.scanLine(y));
        for (int x = 0; x < hard.width(); ++x) {
            line[x] = qAlpha(line[x]) >= 128 ? (line[x] | 0xFF000000u) : 0u;
        }
    }
    return hard;
}

QImage twoColourGlyph(QRgb colour, bool (*covered)(int x, int y)) {
    QImage glyph(GlyphSize, GlyphSize, QImage::Format_Indexed8);
    // The transparent entry is white: distinct from both stroke colours, so no reader can
    // merge the two entries into one.
    glyph.setColorTable({colour, qRgb(255, 255, 255)});
    for (int y = 0; y < GlyphSize; ++y) {
        for (int x = 0; x < GlyphSize; ++x) glyph.setPixel(x, y, covered(x, y) ? 0 : 1);
    }
    return glyph;
}

}  // namespace

QImage PictureMaker::creatureCutout(int size, int margin) {
    QImage soft(size, size, QImage::Format_ARGB32_Premultiplied);
    soft.fill(Qt::transparent);
    QPainter painter(&soft);
    painter.setRenderHint(QPainter::Antialiasing);
    CreaturePainter::paint(painter, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    painter.end();
    return hardenEdges(soft);
}

QImage PictureMaker::splash() {
    QImage picture(SplashSize, SplashSize, QImage::Format_RGB32);
    picture.fill(Ground);
    QPainter painter(&picture);
    painter.drawImage(0, 0, creatureCutout(SplashSize, SplashMargin));
    return picture;
}

QImage PictureMaker::background() {
    QImage picture(BackgroundWidth, BackgroundHeight, QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(SkinColor));
    QPainter painter(&picture);

    // Title band: shaded from BandTop down to the skin colour, which then continues flat.
    QLinearGradient shade(0, 0, 0, BandHeight);
    shade.setColorAt(0.0, QColor::fromRgb(BandTop));
    shade.setColorAt(1.0, QColor::fromRgb(SkinColor));
    painter.fillRect(QRect(0, 0, BackgroundWidth, BandHeight), shade);

    // A row of faint rings along the band, below the title text, right of the logo and ending
    // before the range boxes, so no control sits on a ring.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    constexpr qreal RingRadius = 7.5;
    constexpr qreal RingY = 41.5;
    constexpr int RingSpacing = 24;
    constexpr int RingFirstX = 84;
    constexpr int RingEndX = 324;
    for (int x = RingFirstX; x + RingRadius < RingEndX; x += RingSpacing) {
        const QPointF centre(x + 0.5, RingY);
        painter.setPen(QPen(RingShadow, 2.0));
        painter.drawEllipse(centre + QPointF(0.7, 0.7), RingRadius, RingRadius);
        painter.setPen(QPen(RingLight, 2.0));
        painter.drawEllipse(centre, RingRadius, RingRadius);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    // One-pixel outline around the whole panel.
    painter.setPen(PanelOutline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, BackgroundWidth - 1, BackgroundHeight - 1);
    return picture;
}

QImage PictureMaker::closeGlyph(QRgb colour) {
    return twoColourGlyph(colour, [](int x, int y) {
        return std::abs(x - y) <= CloseHalfStroke ||
               std::abs(x - (GlyphSize - 1 - y)) <= CloseHalfStroke;
    });
}

QImage PictureMaker::minimiseGlyph(QRgb colour) {
    return twoColourGlyph(colour,
                          [](int, int y) { return y >= MinimiseTop && y <= MinimiseBottom; });
}

}  // namespace qv
