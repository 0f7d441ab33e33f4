#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

QT_BEGIN_NAMESPACE
class QDBusPendingCallWatcher;
class QWebEngineNotification;
class QWindow;
QT_END_NAMESPACE

class OrgFreedesktopNotificationsInterface;

namespace host::browser {

// What pages show with `new Notification(...)`, shown by the desktop's notification service
// (org.freedesktop.Notifications on the session bus), as desktop browsers on Linux show theirs:
// the page's title and body under the program's name, the first line of the body naming the
// page's origin. The page hears "show" once the service has it; the page's close() takes it off
// the desktop, and the user's closing it reaches the page as "close". A click on it brings the
// page's window to the front and reaches the page as "click". Where the desktop has no such
// service there is nothing to allow: the page is refused (available()), and a notification the
// service no longer takes is closed, never shown. The program's notifications go with it.
class Notifications : public QObject
{
    Q_OBJECT

public:
    Notifications();
    ~Notifications() override;

    // Takes the profile's notifications, once the engine is there.
    void watch();

    // Whether the session bus has a notification service, or can start one.
    bool available() const;

private:
    struct Shown;

    void present(std::unique_ptr<QWebEngineNotification> notification);
    OrgFreedesktopNotificationsInterface *service();
    void askCapabilities();
    void notify(const std::shared_ptr<Shown> &shown);
    void onNotified(const std::shared_ptr<Shown> &shown, QDBusPendingCallWatcher *call);
    void closedByPage(const std::shared_ptr<Shown> &shown);
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);
    std::shared_ptr<Shown> find(uint id) const;
    void forget(const std::shared_ptr<Shown> &shown);
    // The window of a page that shows the notification's origin, the one last active first.
    QWidget *windowOf(const QWebEngineNotification &notification) const;

    bool m_watching = false;
    OrgFreedesktopNotificationsInterface *m_service = nullptr;
    enum class Capabilities { Unknown, Asked, Known } m_capabilities = Capabilities::Unknown;
    bool m_markup = false; // the service reads the body as markup
    QList<std::shared_ptr<Shown>> m_shown; // those the service has, and those on their way
    QList<QPointer<QWindow>> m_activated; // the program's windows, the last active first
};

} // namespace host::browser
