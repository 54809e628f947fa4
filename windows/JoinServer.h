#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QProcess;
class QWidget;

namespace qv {

// Hands a server's join link to the program the desktop opens such links with (Steam, for its
// "steam://connect/IP:port"), through QDesktopServices. The desktop's opener starts whatever is
// registered and reports nothing back, so the handler is looked up first (xdg-mime, as xdg-open
// itself does): where none is, the window says so in one short message and nothing else
// happens. The look-up runs beside the window, which never waits for it.
class JoinServer : public QObject {
    Q_OBJECT
public:
    explicit JoinServer(QWidget* window);
    ~JoinServer() override;

    void Join(const QUrl& link);

    static QString NoHandlerText(const QString& scheme);

signals:
    // The link went to its program.
    void Opened(const QUrl& link);
    // No program opens such links: the message was shown.
    void NoHandler(const QUrl& link);

private:
    void EndLookup(QProcess* lookup);
    void Open(const QUrl& link, bool handlerFound);
    void ShowNoHandler(const QUrl& link);

    QWidget* window_;
    QPointer<QProcess> lookup_;
    QPointer<QMessageBox> message_;
};

}  // namespace qv
