#include "headless/ProgressMeter.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace qv {

ProgressMeter::ProgressMeter(std::FILE* stream)
    : ProgressMeter(stream, stream != nullptr && ::isatty(fileno(stream)) == 1) {}

ProgressMeter::ProgressMeter(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {
    sinceStart_.start();
}

QString ProgressMeter::Line(const Figures& f, double addressesPerSecond, Holder holder) {
    const double share =
        f.total > 0 ? static_cast<double>(f.scanned) / static_cast<double>(f.total) : 1.0;
    const int filled = static_cast<int>(share * BarWidth);
    const QString bar =
        QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('.'));
    const char* heldBy = holder == Holder::Descriptors      ? "descriptors"
                         : holder == Holder::NeighbourTable ? "the neighbour table"
                                                            : "nothing";
    return QStringLiteral(
               "[%1] %2/%3 addresses  %4 probes  %5 found  %6/s  %7 in flight  held by %8")
        .arg(bar)
        .arg(f.scanned)
        .arg(f.total)
        .arg(f.probes)
        .arg(f.found)
        .arg(std::llround(addressesPerSecond))
        .arg(f.inFlight)
        .arg(QLatin1String(heldBy));
}

ProgressMeter::Holder ProgressMeter::HeldBy(const Figures& now, const Figures& before) {
    const std::int64_t descriptors = now.descriptorWaits - before.descriptorWaits;
    const std::int64_t neighbours = now.neighbourWaits - before.neighbourWaits;
    if (descriptors <= 0 && neighbours <= 0) return Holder::Nothing;
    return neighbours > descriptors ? Holder::NeighbourTable : Holder::Descriptors;
}

bool ProgressMeter::Due() const {
    return enabled_ && (!drawn_ || sinceDraw_.elapsed() >= MinIntervalMilliseconds);
}

void ProgressMeter::Update(const Figures& figures) {
    if (!Due()) return;
    // The pace over about the last second: each draw moves the figure towards the pace since the
    // last draw by the share of a second that has passed.
    const double seconds = (drawn_ ? sinceDraw_.nsecsElapsed() : sinceStart_.nsecsElapsed()) / 1e9;
    if (seconds > 0) {
        const double recent = static_cast<double>(figures.scanned - lastDrawn_.scanned) / seconds;
        rate_ += (recent - rate_) * std::min(1.0, drawn_ ? seconds : 1.0);
    }
    Draw(figures, rate_, HeldBy(figures, lastDrawn_));
}

void ProgressMeter::Finish(const Figures& figures) {
    if (!enabled_) return;
    // The last line sums up the whole run.
    const double seconds = sinceStart_.nsecsElapsed() / 1e9;
    Draw(figures, seconds > 0 ? static_cast<double>(figures.scanned) / seconds : 0,
         HeldBy(figures, Figures{}));
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

void ProgressMeter::Draw(const Figures& figures, double addressesPerSecond, Holder holder) {
    // Carriage return, the line, then erase whatever a longer earlier line left behind.
    const QByteArray text = "\r" + Line(figures, addressesPerSecond, holder).toUtf8() + "\x1b[K";
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream_);
    std::fflush(stream_);
    drawn_ = true;
    sinceDraw_.start();
    lastDrawn_ = figures;
}

}  // namespace qv
