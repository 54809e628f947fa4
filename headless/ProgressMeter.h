#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <cstdio>

namespace qv {

// One self-rewriting line of progress on a terminal: addresses scanned of the total, probes
// started, servers found, a bar, the pace in addresses a second, the attempts in flight and what
// holds the pace, so that a user sees why a large empty range takes its time. A sweep of status
// queries shows its packets sent, the servers that answered and its pace in packets a second
// instead. Silent
// when the stream is not a terminal, so redirected output and logs stay clean.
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
        // A sweep of status queries: `probes` counts the packets sent, `found` the servers that
        // answered, and the pace is in packets a second. Its own limits besides the neighbour
        // table: the default ceiling, the user's --rate, and the kernel's full queue.
        bool asks = false;
        std::int64_t ceilingWaits = 0;
        std::int64_t rateWaits = 0;
        std::int64_t queueWaits = 0;
    };
    // What held the launches since the line was last drawn: the limit that held most of the
    // waits for room, or nothing when the run never had to wait.
    enum class Holder { Nothing, Descriptors, NeighbourTable, Ceiling, Rate, KernelQueue };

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

    // `perSecond` is addresses a second for a scan, packets a second for a sweep.
    static QString Line(const Figures& figures, double perSecond, Holder holder);

    // At most twenty redraws a second: more would only cost the scan time.
    static constexpr int MinIntervalMilliseconds = 50;
    static constexpr int BarWidth = 30;

private:
    void Draw(const Figures& figures, double perSecond, Holder holder);
    // What the pace is counted in: addresses for a scan, packets for a sweep.
    static std::int64_t Paced(const Figures& figures) {
        return figures.asks ? figures.probes : figures.scanned;
    }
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
