// Writes OUTDIR/WIDTHxHEIGHT/{normal,hovered,focused,pressed,disabled}.png for each size, painted
// by the button's own routines, plus OUTDIR/sheet.png with every look enlarged for viewing.
//
//   xpbutton-gallery OUTDIR [--caption TEXT] [WIDTHxHEIGHT ...]

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cstdio>
#include <functional>
#include <vector>

#include "GalleryHost.h"
#include "xpbutton/VykXpButton.h"

namespace {

struct Look {
    const char* name;
    std::function<void(qv::VykXpButton&, qv::GalleryHost&)> reach;
};

// Each look is reached through the handlers a user's action would run.
const std::vector<Look> Looks = {
    {"normal", [](qv::VykXpButton&, qv::GalleryHost&) {}},
    {"hovered",
     [](qv::VykXpButton& button, qv::GalleryHost& host) {
         host.cursorOver = true;
         button.UserControl_MouseMove(0, 0, 1, 1);
     }},
    {"focused", [](qv::VykXpButton& button, qv::GalleryHost&) { button.UserControl_GotFocus(); }},
    {"pressed",
     [](qv::VykXpButton& button, qv::GalleryHost& host) {
         host.cursorOver = true;
         button.UserControl_MouseDown(qv::ButtonLeft, 0, 1, 1);
     }},
    {"disabled", [](qv::VykXpButton& button, qv::GalleryHost&) { button.SetEnabled(qv::VbFalse); }},
};

// The image as the screen shows it: pixels outside the window shape are transparent.
QImage Shaped(const QImage& image, const QRegion& shape) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            if (!shape.contains(QPoint(x, y))) result.setPixel(x, y, qRgba(0, 0, 0, 0));
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr,
                     "usage: xpbutton-gallery OUTDIR [--caption TEXT] [WIDTHxHEIGHT ...]\n");
        return 2;
    }
    const QString outDir = args.takeFirst();
    QString caption = QStringLiteral("Refresh");
    QList<QSize> sizes;
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--caption") && i + 1 < args.size()) {
            caption = args[++i];
            continue;
        }
        const QRegularExpressionMatch match = sizePattern.match(args[i]);
        if (!match.hasMatch()) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(args[i]));
            return 2;
        }
        sizes.append(QSize(match.captured(1).toInt(), match.captured(2).toInt()));
    }
    if (sizes.isEmpty()) sizes = {QSize(75, 23), QSize(97, 23)};

    constexpr int Zoom = 6;
    constexpr int Gap = 4;
    int sheetWidth = 0, sheetHeight = 0;
    for (const QSize& size : sizes) {
        sheetWidth =
            std::max(sheetWidth, static_cast<int>(Looks.size()) * (size.width() * Zoom + Gap));
        sheetHeight += size.height() * Zoom + Gap;
    }
    QImage sheet(std::max(1, sheetWidth), std::max(1, sheetHeight), QImage::Format_ARGB32);
    sheet.fill(QColor(128, 128, 128));
    QPainter sheetPainter(&sheet);

    int top = 0;
    for (const QSize& size : sizes) {
        const QString dir =
            QStringLiteral("%1/%2x%3").arg(outDir).arg(size.width()).arg(size.height());
        QDir().mkpath(dir);
        int left = 0;
        for (const Look& look : Looks) {
            qv::GalleryHost host(size.width(), size.height(), QStringLiteral("VykXpButton1"));
            qv::VykXpButton button(host, host.surface);
            qv::PropertyBag stored;
            stored.Write(QStringLiteral("caption"), caption);
            stored.Write(QStringLiteral("forecolor"),
                         QVariant::fromValue<quint32>(qv::SystemColor(qv::ColorWindowFrame)));
            stored.Write(QStringLiteral("forehover"), 0);
            button.UserControl_ReadProperties(stored);
            button.UserControl_Resize();
            look.reach(button, host);
            const QImage image = Shaped(host.surface.Image(), host.Shape());
            const QString file = QStringLiteral("%1/%2.png").arg(dir, QLatin1String(look.name));
            if (!image.isNull() && !image.save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            if (!image.isNull())
                sheetPainter.drawImage(QRect(left, top, size.width() * Zoom, size.height() * Zoom),
                                       image);
            std::printf("%s\n", qPrintable(file));
            left += size.width() * Zoom + Gap;
        }
        top += size.height() * Zoom + Gap;
    }
    sheetPainter.end();
    sheet.save(outDir + QStringLiteral("/sheet.png"));
    return 0;
}
