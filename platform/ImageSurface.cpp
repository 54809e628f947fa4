#include "platform/ImageSurface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/FontMapping.h"
#include "platform/SystemColors.h"
#include "xpbutton/CaptionText.h"

namespace qv {
namespace {

constexpr int DotsPerMeterAt96Dpi = 3780;

// One laid-out line: the characters to show (ampersand prefixes already resolved) and which of
// them are underlined.
struct TextLine {
    QString shown;
    std::vector<int> underlined;
    int width = 0;
};

TextLine MakeLine(const ShownCaption& chars, qsizetype begin, qsizetype end,
                  const QFontMetrics& metrics) {
    TextLine line;
    line.shown = chars.shown.mid(begin, end - begin);
    for (qsizetype at : chars.underlined) {
        if (at >= begin && at < end) line.underlined.push_back(static_cast<int>(at - begin));
    }
    line.width = metrics.horizontalAdvance(line.shown);
    return line;
}

// Greedy word wrapping as the classic call does it: a word that would pass the right edge starts
// the next line, the spaces at the break are dropped, and a word wider than the whole line stands
// alone on its line (it is clipped, never split).
void WrapParagraph(const ShownCaption& chars, int maxWidth, const QFontMetrics& metrics,
                   bool wordBreak, std::vector<TextLine>& out) {
    const qsizetype size = chars.shown.size();
    if (!wordBreak || size == 0) {
        out.push_back(MakeLine(chars, 0, size, metrics));
        return;
    }
    auto isSpace = [&](qsizetype i) { return chars.shown[i] == u' '; };
    qsizetype lineBegin = 0;
    while (lineBegin < size) {
        qsizetype lineEnd = lineBegin;  // end of the last word accepted on this line
        qsizetype pos = lineBegin;
        while (pos < size) {
            qsizetype wordEnd = pos;
            while (wordEnd < size && isSpace(wordEnd)) ++wordEnd;
            while (wordEnd < size && !isSpace(wordEnd)) ++wordEnd;
            const bool first = lineEnd == lineBegin;
            if (!first && MakeLine(chars, lineBegin, wordEnd, metrics).width > maxWidth) break;
            lineEnd = wordEnd;
            pos = wordEnd;
        }
        out.push_back(MakeLine(chars, lineBegin, lineEnd, metrics));
        lineBegin = lineEnd;
        while (lineBegin < size && isSpace(lineBegin)) ++lineBegin;
    }
}

std::vector<TextLine> LayOut(const QString& text, int maxWidth, const QFontMetrics& metrics,
                             bool wordBreak) {
    std::vector<TextLine> lines;
    if (text.isEmpty()) return lines;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(u'\r', u'\n');
    for (const QString& paragraph : normalised.split(u'\n'))
        WrapParagraph(ResolveAccessKeyMarks(paragraph), maxWidth, metrics, wordBreak, lines);
    return lines;
}

}  // namespace

ImageSurface::ImageSurface() {
    SetSize(0, 0);
}

void ImageSurface::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (!image_.isNull() && image_.width() == width && image_.height() == height) return;
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.setDotsPerMeterX(DotsPerMeterAt96Dpi);
    image_.setDotsPerMeterY(DotsPerMeterAt96Dpi);
    if (!image_.isNull()) image_.fill(ResolveColor(BackColor()));
}

void ImageSurface::Cls() {
    if (!image_.isNull()) image_.fill(ResolveColor(BackColor()));
}

void ImageSurface::LineTo(int x, int y) {
    const QRgb pixel = ResolveColor(CurrentPen().Color);
    const int width = std::max(1, CurrentPen().Width);
    const int currentX = CurrentX();
    const int currentY = CurrentY();
    const int before = width / 2;          // pixels on the left/top side of the line
    const int after = width - 1 - before;  // pixels on the right/bottom side
    if (currentY == y && currentX != x) {
        // The end column is left out whichever way the line runs.
        const int first = currentX < x ? currentX : x + 1;
        const int last = currentX < x ? x - 1 : currentX;
        FillClipped(first, y - before, last + 1, y + after + 1, pixel);
    } else if (currentX == x && currentY != y) {
        const int first = currentY < y ? currentY : y + 1;
        const int last = currentY < y ? y - 1 : currentY;
        FillClipped(x - before, first, x + after + 1, last + 1, pixel);
    } else if (currentX != x) {
        DrawSlopedLine(currentX, currentY, x, y, pixel);
    }
    MoveToEx(x, y);
}

void ImageSurface::DrawSlopedLine(int x0, int y0, int x1, int y1, QRgb pixel) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (x0 != x1 || y0 != y1) {
        PutPixel(x0, y0, pixel);
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x0 += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void ImageSurface::SetPixel(int x, int y, OleColor colour) {
    PutPixel(x, y, ResolveColor(colour));
}

void ImageSurface::FillRect(const Rect& rect, const Brush& brush) {
    FillClipped(rect.Left, rect.Top, rect.Right, rect.Bottom, ResolveColor(brush.Color));
}

void ImageSurface::FrameRect(const Rect& rect, const Brush& brush) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
    const QRgb pixel = ResolveColor(brush.Color);
    FillClipped(rect.Left, rect.Top, rect.Right, rect.Top + 1, pixel);
    FillClipped(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom, pixel);
    FillClipped(rect.Left, rect.Top, rect.Left + 1, rect.Bottom, pixel);
    FillClipped(rect.Right - 1, rect.Top, rect.Right, rect.Bottom, pixel);
}

int ImageSurface::DrawText(const QString& text, Rect& rect, unsigned flags) {
    const QFont font = ToQFont(Font());
    const QFontMetrics metrics(font);
    const std::vector<TextLine> lines =
        LayOut(text, rect.Right - rect.Left, metrics, (flags & DtWordBreak) != 0);
    const int lineHeight = metrics.ascent() + metrics.descent();
    const int height = static_cast<int>(lines.size()) * lineHeight;

    if (flags & DtCalcRect) {
        int widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, line.width);
        rect.Right = rect.Left + widest;
        rect.Bottom = rect.Top + height;
        return height;
    }
    if (image_.isNull() || lines.empty()) return height;

    QPainter painter(&image_);
    painter.setClipRect(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
    painter.setPen(QColor::fromRgb(ResolveColor(TextColor())));
    int y = rect.Top;
    for (const TextLine& line : lines) {
        QTextLayout layout(line.shown, font);
        QList<QTextLayout::FormatRange> formats;
        for (int index : line.underlined) {
            QTextLayout::FormatRange range;
            range.start = index;
            range.length = 1;
            range.format.setFontUnderline(true);
            formats.append(range);
        }
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        textLine.setNumColumns(static_cast<int>(line.shown.size()));
        textLine.setPosition(QPointF(0, 0));
        layout.endLayout();
        // Integer centring as the classic call does it, so odd leftovers favour the left side.
        const int x =
            (flags & DtCenter) ? rect.Left + (rect.Right - rect.Left - line.width) / 2 : rect.Left;
        layout.draw(&painter, QPointF(x, y));
        y += lineHeight;
    }
    return height;
}

OleColor ImageSurface::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0xFFFFFFFFu;
    return FromRgb(image_.pixel(x, y));
}

void ImageSurface::FillClipped(int left, int top, int right, int bottom, QRgb pixel) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image_.width());
    bottom = std::min(bottom, image_.height());
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(row + left, row + std::max(left, right), pixel);
    }
}

void ImageSurface::PutPixel(int x, int y, QRgb pixel) {
    if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height())
        reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = pixel;
}

}  // namespace qv
