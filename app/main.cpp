#include <QApplication>
#include <cstdio>
#include <string>

#include "net/DescriptorLimit.h"
#include "platform/WindowPlatform.h"
#include "windows/StartUp.h"
#include "windows/VersionText.h"

// The start-up order: the splash window loads first, and its load step builds and shows the main
// window, whose own load step unloads the splash again. From then on everything happens in
// handlers.
int main(int argc, char** argv) {
    // Before Qt starts: the window needs an X display, and Qt would abort without one.
    const std::string refusal = qv::PrepareWindowPlatform(argc, argv);
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    qv::RaiseDescriptorLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvalinth"));
    QApplication::setApplicationVersion(qv::FileVersionText());
    qv::StartUp startUp;
    startUp.Run();
    return QApplication::exec();
}
