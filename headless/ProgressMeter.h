#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <cstdio>

namespace qv {

// One self-rewriting line of progress on a terminal: addresses scanned of the total, probes
// started, servers found, and a bar. Silent when the stream is not a terminal, so redirected
// output and logs stay clean.
class ProgressMeter {
public:
    struct Figures {
        std::int64_t scanned = 0;
        std::int64_t total = 0;
        std::int64_t probes = 0;
        std::int64_t found = 0;
    };

    // Enabled only when `stream` is a terminal.
    explicit ProgressMeter(std::FILE* stream);
    // For tests: enabled or not regardless of the stream.
    ProgressMeter(std::FILE* stream, bool enabled);

    bool Enabled() const { return enabled_; }
    // True when an Update now would draw: lets the caller skip gathering the figures.
    bool Due() const;
    // Redraws the line unless it was redrawn less than MinInterval ago.
    void Update(const Figures& figures);
    // Draws the final figures and ends the line.
    void Finish(const Figures& figures);

    static QString Line(const Figures& figures);

    // At most twenty redraws a second: more would only cost the scan time.
    static constexpr int MinIntervalMilliseconds = 50;
    static constexpr int BarWidth = 30;

private:
    void Draw(const Figures& figures);

    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
    QElapsedTimer sinceDraw_;
};

}  // namespace qv
