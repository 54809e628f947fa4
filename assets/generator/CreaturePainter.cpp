#include "assets/generator/CreaturePainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>

namespace qv {

namespace {

// The figure is laid out on a 100 x 100 grid and scaled to the target box.
constexpr qreal GridSize = 100.0;

const QColor Outline(28, 28, 32);
const QColor BodyRim(118, 118, 130);
const QColor BodyFill(64, 64, 70);
const QColor BodyShine(86, 86, 94);
const QColor PanelLine(44, 44, 50);
const QColor EyeRed(222, 28, 24);
const QColor EyeCore(255, 120, 96);
const QColor LightOrange(255, 146, 24);
const QColor LightOrangeCore(255, 206, 120);

// One leg of the left side: where it leaves the body, its knee and its foot.
struct Leg {
    QPointF hip, knee, foot;
};

// Front legs reach forward, rear legs backward, the middle pair sideways, like a spider.
constexpr std::array<Leg, 4> LeftLegs{{
    {{38, 38}, {19, 23}, {10, 7}},
    {{34, 50}, {13, 41}, {6, 31}},
    {{34, 62}, {13, 64}, {6, 77}},
    {{38, 74}, {20, 85}, {13, 94}},
}};

QPointF mirrored(QPointF p) {
    return {GridSize - p.x(), p.y()};
}

QPen roundPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath legPath(const Leg& leg, bool right) {
    auto place = [right](QPointF p) { return right ? mirrored(p) : p; };
    QPainterPath path(place(leg.hip));
    path.lineTo(place(leg.knee));
    path.lineTo(place(leg.foot));
    return path;
}

// A round light: a coloured disc with a brighter core, the way a lit lamp looks.
void paintLight(QPainter& p, QPointF centre, qreal radius, const QColor& colour,
                const QColor& core) {
    QRadialGradient glow(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.2);
    glow.setColorAt(0.0, core);
    glow.setColorAt(0.55, colour);
    glow.setColorAt(1.0, colour.darker(140));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}

// A body shell: dark outline, lighter rim, dark grey inside with a soft shine to the upper left.
void paintShell(QPainter& p, QPointF centre, qreal rx, qreal ry, qreal outline, qreal rim) {
    p.setPen(Qt::NoPen);
    p.setBrush(Outline);
    p.drawEllipse(centre, rx + outline, ry + outline);
    p.setBrush(BodyRim);
    p.drawEllipse(centre, rx, ry);
    QRadialGradient shade(centre - QPointF(rx * 0.35, ry * 0.35), std::max(rx, ry) * 1.3);
    shade.setColorAt(0.0, BodyShine);
    shade.setColorAt(0.6, BodyFill);
    shade.setColorAt(1.0, BodyFill.darker(115));
    p.setBrush(shade);
    p.drawEllipse(centre, rx - rim, ry - rim);
}

}  // namespace

void CreaturePainter::paint(QPainter& p, const QRectF& box) {
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / GridSize, box.height() / GridSize);

    // One device pixel in grid units; the thinnest strokes are kept at least this wide.
    const qreal pixel = GridSize / std::min(box.width(), box.height());
    const qreal outline = 1.6;
    // At icon size the legs are slimmed so the gaps between them stay open.
    const qreal legWidth = pixel > 4.0 ? 5.0 : 8.0;
    const qreal rim = 2.6;

    // Legs go under the shells, so the hips disappear beneath the body.
    for (bool right : {false, true}) {
        for (const Leg& leg : LeftLegs) {
            const QPainterPath path = legPath(leg, right);
            p.strokePath(path, roundPen(Outline, legWidth + 2 * outline));
            p.strokePath(path, roundPen(BodyRim, legWidth));
            p.strokePath(path, roundPen(BodyFill, legWidth - 2 * rim * 0.8));
        }
    }
    // Knee joints: a rim-coloured hinge with a red lamp, drawn over both leg segments. Below
    // about 25 pixels a hinge would only blur the bend, so the icon shows plain bent legs.
    for (bool right : {false, true}) {
        if (pixel > 4.0) break;
        for (const Leg& leg : LeftLegs) {
            const QPointF knee = right ? mirrored(leg.knee) : leg.knee;
            const qreal r = legWidth * 0.62;
            p.setPen(Qt::NoPen);
            p.setBrush(Outline);
            p.drawEllipse(knee, r + outline, r + outline);
            p.setBrush(BodyRim);
            p.drawEllipse(knee, r, r);
            if (pixel < 2.0) paintLight(p, knee, r * 0.5, EyeRed, EyeCore);
        }
    }

    // Antennae with orange tips.
    for (bool right : {false, true}) {
        const QPointF base = right ? QPointF(56, 24) : QPointF(44, 24);
        const QPointF tip = right ? QPointF(63, 9) : QPointF(37, 9);
        QPainterPath stalk(base);
        stalk.lineTo(tip);
        const qreal stalkWidth = std::max(2.4, pixel);
        p.strokePath(stalk, roundPen(Outline, stalkWidth + 2 * outline));
        p.strokePath(stalk, roundPen(BodyRim, stalkWidth));
        p.setPen(Qt::NoPen);
        p.setBrush(Outline);
        p.drawEllipse(tip, 4.2 + outline, 4.2 + outline);
        paintLight(p, tip, 4.2, LightOrange, LightOrangeCore);
    }

    // Abdomen, with armour seams and a row of orange running lights down its back.
    const QPointF abdomen(50, 63);
    paintShell(p, abdomen, 23, 27, outline, rim);
    if (pixel < 3.0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(PanelLine, std::max(1.4, pixel * 0.7)));
        p.drawArc(QRectF(30, 44, 40, 26), 200 * 16, 140 * 16);
        p.drawArc(QRectF(30, 58, 40, 26), 200 * 16, 140 * 16);
    }
    for (qreal y : {52.0, 66.0, 80.0}) {
        paintLight(p, QPointF(50, y), std::max(3.4, pixel * 0.9), LightOrange, LightOrangeCore);
    }

    // Head, with two large red eyes.
    const QPointF head(50, 32);
    paintShell(p, head, 16, 12, outline, rim);
    for (qreal x : {43.0, 57.0}) {
        const qreal r = std::max(4.6, pixel * 1.1);
        p.setPen(Qt::NoPen);
        p.setBrush(Outline);
        p.drawEllipse(QPointF(x, 31), r + outline * 0.6, r + outline * 0.6);
        paintLight(p, QPointF(x, 31), r, EyeRed, EyeCore);
    }

    p.restore();
}

}  // namespace qv
