#include <QCoreApplication>
#include <cstdio>

#include "headless/ScanCommand.h"
#include "net/DescriptorLimit.h"
#include "net/SystemTickClock.h"

// quorvalinth-scan: the scanner of the window without the window, for scripts and terminals.
int main(int argc, char** argv) {
    // Every attempt in flight holds a descriptor.
    qv::RaiseDescriptorLimit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvalinth-scan"));
    const qv::SystemTickClock clock;
    return qv::RunScanCommand(QCoreApplication::arguments().mid(1), stdout, stderr, clock);
}
