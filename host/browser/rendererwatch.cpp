#include "host/browser/rendererwatch.h"

#include "host/browser/browserdialogs.h"

#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>
#include <csignal>
#include <sys/types.h>

namespace host::browser {

RendererWatch::RendererWatch(QWebEnginePage *page, BrowserDialogs &questions, QWidget *owner,
    const Times &times, std::function<bool()> loadOpen)
    : QObject(owner)
    , m_page(page)
    , m_questions(questions)
    , m_owner(owner)
    , m_times(times)
    , m_loadOpen(std::move(loadOpen))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(m_times.probeMs);
    connect(m_timer, &QTimer::timeout, this, &RendererWatch::probe);
    connect(m_page, &QWebEnginePage::renderProcessPidChanged, this, &RendererWatch::newRenderer);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, &RendererWatch::newRenderer);
}

void RendererWatch::start()
{
    m_probeDue = true;
    m_sinceInput.start();
    if (!m_timer->isActive())
        m_timer->start();
}

bool RendererWatch::isWatching() const
{
    return m_timer->isActive();
}

void RendererWatch::newRenderer()
{
    // Whatever the last renderer left unanswered, this one owes nothing; a probe it is sent
    // counts from now.
    ++m_renderer;
    m_probe = 0;
    m_answered = 0;
}

bool RendererWatch::askingFirst() const
{
    return m_asking || m_questions.openFor(m_owner);
}

void RendererWatch::probe()
{
    if (askingFirst()) {
        // The renderer's answer waits with the engine for the user: the time does not count.
        if (m_answered < m_probe)
            m_unanswered.restart();
        return;
    }
    if (m_answered < m_probe) {
        if (m_unanswered.elapsed() < m_times.unansweredMs)
            return;
        const QString site = m_page->url().scheme() == QLatin1String("data")
            ? QString()
            : m_page->url().toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery);
        m_asking = true;
        const quint64 renderer = m_renderer;
        const bool stop = m_questions.askYesNo(m_owner, QStringLiteral("Page not answering"),
            QStringLiteral("The page %1 is not answering.\n\nStop it? You can then reload it or "
                           "go to another address.")
                .arg(site.isEmpty() ? QStringLiteral("on show") : site));
        m_asking = false;
        if (renderer != m_renderer)
            return; // it went meanwhile
        if (stop && m_answered < m_probe) {
            const qint64 pid = m_page->renderProcessPid();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL); // the crash page and its recovery take over
        } else {
            m_unanswered.restart(); // wait as long again before asking once more
        }
        return;
    }
    // Input and script reach the renderer on separate channels, so the probe after a click can
    // be answered before the click's handler runs: probing goes on for a while after the user
    // acted, not only once.
    const bool settled = m_sinceInput.isValid() && m_sinceInput.elapsed() >= m_times.unansweredMs;
    if (!m_probeDue && settled && !m_page->isLoading() && !m_loadOpen()) {
        m_timer->stop(); // answering, and nothing waits: nothing to watch
        return;
    }
    // After what the user did: the probe waits behind it in the renderer.
    m_probeDue = false;
    const quint64 sent = ++m_probe;
    m_unanswered.start();
    m_page->runJavaScript(QStringLiteral("0"),
        [watch = QPointer<RendererWatch>(this), renderer = m_renderer, sent](const QVariant &) {
            if (watch && watch->m_renderer == renderer)
                watch->m_answered = qMax(watch->m_answered, sent);
        });
}

} // namespace host::browser
