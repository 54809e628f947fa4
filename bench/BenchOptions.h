#pragma once

#include <QCoreApplication>
#include <cstdio>
#include <optional>

#include "headless/ScanOptions.h"

namespace qv {

// The bench programs take quorvalinth-scan's own options, and need a range: the options of this
// process, or nothing after a one-line message naming `program`.
inline std::optional<ScanOptions> BenchRangeOptions(const char* program) {
    const ParsedScanOptions parsed = ParseScanOptions(QCoreApplication::arguments().mid(1));
    if (!parsed.ok() || !parsed.options.from || !parsed.options.to) {
        std::fprintf(stderr, "%s: %s\n", program,
                     parsed.ok() ? "--from and --to are required" : qPrintable(parsed.error));
        return std::nullopt;
    }
    return parsed.options;
}

}  // namespace qv
