#include "tests/support/notificationserver.h"

#include <QUuid>

namespace testsupport {

namespace {

const char Service[] = "org.freedesktop.Notifications";
const char Path[] = "/org/freedesktop/Notifications";

} // namespace

NotificationServer::NotificationServer()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
        QStringLiteral("notification-server-%1").arg(QUuid::createUuid().toString())))
{
    m_registered = m_bus.isConnected()
        && m_bus.registerObject(QString::fromLatin1(Path), this,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_bus.registerService(QString::fromLatin1(Service));
}

NotificationServer::~NotificationServer()
{
    unregister();
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void NotificationServer::unregister()
{
    if (!m_registered)
        return;
    m_bus.unregisterService(QString::fromLatin1(Service));
    m_bus.unregisterObject(QString::fromLatin1(Path));
    m_registered = false;
}

void NotificationServer::click(uint id)
{
    emit ActionInvoked(id, QStringLiteral("default"));
}

void NotificationServer::dismiss(uint id, uint reason)
{
    emit NotificationClosed(id, reason);
}

QStringList NotificationServer::GetCapabilities()
{
    return capabilities;
}

uint NotificationServer::Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
    const QString &summary, const QString &body, const QStringList &actions,
    const QVariantMap &hints, int expire_timeout)
{
    const uint id = replaces_id ? replaces_id : m_next++;
    notified << Notification {
        id, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout};
    return id;
}

void NotificationServer::CloseNotification(uint id)
{
    closed << id;
    emit NotificationClosed(id, 3);
}

} // namespace testsupport
