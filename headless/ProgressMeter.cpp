#include "headless/ProgressMeter.h"

#include <unistd.h>

namespace qv {

ProgressMeter::ProgressMeter(std::FILE* stream)
    : ProgressMeter(stream, stream != nullptr && ::isatty(fileno(stream)) == 1) {}

ProgressMeter::ProgressMeter(std::FILE* stream, bool enabled)
    : stream_(stream), enabled_(enabled) {}

QString ProgressMeter::Line(const Figures& f) {
    const double share =
        f.total > 0 ? static_cast<double>(f.scanned) / static_cast<double>(f.total) : 1.0;
    const int filled = static_cast<int>(share * BarWidth);
    const QString bar =
        QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('.'));
    return QStringLiteral("[%1] %2/%3 addresses  %4 probes  %5 found")
        .arg(bar)
        .arg(f.scanned)
        .arg(f.total)
        .arg(f.probes)
        .arg(f.found);
}

bool ProgressMeter::Due() const {
    return enabled_ && (!drawn_ || sinceDraw_.elapsed() >= MinIntervalMilliseconds);
}

void ProgressMeter::Update(const Figures& figures) {
    if (Due()) Draw(figures);
}

void ProgressMeter::Finish(const Figures& figures) {
    if (!enabled_) return;
    Draw(figures);
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

void ProgressMeter::Draw(const Figures& figures) {
    // Carriage return, the line, then erase whatever a longer earlier line left behind.
    const QByteArray text = "\r" + Line(figures).toUtf8() + "\x1b[K";
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream_);
    std::fflush(stream_);
    drawn_ = true;
    sinceDraw_.start();
}

}  // namespace qv
