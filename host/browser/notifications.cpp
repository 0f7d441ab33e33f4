#include "host/browser/notifications.h"

#include "host/browser/engine.h"
#include "notificationsproxy.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QWebEngineNotification>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace host::browser {

namespace {

const char Service[] = "org.freedesktop.Notifications";
const char Path[] = "/org/freedesktop/Notifications";
// The action a server invokes when the notification itself is clicked.
const char DefaultAction[] = "default";
// NotificationClosed's reason for a notification closed by CloseNotification.
constexpr uint ClosedByCall = 3;
// How long the bus may take to say whether a service is there, while the page waits for the
// answer to its request.
constexpr int BusAnswerMs = 2000;

QString site(const QUrl &origin)
{
    return origin.toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

} // namespace

struct Notifications::Shown
{
    std::unique_ptr<QWebEngineNotification> notification;
    uint id = 0; // the service's, once it has answered
    uint replaces = 0;
    bool gone = false; // closed by the page, or replaced, before the service answered
};

Notifications::Notifications()
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (!window)
            return;
        m_activated.removeAll(nullptr);
        m_activated.removeAll(window);
        m_activated.prepend(window);
    });
}

Notifications::~Notifications()
{
    if (m_watching && QCoreApplication::instance())
        profile()->setNotificationPresenter({});
    // A notification whose page is gone leads nowhere.
    if (m_service) {
        for (const std::shared_ptr<Shown> &shown : std::as_const(m_shown)) {
            if (shown->id)
                m_service->CloseNotification(shown->id);
        }
    }
}

void Notifications::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    profile()->setNotificationPresenter(
        [this](std::unique_ptr<QWebEngineNotification> notification) {
            present(std::move(notification));
        });
}

bool Notifications::available() const
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Asked of the bus itself, which answers at once.
    QDBusMessage owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameHasOwner"));
    owner << QString::fromLatin1(Service);
    const QDBusMessage hasOwner = bus.call(owner, QDBus::Block, BusAnswerMs);
    if (hasOwner.type() == QDBusMessage::ReplyMessage && hasOwner.arguments().value(0).toBool())
        return true;
    const QDBusMessage list = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("ListActivatableNames"));
    const QDBusMessage names = bus.call(list, QDBus::Block, BusAnswerMs);
    return names.type() == QDBusMessage::ReplyMessage
        && names.arguments().value(0).toStringList().contains(QString::fromLatin1(Service));
}

OrgFreedesktopNotificationsInterface *Notifications::service()
{
    if (!m_service) {
        m_service = new OrgFreedesktopNotificationsInterface(QString::fromLatin1(Service),
            QString::fromLatin1(Path), QDBusConnection::sessionBus(), this);
        connect(m_service, &OrgFreedesktopNotificationsInterface::ActionInvoked, this,
            &Notifications::onActionInvoked);
        connect(m_service, &OrgFreedesktopNotificationsInterface::NotificationClosed, this,
            &Notifications::onNotificationClosed);
    }
    return m_service;
}

void Notifications::present(std::unique_ptr<QWebEngineNotification> notification)
{
    auto shown = std::make_shared<Shown>();
    QWebEngineNotification *page = notification.get();
    shown->notification = std::move(notification);
    // A notification with the tag of one shown before takes its place, as the page asks; one
    // still on its way is closed once the service has it.
    const auto earlier
        = std::find_if(m_shown.cbegin(), m_shown.cend(), [page](const std::shared_ptr<Shown> &s) {
              return !s->gone && s->notification->matches(page);
          });
    if (earlier != m_shown.cend()) {
        const std::shared_ptr<Shown> replaced = *earlier;
        shown->replaces = replaced->id;
        replaced->gone = true;
        if (replaced->id)
            forget(replaced);
    }
    m_shown << shown;
    connect(page, &QWebEngineNotification::closed, this, [this, weak = std::weak_ptr(shown)] {
        if (const std::shared_ptr<Shown> alive = weak.lock())
            closedByPage(alive);
    });
    if (m_capabilities == Capabilities::Known)
        notify(shown);
    else
        askCapabilities();
}

void Notifications::askCapabilities()
{
    if (m_capabilities != Capabilities::Unknown)
        return;
    m_capabilities = Capabilities::Asked;
    auto *call = new QDBusPendingCallWatcher(service()->GetCapabilities(), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        m_markup = reply.isValid() && reply.value().contains(QStringLiteral("body-markup"));
        // A service that is not there is asked again with the next notification.
        m_capabilities = reply.isValid() ? Capabilities::Known : Capabilities::Unknown;
        const QList<std::shared_ptr<Shown>> waiting = m_shown;
        for (const std::shared_ptr<Shown> &shown : waiting) {
            if (shown->id || shown->gone)
                continue;
            if (reply.isValid()) {
                notify(shown);
            } else {
                forget(shown);
                shown->notification->close(); // never shown, and never will be
            }
        }
    });
}

void Notifications::notify(const std::shared_ptr<Shown> &shown)
{
    const QWebEngineNotification &page = *shown->notification;
    // The origin first, as desktop browsers name the site a notification comes from.
    QString body = site(page.origin());
    if (!page.message().isEmpty())
        body += QLatin1Char('\n') + page.message();
    if (m_markup)
        body = body.toHtmlEscaped();
    QVariantMap hints;
    if (!QGuiApplication::desktopFileName().isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    auto *call = new QDBusPendingCallWatcher(
        service()->Notify(QGuiApplication::applicationDisplayName(), shown->replaces, QString(),
            page.title(), body, {QString::fromLatin1(DefaultAction), QStringLiteral("Open")}, hints,
            -1),
        this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
        [this, shown, call] { onNotified(shown, call); });
}

void Notifications::onNotified(const std::shared_ptr<Shown> &shown, QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    if (!reply.isValid()) {
        // The service went away: the page learns it was closed, not that it was shown.
        if (!shown->gone)
            shown->notification->close();
        forget(shown);
        m_capabilities = Capabilities::Unknown;
        return;
    }
    shown->id = reply.value();
    if (shown->gone) {
        // The page closed it, or a newer one of its tag came, while it was on its way.
        m_service->CloseNotification(shown->id);
        forget(shown);
        return;
    }
    shown->notification->show();
}

void Notifications::closedByPage(const std::shared_ptr<Shown> &shown)
{
    if (shown->gone)
        return;
    shown->gone = true;
    if (shown->id) {
        m_service->CloseNotification(shown->id);
        forget(shown);
    }
}

void Notifications::onActionInvoked(uint id, const QString &action)
{
    const std::shared_ptr<Shown> shown = find(id);
    if (!shown || action != QLatin1String(DefaultAction))
        return;
    if (QWidget *window = windowOf(*shown->notification)) {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    }
    shown->notification->click();
}

void Notifications::onNotificationClosed(uint id, uint reason)
{
    const std::shared_ptr<Shown> shown = find(id);
    if (!shown)
        return;
    forget(shown);
    if (reason != ClosedByCall)
        shown->notification->close();
}

std::shared_ptr<Notifications::Shown> Notifications::find(uint id) const
{
    for (const std::shared_ptr<Shown> &shown : m_shown) {
        if (id && shown->id == id && !shown->gone)
            return shown;
    }
    return nullptr;
}

void Notifications::forget(const std::shared_ptr<Shown> &shown)
{
    m_shown.removeAll(shown);
}

QWidget *Notifications::windowOf(const QWebEngineNotification &notification) const
{
    // The engine does not say which page a notification comes from, only its origin: the
    // window of a page that shows that origin now, the one the user was in last if several do.
    QList<QWidget *> showing;
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *view = qobject_cast<QWebEngineView *>(widget);
        if (view && view->page() && sameOrigin(view->page()->url(), notification.origin())
            && !showing.contains(view->window()))
            showing << view->window();
    }
    for (const QPointer<QWindow> &active : m_activated) {
        for (QWidget *window : std::as_const(showing)) {
            if (active && window->windowHandle() == active)
                return window;
        }
    }
    return showing.value(0);
}

} // namespace host::browser
