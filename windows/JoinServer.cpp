#include "windows/JoinServer.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QWidget>

namespace qv {
namespace {

// Long enough for the shell script behind xdg-mime on a slow machine.
constexpr int LookupMilliseconds = 10000;

}  // namespace

JoinServer::JoinServer(QWidget* window) : QObject(window), window_(window) {}

JoinServer::~JoinServer() {
    // Ends every look-up still running: the latest, and a replaced one not yet seen to end. A
    // QProcess deleted while its process runs warns.
    for (QProcess* lookup : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        lookup->disconnect(this);
        if (lookup->state() == QProcess::NotRunning) continue;
        lookup->kill();
        lookup->waitForFinished(1000);
    }
}

QString JoinServer::NoHandlerText(const QString& scheme) {
    return QStringLiteral(
               "No program on this computer opens %1:// links, so the server cannot be "
               "joined from here.")
        .arg(scheme);
}

void JoinServer::Join(const QUrl& link) {
    // A second join while the first is looked up replaces it: the user asked for the last one.
    if (lookup_) EndLookup(lookup_);
    auto* lookup = new QProcess(this);
    lookup_ = lookup;
    lookup->setProcessChannelMode(QProcess::SeparateChannels);
    connect(lookup, &QProcess::finished, this, [this, lookup, link](int code) {
        const QByteArray handler = lookup->readAllStandardOutput().trimmed();
        lookup->deleteLater();
        Open(link, code == 0 && !handler.isEmpty());
    });
    connect(lookup, &QProcess::errorOccurred, this, [this, lookup, link](QProcess::ProcessError e) {
        // Without xdg-utils there is no way to any handler.
        if (e != QProcess::FailedToStart) return;
        lookup->deleteLater();
        Open(link, false);
    });
    lookup->start(QStringLiteral("xdg-mime"),
                  {QStringLiteral("query"), QStringLiteral("default"),
                   QStringLiteral("x-scheme-handler/") + link.scheme()});
    QPointer<QProcess> watched = lookup;
    QTimer::singleShot(LookupMilliseconds, this, [watched] {
        if (watched && watched->state() != QProcess::NotRunning) watched->kill();
    });
}

void JoinServer::EndLookup(QProcess* lookup) {
    // Its answer no longer opens anything. The QProcess goes once Qt has seen its process end,
    // not before: until then it counts as running even after kill(), and deleting it warns and
    // blocks until the process ends. The window never waits for it.
    lookup->disconnect(this);
    if (lookup->state() == QProcess::NotRunning) {
        lookup->deleteLater();
        return;
    }
    connect(lookup, &QProcess::stateChanged, lookup, [lookup](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning) lookup->deleteLater();
    });
    lookup->kill();
}

void JoinServer::Open(const QUrl& link, bool handlerFound) {
    if (!handlerFound || !QDesktopServices::openUrl(link)) {
        ShowNoHandler(link);
        return;
    }
    emit Opened(link);
}

void JoinServer::ShowNoHandler(const QUrl& link) {
    // One message at a time, and the window goes on meanwhile: a scan may be running.
    if (!message_) {
        message_ = new QMessageBox(QMessageBox::Information, QStringLiteral("Join server"),
                                   QString(), QMessageBox::Ok, window_);
        message_->setObjectName(QStringLiteral("JoinMessage"));
        message_->setAttribute(Qt::WA_DeleteOnClose);
        message_->setModal(false);
    }
    message_->setText(NoHandlerText(link.scheme()));
    message_->show();
    message_->raise();
    emit NoHandler(link);
}

}  // namespace qv
