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

QString ProgressMeter::Line(const Figures& f, double perSecond, Holder holder) {
    const double share =
        f.total > 0 ? static_cast<double>(f.scanned) / static_cast<double>(f.total) : 1.0;
    const int filled = static_cast<int>(share * BarWidth);
    const QString bar =
        QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('.'));
    // By Holder.
    static const char* const HeldBy[] = {
        "nothing", "the descriptor limit",   "the neighbour table", "the default rate",
        "--rate",  "the kernel's send queue"};
    return QStringLiteral("[%1] %2/%3 addresses  %4 %5  %6 %7  %8%9  %10 in flight  held by %11")
        .arg(bar)
        .arg(f.scanned)
        .arg(f.total)
        .arg(f.probes)
        .arg(QLatin1String(f.asks ? "packets" : "probes"))
        .arg(f.found)
        .arg(QLatin1String(f.asks ? "answered" : "found"))
        .arg(std::llround(perSecond))
        .arg(QLatin1String(f.asks ? " packets/s" : "/s"))
        .arg(f.inFlight)
        .arg(QLatin1String(HeldBy[static_cast<int>(holder)]));
}

ProgressMeter::Holder ProgressMeter::HeldBy(const Figures& now, const Figures& before) {
    const std::pair<Holder, std::int64_t> waits[] = {
        {Holder::Descriptors, now.descriptorWaits - before.descriptorWaits},
        {Holder::NeighbourTable, now.neighbourWaits - before.neighbourWaits},
        {Holder::Ceiling, now.ceilingWaits - before.ceilingWaits},
        {Holder::Rate, now.rateWaits - before.rateWaits},
        {Holder::KernelQueue, now.queueWaits - before.queueWaits},
    };
    Holder most = Holder::Nothing;
    std::int64_t mostWaits = 0;
    for (const auto& [holder, count] : waits) {
        if (count > mostWaits) {
            most = holder;
            mostWaits = count;
        }
    }
    return most;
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
        const double recent = static_cast<double>(Paced(figures) - Paced(lastDrawn_)) / seconds;
        rate_ += (recent - rate_) * std::min(1.0, drawn_ ? seconds : 1.0);
    }
    Draw(figures, rate_, HeldBy(figures, lastDrawn_));
}

void ProgressMeter::Finish(const Figures& figures) {
    if (!enabled_) return;
    // The last line sums up the whole run.
    const double seconds = sinceStart_.nsecsElapsed() / 1e9;
    Draw(figures, seconds > 0 ? static_cast<double>(Paced(figures)) / seconds : 0,
         HeldBy(figures, Figures{}));
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

void ProgressMeter::Draw(const Figures& figures, double perSecond, Holder holder) {
    // Carriage return, the line, then erase whatever a longer earlier line left behind.
    const QByteArray text = "\r" + Line(figures, perSecond, holder).toUtf8() + "\x1b[K";
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream_);
    std::fflush(stream_);
    drawn_ = true;
    sinceDraw_.start();
    lastDrawn_ = figures;
}

}  // namespace qv
