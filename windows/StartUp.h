#pragma once

#include <functional>
#include <memory>

namespace qv {

class Form1;
class Form2;

// The program's start. The splash window Form2 is loaded first; its load step, once the splash
// is on the screen, builds the main window Form1 with its controls, pictures and probe set, runs
// Form1's load step (which unloads the splash) and shows it. Nothing of the main window exists
// before the splash does.
class StartUp {
public:
    // `prepareMainWindow`, when given, runs on the main window right after it is built and before
    // its load step: where tests pin what the window must not take from the machine.
    explicit StartUp(std::function<void(Form1&)> prepareMainWindow = {});
    ~StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // Loads the splash window, whose load step brings up the main window.
    void Run();
    // The main window once the splash's load step has built it; null before.
    Form1* MainWindow() const { return form1_.get(); }

private:
    // Step 7 of the splash's load step: show the main window, building and loading it first.
    void ShowMainWindow();

    std::function<void(Form1&)> prepareMainWindow_;
    std::unique_ptr<Form2> splash_;  // until the main window takes it, to unload it
    std::unique_ptr<Form1> form1_;
};

}  // namespace qv
