#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <cstdio>

namespace qv {

// One self-rewriting line of progress on a terminal: addresses scanned of the total, probes
// started, servers found, a bar, the pace in addresses a second, the attempts in flight and what
// holds the pace, so that a user sees why a large empty range takes its time. Silent when the
// stream is not a terminal, so redirected output and logs stay clean.
class ProgressMeter {
public:
    struct Figures {
        std::int64_t scanned = 0;
        std::int64_t total = 0;
        std::int64_t probes = 0;
        std::int64_t found = 0;
        std::int64_t inFlight = 0;
        // How many waits for room each limit has held since the scan began.
        std::int64_t descriptorWaits = 0;
        std::int64_t neighbourWaits = 0;
    };
    // What held the launches since the line was last drawn: the limit that held more of the
    // waits for room, or nothing when the scan never had to wait.
    enum class Holder { Nothing, Descriptors, NeighbourTable };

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

    static QString Line(const Figures& figures, double addressesPerSecond, Holder holder);

    // At most twenty redraws a second: more would only cost the scan time.
    static constexpr int MinIntervalMilliseconds = 50;
    static constexpr int BarWidth = 30;

private:
    void Draw(const Figures& figures, double addressesPerSecond, Holder holder);
    static Holder HeldBy(const Figures& now, const Figures& before);

    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
    QElapsedTimer sinceDraw_;
    QElapsedTimer sinceStart_;
    Figures lastDrawn_;
    double rate_ = 0;
};

}  // namespace qv
