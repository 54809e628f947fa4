#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace qv {

// SIGINT and SIGTERM turned into a Qt signal while an object of this class lives, so that a
// command that runs until stopped ends on the event loop, between two lines of its output, and
// not inside one. The handler only writes a byte into a pipe; its reading end wakes the event
// loop. The handlers in place before are put back when the object goes.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once either signal has come.
    bool Raised() const { return raised_; }

signals:
    // SIGINT or SIGTERM came; raised once, from the event loop.
    void Stop();

private:
    void Readable();

    std::unique_ptr<QSocketNotifier> notifier_;
    bool raised_ = false;
};

}  // namespace qv
