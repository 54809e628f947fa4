#include "platform/DrawingSurface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

struct ShownChar {
    QChar ch;
    bool underline = false;
};

// Resolves the "&" prefixes of one paragraph: "&x" shows x underlined, "&&" shows "&", a trailing
// lone "&" shows nothing.
std::vector<ShownChar> ResolvePrefixes(const QString& paragraph)
{
    std::vector<ShownChar> shown;
    for (qsizetype i = 0; i < paragraph.size(); ++i) {
        if (paragraph[i] != u'&') {
            shown.push_back({paragraph[i], false});
            continue;
        }
        if (i + 1 >= paragraph.size())
            break;
        ++i;
        shown.push_back({paragraph[i], paragraph[i] != u'&'});
    }
    return shown;
}

TextLine MakeLine(const std::vector<ShownChar>& chars, size_t begin, size_t end, const QFontMetrics& metrics)
{
    TextLine line;
    for (size_t i = begin; i < end; ++i) {
        if (chars[i].underline)
            line.underlined.push_back(static_cast<int>(line.shown.size()));
        line.shown.append(chars[i].ch);
    }
    line.width = metrics.horizontalAdvance(line.shown);
    return line;
}

// Greedy word wrapping as the classic call does it: a word that would pass the right edge starts
// the next line, the spaces at the break are dropped, and a word wider than the whole line stands
// alone on its line (it is clipped, never split).
void WrapParagraph(const std::vector<ShownChar>& chars, int maxWidth, const QFontMetrics& metrics,
                   bool wordBreak, std::vector<TextLine>& out)
{
    if (!wordBreak || chars.empty()) {
        out.push_back(MakeLine(chars, 0, chars.size(), metrics));
        return;
    }
    auto isSpace = [&](size_t i) { return chars[i].ch == u' '; };
    size_t lineBegin = 0;
    while (lineBegin < chars.size()) {
        size_t lineEnd = lineBegin;  // end of the last word accepted on this line
        size_t pos = lineBegin;
        while (pos < chars.size()) {
            size_t wordEnd = pos;
            while (wordEnd < chars.size() && isSpace(wordEnd))
                ++wordEnd;
            while (wordEnd < chars.size() && !isSpace(wordEnd))
                ++wordEnd;
            const bool first = lineEnd == lineBegin;
            if (!first && MakeLine(chars, lineBegin, wordEnd, metrics).width > maxWidth)
                break;
            lineEnd = wordEnd;
            pos = wordEnd;
        }
        out.push_back(MakeLine(chars, lineBegin, lineEnd, metrics));
        lineBegin = lineEnd;
        while (lineBegin < chars.size() && isSpace(lineBegin))
            ++lineBegin;
    }
}

std::vector<TextLine> LayOut(const QString& text, int maxWidth, const QFontMetrics& metrics, bool wordBreak)
{
    std::vector<TextLine> lines;
    if (text.isEmpty())
        return lines;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(u'\r', u'\n');
    for (const QString& paragraph : normalised.split(u'\n'))
        WrapParagraph(ResolvePrefixes(paragraph), maxWidth, metrics, wordBreak, lines);
    return lines;
}

}  // namespace

DrawingSurface::DrawingSurface() { SetSize(0, 0); }

void DrawingSurface::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (!image_.isNull() && image_.width() == width && image_.height() == height)
        return;
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.setDotsPerMeterX(DotsPerMeterAt96Dpi);
    image_.setDotsPerMeterY(DotsPerMeterAt96Dpi);
    if (!image_.isNull())
        image_.fill(ResolveColor(backColor_));
}

void DrawingSurface::Cls()
{
    if (!image_.isNull())
        image_.fill(ResolveColor(backColor_));
}

Pen DrawingSurface::SelectPen(const Pen& pen)
{
    const Pen previous = pen_;
    pen_ = pen;
    return previous;
}

void DrawingSurface::MoveToEx(int x, int y)
{
    currentX_ = x;
    currentY_ = y;
}

void DrawingSurface::LineTo(int x, int y)
{
    const QRgb pixel = ResolveColor(pen_.Color);
    const int width = std::max(1, pen_.Width);
    const int before = width / 2;           // pixels on the left/top side of the line
    const int after = width - 1 - before;   // pixels on the right/bottom side
    if (currentY_ == y && currentX_ != x) {
        // The end column is left out whichever way the line runs.
        const int first = currentX_ < x ? currentX_ : x + 1;
        const int last = currentX_ < x ? x - 1 : currentX_;
        FillClipped(first, y - before, last + 1, y + after + 1, pixel);
    } else if (currentX_ == x && currentY_ != y) {
        const int first = currentY_ < y ? currentY_ : y + 1;
        const int last = currentY_ < y ? y - 1 : currentY_;
        FillClipped(x - before, first, x + after + 1, last + 1, pixel);
    } else if (currentX_ != x) {
        DrawSlopedLine(currentX_, currentY_, x, y, pixel);
    }
    currentX_ = x;
    currentY_ = y;
}

void DrawingSurface::DrawSlopedLine(int x0, int y0, int x1, int y1, QRgb pixel)
{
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

void DrawingSurface::SetPixel(int x, int y, OleColor colour) { PutPixel(x, y, ResolveColor(colour)); }

void DrawingSurface::FillRect(const Rect& rect, const Brush& brush)
{
    FillClipped(rect.Left, rect.Top, rect.Right, rect.Bottom, ResolveColor(brush.Color));
}

void DrawingSurface::FrameRect(const Rect& rect, const Brush& brush)
{
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    const QRgb pixel = ResolveColor(brush.Color);
    FillClipped(rect.Left, rect.Top, rect.Right, rect.Top + 1, pixel);
    FillClipped(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom, pixel);
    FillClipped(rect.Left, rect.Top, rect.Left + 1, rect.Bottom, pixel);
    FillClipped(rect.Right - 1, rect.Top, rect.Right, rect.Bottom, pixel);
}

OleColor DrawingSurface::SetTextColor(OleColor colour)
{
    const OleColor previous = textColor_;
    textColor_ = colour;
    return previous;
}

int DrawingSurface::DrawText(const QString& text, Rect& rect, unsigned flags)
{
    const QFont font = font_.ToQFont();
    const QFontMetrics metrics(font);
    const std::vector<TextLine> lines =
        LayOut(text, rect.Right - rect.Left, metrics, (flags & DtWordBreak) != 0);
    const int lineHeight = metrics.ascent() + metrics.descent();
    const int height = static_cast<int>(lines.size()) * lineHeight;

    if (flags & DtCalcRect) {
        int widest = 0;
        for (const TextLine& line : lines)
            widest = std::max(widest, line.width);
        rect.Right = rect.Left + widest;
        rect.Bottom = rect.Top + height;
        return height;
    }
    if (image_.isNull() || lines.empty())
        return height;

    QPainter painter(&image_);
    painter.setClipRect(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
    painter.setPen(QColor::fromRgb(ResolveColor(textColor_)));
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
        const int x = (flags & DtCenter) ? rect.Left + (rect.Right - rect.Left - line.width) / 2 : rect.Left;
        layout.draw(&painter, QPointF(x, y));
        y += lineHeight;
    }
    return height;
}

OleColor DrawingSurface::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return 0xFFFFFFFFu;
    return FromRgb(image_.pixel(x, y));
}

void DrawingSurface::FillClipped(int left, int top, int right, int bottom, QRgb pixel)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image_.width());
    bottom = std::min(bottom, image_.height());
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(row + left, row + std::max(left, right), pixel);
    }
}

void DrawingSurface::PutPixel(int x, int y, QRgb pixel)
{
    if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height())
        reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = pixel;
}

}  // namespace qv
