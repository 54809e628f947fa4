#include <QApplication>
#include <memory>

#include "platform/DescriptorLimit.h"
#include "windows/Form1.h"
#include "windows/Form2.h"
#include "windows/VersionText.h"

// The start-up order: the splash window loads first, and its load step shows the main window,
// whose own load step unloads the splash again. From then on everything happens in handlers.
int main(int argc, char** argv) {
    qv::RaiseDescriptorLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvalinth"));
    QApplication::setApplicationVersion(qv::FileVersionText());
    qv::Form1 form1;
    form1.SetSplash(std::make_unique<qv::Form2>([&form1] { form1.Show(); }));
    form1.Splash()->Form_Load();
    return QApplication::exec();
}
