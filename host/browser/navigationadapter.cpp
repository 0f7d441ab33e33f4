#include "host/browser/navigationadapter.h"

#include "host/address.h"
#include "host/browser/ownpages.h"
#include "host/browser/pageprocesses.h"
#include "host/browser/webpage.h"
#include "host/error.h"

#include <QMetaObject>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>

namespace host::browser {

NavigationAdapter::NavigationAdapter(
    WebPage *page, const BrowserContext::Settings &settings, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_home(settings.homePage)
    , m_search(settings.searchPage)
    , m_unannounced(new QTimer(this))
{
    // How long a load may go without its commit before the adapter looks into why: a renderer
    // that runs has taken it up within milliseconds, also on a machine under load.
    m_unannounced->setSingleShot(true);
    m_unannounced->setInterval(3000);
    connect(m_unannounced, &QTimer::timeout, this, &NavigationAdapter::onLoadUnannounced);
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, &notePageProcess);
    page->setNavigationObserver(
        [this](const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) {
            onNavigationRequested(url, type, isMainFrame);
        });
    connect(page, &QWebEnginePage::loadingChanged, this, &NavigationAdapter::onLoadingChanged);
    connect(page, &QWebEnginePage::urlChanged, this, &NavigationAdapter::onUrlChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            onRenderProcessTerminated(status);
        });
    connect(page, &WebPage::certificateRefused, this, &NavigationAdapter::onCertificateRefused);
    connect(page, &WebPage::leaveAnswered, this, [this](bool leave) {
        if (leave)
            return;
        m_navigation.leaveRefused();
        deliver();
    });
}

void NavigationAdapter::Navigate(const QString &url)
{
    navigateTo(interpretAddress(url), url);
}

void NavigationAdapter::GoBack()
{
    goThroughHistory(true);
}

void NavigationAdapter::GoForward()
{
    goThroughHistory(false);
}

void NavigationAdapter::goThroughHistory(bool back)
{
    QWebEngineHistory *history = m_page->history();
    if (back ? !history->canGoBack() : !history->canGoForward())
        throw host::Error(back ? QStringLiteral("There is no earlier page to go back to.")
                               : QStringLiteral("There is no later page to go forward to."));
    emit navigating();
    m_navigation.commandStarted((back ? history->backItem() : history->forwardItem()).url());
    m_ownPageStarting = false;
    back ? history->back() : history->forward();
    deliver();
}

void NavigationAdapter::GoHome()
{
    navigateTo(m_home, m_home.toString());
}

void NavigationAdapter::GoSearch()
{
    navigateTo(m_search, m_search.toString());
}

void NavigationAdapter::Refresh()
{
    reload(QWebEnginePage::Reload);
}

void NavigationAdapter::Refresh2(QVariant &level)
{
    const std::optional<RefreshLevel> kind = refreshLevel(level);
    if (!kind)
        throw host::Error(QStringLiteral("The refresh level must be 0, 1 or 3."));
    reload(*kind == RefreshLevel::Completely ? QWebEnginePage::ReloadAndBypassCache
                                             : QWebEnginePage::Reload);
}

void NavigationAdapter::Stop()
{
    if (!m_navigation.stop(m_page->isLoading()))
        return;
    m_page->triggerAction(QWebEnginePage::Stop);
    deliver();
}

void NavigationAdapter::navigateTo(const QUrl &url, const QString &text)
{
    emit navigating();
    m_ownPageStarting = false;
    if (!isLoadable(url)) {
        m_navigation.ownPageStarted(text);
        m_page->setHtml(cannotShowPage(text));
    } else if (!pageProcessesCanStart() && needsRendererOfItsOwn(m_page->url(), url)) {
        // The engine would wait for it for good without a word, or drop it as stopped.
        m_navigation.commandStarted(url);
        deliver();
        noRendererForLoad();
        return;
    } else {
        // The core's state before the load, which the engine may report from inside load()
        // (host/navigation.cpp); the events it decided go out after the load has started.
        m_navigation.commandStarted(url);
        m_page->load(url);
    }
    deliver();
}

void NavigationAdapter::reload(QWebEnginePage::WebAction action)
{
    // Our stopped-working page stands for the page that crashed: reloading loads that again.
    if (const std::optional<QUrl> dead = m_navigation.pageToRecover()) {
        navigateTo(*dead, dead->toString());
        return;
    }
    if (!m_navigation.reloadStarted(
            m_page->history()->count() > 0, m_page->isLoading(), m_page->url()))
        return;
    emit navigating();
    m_ownPageStarting = false;
    m_page->triggerAction(action);
    deliver();
}

void NavigationAdapter::onNavigationRequested(
    const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    m_navigation.navigationRequested(
        url, type == QWebEnginePage::NavigationTypeRedirect, isMainFrame);
    deliver();
}

void NavigationAdapter::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // The engine has no signal for a page's first renderer.
    notePageProcess(m_page->renderProcessPid());
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_ownPageStarting = false;
        emit waiting();
        m_navigation.loadStarted(info.url());
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_navigation.loadEnded(Navigation::LoadStatus::Stopped, info.url());
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_navigation.loadEnded(Navigation::LoadStatus::Succeeded, info.url());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_navigation.loadEnded(Navigation::LoadStatus::Failed, info.url());
        break;
    }
    deliver();
}

void NavigationAdapter::onUrlChanged(const QUrl &url)
{
    m_navigation.urlChanged(url, m_page->isLoading());
    deliver();
}

void NavigationAdapter::onRenderProcessTerminated(
    QWebEnginePage::RenderProcessTerminationStatus status)
{
    // Where no renderer can start any more, a page of ours cannot be shown in one either, and
    // the engine cannot tell how a renderer ended: it asks the process they come from, which is
    // gone, and says "normal". The same where the renderer that was to show the page of ours
    // for a dead one died before it started: asked again, the engine would start and lose
    // renderers as fast as it can.
    if (!pageProcessesCanStart() || m_ownPageStarting) {
        endWithoutRenderer();
        return;
    }
    m_navigation.renderProcessTerminated(
        status != QWebEnginePage::NormalTerminationStatus, m_page->url());
    deliver();
    settleTermination();
}

void NavigationAdapter::settleTermination()
{
    // The dead page's own end (loadFinished(false)) follows the engine's report and must be
    // behind us before our page starts.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_navigation.renderProcessTerminationSettled();
            deliver();
        },
        Qt::QueuedConnection);
}

void NavigationAdapter::onLoadUnannounced()
{
    // Where the engine can start no renderer, a load that needs one waits for good, announced or
    // not, and the engine says nothing of it. Any other slow load goes on waiting.
    if (m_navigation.awaitingCommit() && !pageProcessesCanStart())
        noRendererForLoad();
}

void NavigationAdapter::noRendererForLoad()
{
    // Not even a page of ours can be shown where no renderer runs, nor where the one that was to
    // say why could not start either (site isolation gives it a renderer apart from the site's).
    if (m_page->renderProcessPid() <= 0 || m_ownPageStarting)
        return endWithoutRenderer();
    // The page's renderer still runs and can show a page of ours, which takes the load's place
    // and says why, as for a load whose renderer died.
    m_navigation.renderProcessTerminated(true, m_page->url());
    deliver();
    settleTermination();
}

void NavigationAdapter::endWithoutRenderer()
{
    m_ownPageStarting = false;
    m_page->triggerAction(QWebEnginePage::Stop);
    if (m_navigation.stop(true))
        deliver();
    // Told once the engine's call is behind us.
    QMetaObject::invokeMethod(this, &NavigationAdapter::noRendererLeft, Qt::QueuedConnection);
}

void NavigationAdapter::onCertificateRefused(const QString &problem)
{
    m_refusal = problem;
    m_navigation.certificateRefused();
    deliver();
}

void NavigationAdapter::deliver()
{
    if (m_navigation.isOpen())
        emit waiting();
    if (!m_navigation.awaitingCommit())
        m_unannounced->stop();
    else if (!m_unannounced->isActive())
        m_unannounced->start();
    for (const Navigation::Output &output : m_navigation.takeOutputs()) {
        if (output.kind == Navigation::Output::Kind::ShowStoppedPage) {
            // Already a turn of the event loop after the crash: shown at once.
            m_ownPageStarting = true;
            m_page->setHtml(pageProcessesCanStart() ? stoppedWorkingPage(output.text)
                                                    : noPageProcessPage(output.text));
            continue;
        }
        if (output.kind == Navigation::Output::Kind::ShowRefusedPage) {
            m_page->setHtml(certificateRefusedPage(output.text, m_refusal));
            continue;
        }
        QMetaObject::invokeMethod(
            this,
            [this, output] {
                switch (output.kind) {
                case Navigation::Output::Kind::DownloadBegin:
                    emit DownloadBegin();
                    break;
                case Navigation::Output::Kind::NavigateComplete2:
                    emit NavigateComplete2(output.text);
                    break;
                case Navigation::Output::Kind::DownloadComplete:
                    emit DownloadComplete();
                    break;
                case Navigation::Output::Kind::DocumentComplete:
                    emit DocumentComplete(output.text);
                    break;
                case Navigation::Output::Kind::ShowStoppedPage:
                case Navigation::Output::Kind::ShowRefusedPage:
                    break;
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace host::browser
