#include "host/browser/rendererwatch.h"

#include "host/browser/browserdialogs.h"

#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>
#include <csignal>
#include <sys/types.h>

namespace host::browser {

RendererWatch::RendererWatch(
    qint64 pid, BrowserDialogs &dialogs, const Times &times, QObject *parent)
    : QObject(parent)
    , m_pid(pid)
    , m_dialogs(dialogs)
    , m_times(times)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(m_times.probeMs);
    connect(m_timer, &QTimer::timeout, this, &RendererWatch::probe);
}

void RendererWatch::add(const Page &page)
{
    m_pages.append(page);
}

void RendererWatch::remove(const QWebEnginePage *page)
{
    m_pages.removeIf([page](const Page &each) { return !each.page || each.page == page; });
    if (m_pages.isEmpty())
        m_timer->stop();
}

void RendererWatch::start(QWebEnginePage *page)
{
    if (m_gone)
        return;
    m_actedOn = page;
    m_probeDue = true;
    m_sinceInput.start();
    if (!m_timer->isActive())
        m_timer->start();
}

void RendererWatch::userActed(QWebEnginePage *page)
{
    start(page);
    for (const Page &other : std::as_const(m_pages)) {
        if (other.page != page && other.owner && m_dialogs.openFor(other.owner)) {
            m_dialogs.bringToFront(other.owner);
            return;
        }
    }
}

bool RendererWatch::isWatching() const
{
    return m_timer->isActive();
}

void RendererWatch::rendererGone()
{
    m_gone = true;
    m_timer->stop();
    if (m_asking)
        m_dialogs.cancelYesNo(m_asking);
}

const RendererWatch::Page *RendererWatch::acted() const
{
    const Page *any = nullptr;
    for (const Page &page : m_pages) {
        if (!page.page)
            continue;
        if (page.page == m_actedOn)
            return &page;
        if (!any)
            any = &page;
    }
    return any;
}

bool RendererWatch::askingFirst() const
{
    if (m_asking)
        return true;
    for (const Page &page : m_pages) {
        if (page.owner && m_dialogs.openFor(page.owner))
            return true;
    }
    return false;
}

bool RendererWatch::anyLoadOpen() const
{
    for (const Page &page : m_pages) {
        if (page.page && (page.page->isLoading() || (page.loadOpen && page.loadOpen())))
            return true;
    }
    return false;
}

void RendererWatch::probe()
{
    const Page *page = acted();
    if (!page || m_gone) {
        m_timer->stop();
        return;
    }
    if (askingFirst()) {
        // The renderer's answer waits with the engine for the user: the time does not count.
        if (m_answered < m_probe)
            m_unanswered.restart();
        return;
    }
    if (m_answered < m_probe) {
        if (m_unanswered.elapsed() >= m_times.unansweredMs && page->owner)
            ask(*page);
        return;
    }
    // Input and script reach the renderer on separate channels, so the probe after a click can
    // be answered before the click's handler runs: probing goes on for a while after the user
    // acted, not only once.
    const bool settled = m_sinceInput.isValid() && m_sinceInput.elapsed() >= m_times.unansweredMs;
    if (!m_probeDue && settled && !anyLoadOpen()) {
        m_timer->stop(); // answering, and nothing waits: nothing to watch
        return;
    }
    // After what the user did: the probe waits behind it in the renderer.
    m_probeDue = false;
    const quint64 sent = ++m_probe;
    m_unanswered.start();
    page->page->runJavaScript(
        QStringLiteral("0"), [watch = QPointer<RendererWatch>(this), sent](const QVariant &) {
            if (!watch)
                return;
            watch->m_answered = qMax(watch->m_answered, sent);
            // It answers again: the question about it is no longer one.
            if (watch->m_asking)
                watch->m_dialogs.cancelYesNo(watch->m_asking);
        });
}

void RendererWatch::ask(const Page &over)
{
    const QUrl url = over.page->url();
    const QString site = url.scheme() == QLatin1String("data")
        ? QString()
        : url.toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery);
    const QPointer<RendererWatch> alive(this);
    m_asking = over.owner;
    const bool stop = m_dialogs.askYesNo(over.owner, QStringLiteral("Page not answering"),
        QStringLiteral("The page %1 is not answering.\n\nStop it? You can then reload it or "
                       "go to another address.")
            .arg(site.isEmpty() ? QStringLiteral("on show") : site));
    if (!alive)
        return;
    m_asking.clear();
    if (m_gone)
        return; // it went meanwhile
    if (stop && m_answered < m_probe) {
        m_gone = true;
        m_timer->stop();
        ::kill(pid_t(m_pid), SIGKILL); // the crash pages and their recovery take over
    } else {
        m_unanswered.restart(); // wait as long again before asking once more
    }
}

} // namespace host::browser
