#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace testsupport {

// A desktop's notification service of the test's own: org.freedesktop.Notifications on the
// session bus of the test's desktop (support/desktop.sh runs each test in one of its own), on a
// connection of its own, so that the program's calls go through the bus as they go to another
// program's. It records what it is asked and sends the service's signals when the test says,
// as a notification clicked or closed by the user.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    NotificationServer();
    ~NotificationServer() override;

    // Whether it has the service's name on the bus.
    bool registered() const { return m_registered; }
    // Gives the name up, as a service that ends.
    void unregister();

    struct Notification
    {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };
    QList<Notification> notified; // every Notify, in order
    QList<uint> closed; // every CloseNotification, in order
    // What GetCapabilities answers.
    QStringList capabilities {"actions", "body", "body-markup"};

    // The user clicked the notification (its default action).
    void click(uint id);
    // The user closed it (reason 2), or it expired (1).
    void dismiss(uint id, uint reason = 2);

public slots:
    // The methods of the service that the program calls, as the bus calls them.
    QStringList GetCapabilities();
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
        const QString &summary, const QString &body, const QStringList &actions,
        const QVariantMap &hints, int expire_timeout);
    void CloseNotification(uint id);

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &action_key);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    uint m_next = 1;
};

} // namespace testsupport
