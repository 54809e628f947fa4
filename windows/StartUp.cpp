#include "windows/StartUp.h"

#include "windows/Form1.h"
#include "windows/Form2.h"

namespace qv {

StartUp::StartUp(std::function<void(Form1&)> prepareMainWindow)
    : prepareMainWindow_(std::move(prepareMainWindow)) {}

// Members go in reverse order: the main window first, as it may still own the splash.
StartUp::~StartUp() = default;

void StartUp::Run() {
    splash_ = std::make_unique<Form2>([this] { ShowMainWindow(); });
    splash_->Form_Load();
}

void StartUp::ShowMainWindow() {
    if (form1_) {
        form1_->Show();
        return;
    }
    form1_ = std::make_unique<Form1>();
    if (prepareMainWindow_) prepareMainWindow_(*form1_);
    // The main window's load step unloads the splash, while the splash's own load step is still
    // on the stack; that step touches nothing of the splash once this returns.
    form1_->SetSplash(std::move(splash_));
    form1_->Show();
}

}  // namespace qv
