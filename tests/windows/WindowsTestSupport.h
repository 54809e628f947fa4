#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "windows/Form1.h"
#include "windows/Form2.h"

namespace qv::test {

// A main window started the way the program starts it (splash first), with the close glyph's
// ending of the process replaced by a counter.
struct StartedWindows {
    std::unique_ptr<Form1> form1 = std::make_unique<Form1>();
    int endRequests = 0;

    StartedWindows() {
        form1->endProgram = [this] { ++endRequests; };
        Form1* main = form1.get();
        form1->SetSplash(std::make_unique<Form2>([main] { main->Show(); }));
        form1->Splash()->Form_Load();
        QApplication::setActiveWindow(form1.get());
        (void)QTest::qWaitForWindowExposed(form1.get());
    }
};

template <typename T = QWidget>
T* Find(const QWidget& root, const char* name) {
    return root.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace qv::test
