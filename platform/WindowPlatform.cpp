#include "platform/WindowPlatform.h"

#include <cstdlib>

namespace qv {
namespace {

constexpr std::string_view Xcb = "xcb";

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// A platform is named with optional ":option=value" parts after the name.
bool NamesXcb(std::string_view platform) {
    return platform.substr(0, platform.find(':')) == Xcb;
}

}  // namespace

WindowPlatformChoice ChooseWindowPlatform(const WindowPlatformInputs& inputs) {
    WindowPlatformChoice choice;
    // The command line wins over the environment, as in Qt itself.
    const std::string_view chosen =
        !inputs.platformArgument.empty() ? inputs.platformArgument : inputs.qpaPlatform;
    // Another platform named by the user (offscreen, vnc, wayland) is the user's decision.
    if (!chosen.empty() && !NamesXcb(chosen)) return choice;
    choice.forceXcb = chosen.empty();
    if (inputs.display.empty() && !inputs.displayArgument) {
        choice.forceXcb = false;
        choice.refusal =
            "quorvalinth: no X display (DISPLAY is not set), and the window needs one; on a "
            "machine without a display, scan with quorvalinth-scan (build/quorvalinth-scan when "
            "built from source)";
    }
    return choice;
}

std::string PrepareWindowPlatform(int argc, char** argv) {
    WindowPlatformInputs inputs;
    inputs.qpaPlatform = Variable("QT_QPA_PLATFORM");
    inputs.display = Variable("DISPLAY");
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool takesValue = i + 1 < argc;
        if ((argument == "-platform" || argument == "--platform") && takesValue)
            inputs.platformArgument = argv[++i];
        else if ((argument == "-display" || argument == "--display") && takesValue)
            inputs.displayArgument = !std::string_view(argv[++i]).empty();
    }
    const WindowPlatformChoice choice = ChooseWindowPlatform(inputs);
    if (choice.forceXcb) setenv("QT_QPA_PLATFORM", Xcb.data(), 1);
    return choice.refusal;
}

}  // namespace qv
