#pragma once

#include <string>
#include <string_view>

namespace qv {

// Which windowing platform the window starts on, decided before Qt starts.
//
// The window is an X11 program: it cuts its windows into shape with X shapes and places them
// itself (centred at start, moved by hand when dragged), neither of which a Wayland client may do.
// So unless the user names a platform (QT_QPA_PLATFORM or -platform), the window runs on xcb: under
// a Wayland session that means through XWayland, whose DISPLAY the session sets. Without any X
// display Qt would abort while starting; the program says instead what is missing and which
// command works without a display.
struct WindowPlatformChoice {
    // Empty: start. Otherwise the one line to print before ending with a failure status.
    std::string refusal;
    // True when QT_QPA_PLATFORM is to be set to "xcb" before Qt starts.
    bool forceXcb = false;
};

// What the environment and the command line hold that bears on the choice. Empty strings stand for
// unset variables and absent options.
struct WindowPlatformInputs {
    std::string_view qpaPlatform;       // QT_QPA_PLATFORM
    std::string_view platformArgument;  // the value of -platform / --platform
    std::string_view display;           // DISPLAY
    bool displayArgument = false;       // -display given
};

WindowPlatformChoice ChooseWindowPlatform(const WindowPlatformInputs& inputs);

// Reads the inputs from the process's environment and arguments, and sets QT_QPA_PLATFORM where
// the choice says so. Gives the refusal line, empty when the window can start.
std::string PrepareWindowPlatform(int argc, char** argv);

}  // namespace qv
