#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "windows/Form1.h"
#include "windows/Form2.h"
#include "windows/StartUp.h"

namespace qv::test {

// A main window started the way the program starts it (splash first, the main window built in the
// splash's load step), with the close glyph's ending of the process replaced by a counter.
struct StartedWindows {
    int endRequests = 0;
    StartUp startUp{[this](Form1& main) { main.endProgram = [this] { ++endRequests; }; }};
    Form1* form1 = nullptr;

    StartedWindows() {
        startUp.Run();
        form1 = startUp.MainWindow();
        QApplication::setActiveWindow(form1);
        (void)QTest::qWaitForWindowExposed(form1);
    }
};

template <typename T = QWidget>
T* Find(const QWidget& root, const char* name) {
    return root.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace qv::test
