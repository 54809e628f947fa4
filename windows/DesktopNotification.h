#pragma once

#include <QObject>
#include <QString>

namespace qv {

// A notice through the desktop's notification service, org.freedesktop.Notifications on the
// session bus. Where no such service runs, or there is no session bus, nothing happens and
// nothing is printed. Nothing here waits: whether the service has an owner is asked first, and
// the notice goes out only once the bus has said yes, without waiting for the service's answer.
class DesktopNotification : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void Show(const QString& summary, const QString& body);

    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
};

}  // namespace qv
