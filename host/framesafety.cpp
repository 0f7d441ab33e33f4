#include "host/framesafety.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace host {

namespace {

// A compositor that withholds a window's frame callback (one that no longer shows it) must not
// keep it open for long; the callback would not arrive at this moment either.
constexpr int MostWait = 250; // ms

FrameSafety *s_active = nullptr;

} // namespace

bool FrameSafety::needed()
{
    return QGuiApplication::platformName() == QLatin1String("wayland")
        && QLibraryInfo::version() < QVersionNumber(6, 5);
}

FrameSafety *FrameSafety::active()
{
    return s_active;
}

FrameSafety::FrameSafety(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    s_active = this;
}

FrameSafety::~FrameSafety()
{
    if (s_active == this)
        s_active = nullptr;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void FrameSafety::whenIdle(QWidget *window, std::function<void()> action)
{
    QWindow *handle = window->windowHandle();
    if (!window->isVisible() || !handle || !handle->handle()) {
        action();
        return;
    }
    m_pending.push_back({window, handle, std::move(action)});
    handle->requestUpdate();
    QTimer::singleShot(
        MostWait, this, [this, handle = QPointer<QWindow>(handle)] { runFor(handle); });
}

void FrameSafety::cancel(const QWidget *window)
{
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                        [window](const Pending &pending) { return pending.widget == window; }),
        m_pending.end());
}

void FrameSafety::hideNow(const QList<QWidget *> &windows)
{
    QEventLoop loop;
    int left = 0;
    for (QWidget *window : windows) {
        if (!window || !window->isVisible())
            continue;
        ++left;
        whenIdle(window, [window = QPointer<QWidget>(window), &left, &loop] {
            if (window)
                window->hide();
            if (--left == 0)
                loop.quit();
        });
    }
    if (left > 0) {
        // Each pending action runs by MostWait at the latest.
        QTimer::singleShot(2 * MostWait, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Nothing is left to run with this call's loop and count once it has returned.
    for (QWidget *window : windows)
        cancel(window);
}

void FrameSafety::runFor(const QWindow *window)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->window != window || !window)
            continue;
        Pending going = std::move(*it);
        m_pending.erase(it);
        m_going = going.widget;
        going.action();
        m_going = nullptr;
        return;
    }
}

bool FrameSafety::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest && watched->isWindowType()) {
        const auto *window = static_cast<QWindow *>(watched);
        for (const Pending &pending : m_pending) {
            if (pending.window == window) {
                // Not drawn: it goes now.
                runFor(window);
                return true;
            }
        }
        return false;
    }
    // The user's close (the close box, the compositor's or window manager's own); the program's
    // own closes go through whenIdle(), and Qt's (a dialog's done()) as Qt has them.
    if (event->type() != QEvent::Close || !event->spontaneous() || !watched->isWidgetType()
        || watched == m_going)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    const Qt::WindowType type = widget->windowType();
    if (!widget->isWindow() || !widget->isVisible() || type == Qt::Popup || type == Qt::ToolTip)
        return false;
    event->ignore();
    for (const Pending &pending : m_pending) {
        if (pending.widget == widget)
            return true; // already on its way
    }
    whenIdle(widget, [widget = QPointer<QWidget>(widget)] {
        if (widget)
            widget->close();
    });
    return true;
}

} // namespace host
