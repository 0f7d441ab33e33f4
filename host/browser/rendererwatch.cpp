#include "host/browser/rendererwatch.h"

#include "host/browser/browserdialogs.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>
#include <csignal>
#include <sys/types.h>

namespace host::browser {

RendererWatch::RendererWatch(QWebEnginePage *page, BrowserDialogs &dialogs, QWidget *owner,
    const Times &times, std::function<bool()> loadOpen)
    : QObject(owner)
    , m_page(page)
    , m_dialogs(dialogs)
    , m_owner(owner)
    , m_times(times)
    , m_loadOpen(std::move(loadOpen))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(m_times.probeMs);
    connect(m_timer, &QTimer::timeout, this, &RendererWatch::probe);
}

void RendererWatch::start()
{
    m_timer->start();
}

void RendererWatch::watchInputTo(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool RendererWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The user acting on the page, or a load waiting, is when a page that stopped answering
    // matters: watch the renderer then.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
        start();
    return QObject::eventFilter(watched, event);
}

void RendererWatch::probe()
{
    if (m_answered < m_probe) {
        if (m_asking || m_unanswered.elapsed() < m_times.unansweredMs)
            return;
        const QString site = m_page->url().toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery);
        m_asking = true;
        const bool stop = m_dialogs.askYesNo(m_owner, QStringLiteral("Page not answering"),
            QStringLiteral("The page %1 is not answering.\n\nStop it? You can then reload it or "
                           "go to another address.")
                .arg(site.isEmpty() ? QStringLiteral("on show") : site));
        m_asking = false;
        if (stop && m_answered < m_probe) {
            const qint64 pid = m_page->renderProcessPid();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL); // the crash page and its recovery take over
        } else {
            m_unanswered.restart(); // wait as long again before asking once more
        }
        return;
    }
    if (!m_page->isLoading() && !m_loadOpen() && m_probe > 0) {
        m_timer->stop(); // answering, and nothing waits: nothing to watch
        return;
    }
    const quint64 sent = ++m_probe;
    m_unanswered.start();
    m_page->runJavaScript(
        QStringLiteral("0"), [watch = QPointer<RendererWatch>(this), sent](const QVariant &) {
            if (watch)
                watch->probeAnswered(sent);
        });
}

void RendererWatch::probeAnswered(quint64 probe)
{
    m_answered = qMax(m_answered, probe);
}

} // namespace host::browser
