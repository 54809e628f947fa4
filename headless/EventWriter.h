#pragma once

#include <QByteArray>
#include <cstdio>

#include "headless/ScanOptions.h"
#include "headless/ServerWatch.h"

namespace qv {

// Writes --watch's events as they come, one line each, flushed at once so that a reader of a pipe
// sees every event when it happens and never half a line: with --format jsonl one JSON object
// ({"event", "time", then the event's fields}), otherwise one line for people.
class EventWriter {
public:
    EventWriter(std::FILE* out, OutputFormat format) : out_(out), format_(format) {}

    void Write(const WatchEvent& event) const;
    // The line of `event`, its line feed included.
    static QByteArray Line(const WatchEvent& event, OutputFormat format);

private:
    std::FILE* out_;
    OutputFormat format_;
};

}  // namespace qv
