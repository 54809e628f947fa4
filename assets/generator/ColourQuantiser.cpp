#include "assets/generator/ColourQuantiser.h"

#include <algorithm>
#include <map>
#include <vector>

namespace qv {

namespace {

constexpr int FigureColours = 255;

struct Sample {
    int channel[3];
    int count;
};

// One box of median cut: a run of samples in the shared vector.
struct Box {
    std::size_t begin, end;
};

int longestAxis(const std::vector<Sample>& s, Box box, int* range) {
    int best = 0;
    *range = -1;
    for (int c = 0; c < 3; ++c) {
        int lo = 255, hi = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            lo = std::min(lo, s[i].channel[c]);
            hi = std::max(hi, s[i].channel[c]);
        }
        if (hi - lo > *range) {
            *range = hi - lo;
            best = c;
        }
    }
    return best;
}

// Median cut weighted by pixel counts: keeps splitting the box with the widest colour range,
// so the figure's many shades of grey share the palette fairly with its few bright lights.
std::vector<QRgb> medianCut(std::vector<Sample> samples) {
    std::vector<Box> boxes{{0, samples.size()}};
    while (int(boxes.size()) < FigureColours) {
        int pick = -1, pickRange = 0, pickAxis = 0;
        for (int b = 0; b < int(boxes.size()); ++b) {
            if (boxes[b].end - boxes[b].begin < 2) continue;
            int range = 0;
            const int axis = longestAxis(samples, boxes[b], &range);
            if (range > pickRange) {
                pick = b;
                pickRange = range;
                pickAxis = axis;
            }
        }
        if (pick < 0) break;
        Box box = boxes[pick];
        std::sort(samples.begin() + box.begin, samples.begin() + box.end,
                  [pickAxis](const Sample& a, const Sample& b) {
                      return a.channel[pickAxis] < b.channel[pickAxis];
                  });
        long total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) total += samples[i].count;
        long running = 0;
        std::size_t split = box.begin + 1;
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            running += samples[i].count;
            split = i + 1;
            if (running * 2 >= total) break;
        }
        boxes[pick] = {box.begin, split};
        boxes.push_back({split, box.end});
    }

    std::vector<QRgb> palette;
    for (const Box& box : boxes) {
        long sum[3] = {0, 0, 0}, n = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c) sum[c] += long(samples[i].channel[c]) * samples[i].count;
            n += samples[i].count;
        }
        palette.push_back(qRgb(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)));
    }
    return palette;
}

int nearest(const std::vector<QRgb>& palette, QRgb c) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < int(palette.size()); ++i) {
        const long dr = qRed(c) - qRed(palette[i]);
        const long dg = qGreen(c) - qGreen(palette[i]);
        const long db = qBlue(c) - qBlue(palette[i]);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

QImage ColourQuantiser::toIndexed(const QImage& cutout, QRgb transparentColour) {
    const QImage source = cutout.convertToFormat(QImage::Format_ARGB32);

    std::map<QRgb, int> histogram;
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            if (qAlpha(line[x]) != 0) ++histogram[line[x] | 0xFF000000u];
        }
    }
    std::vector<Sample> samples;
    for (const auto& [colour, count] : histogram) {
        samples.push_back({{qRed(colour), qGreen(colour), qBlue(colour)}, count});
    }
    std::vector<QRgb> palette = samples.empty() ? std::vector<QRgb>{} : medianCut(samples);

    QList<QRgb> table(256, qRgb(0, 0, 0));
    std::copy(palette.begin(), palette.end(), table.begin());
    table[TransparentIndex] = transparentColour;

    QImage indexed(source.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            out[x] =
                qAlpha(line[x]) == 0 ? uchar(TransparentIndex) : uchar(nearest(palette, line[x]));
        }
    }
    return indexed;
}

}  // namespace qv
