#include "windows/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace qv {
namespace {

// Let the service keep the notice as long as it keeps others.
constexpr int ServiceDefaultTimeout = -1;

void SendNotify(const QString& summary, const QString& body) {
    QDBusMessage notify = QDBusMessage::createMethodCall(
        DesktopNotification::Service, QStringLiteral("/org/freedesktop/Notifications"),
        DesktopNotification::Service, QStringLiteral("Notify"));
    // Application name, the notice it replaces (none), the icon the package installs, summary,
    // body, actions, hints, time-out.
    notify << QStringLiteral("Quorvalinth") << 0U << QStringLiteral("quorvalinth") << summary
           << body << QStringList() << QVariantMap() << ServiceDefaultTimeout;
    QDBusConnection::sessionBus().asyncCall(notify);
}

}  // namespace

void DesktopNotification::Show(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << Service;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [summary, body](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<bool> owned = *answered;
                if (owned.isError() || !owned.value()) return;
                SendNotify(summary, body);
            });
}

}  // namespace qv
