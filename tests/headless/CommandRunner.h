#pragma once

#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "headless/ScanCommand.h"
#include "net/SystemTickClock.h"

namespace qv::test {

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command's entry function in this process with in-memory output streams. Such a
// stream is no terminal, so no progress is drawn.
inline CommandResult RunCommand(const QStringList& arguments,
                                const TickClock& clock = SystemTickClock()) {
    char* outBuffer = nullptr;
    char* errBuffer = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    std::FILE* out = open_memstream(&outBuffer, &outSize);
    std::FILE* err = open_memstream(&errBuffer, &errSize);
    CommandResult result;
    result.status = RunScanCommand(arguments, out, err, clock);
    std::fclose(out);
    std::fclose(err);
    result.out.assign(outBuffer, outSize);
    result.err.assign(errBuffer, errSize);
    std::free(outBuffer);
    std::free(errBuffer);
    return result;
}

}  // namespace qv::test
