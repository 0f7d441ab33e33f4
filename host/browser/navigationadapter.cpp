#include "host/browser/navigationadapter.h"

#include "host/address.h"
#include "host/browser/ownpages.h"
#include "host/browser/webpage.h"
#include "host/error.h"

#include <QMetaObject>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>

namespace host::browser {

NavigationAdapter::NavigationAdapter(
    WebPage *page, const BrowserContext::Settings &settings, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_home(settings.homePage)
    , m_search(settings.searchPage)
{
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

// ---- Commands ---------------------------------------------------------------------------------

void NavigationAdapter::Navigate(const QString &url)
{
    navigateTo(interpretAddress(url), url);
}

void NavigationAdapter::GoBack()
{
    QWebEngineHistory *history = m_page->history();
    if (!history->canGoBack())
        throw host::Error(QStringLiteral("There is no earlier page to go back to."));
    emit navigating();
    m_navigation.commandStarted(history->backItem().url());
    history->back();
    deliver();
}

void NavigationAdapter::GoForward()
{
    QWebEngineHistory *history = m_page->history();
    if (!history->canGoForward())
        throw host::Error(QStringLiteral("There is no later page to go forward to."));
    emit navigating();
    m_navigation.commandStarted(history->forwardItem().url());
    history->forward();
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
    // The control's levels: 0 normal, 1 if expired, 3 completely (bypassing the cache). The
    // program leaves the level empty, which is a normal reload like Refresh.
    if (!level.isValid() || level.isNull()
        || (level.typeId() == QMetaType::QString && level.toString().trimmed().isEmpty())) {
        reload(QWebEnginePage::Reload);
        return;
    }
    bool ok = false;
    const int value = level.toInt(&ok);
    if (!ok || (value != 0 && value != 1 && value != 3))
        throw host::Error(QStringLiteral("The refresh level must be 0, 1 or 3."));
    reload(value == 3 ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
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
    if (!isLoadable(url)) {
        m_navigation.ownPageStarted(text);
        m_page->setHtml(cannotShowPage(text));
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
    m_page->triggerAction(action);
    deliver();
}

// ---- Engine signals ---------------------------------------------------------------------------

void NavigationAdapter::onNavigationRequested(
    const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    m_navigation.navigationRequested(
        url, type == QWebEnginePage::NavigationTypeRedirect, isMainFrame);
    deliver();
}

void NavigationAdapter::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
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
    m_navigation.renderProcessTerminated(
        status != QWebEnginePage::NormalTerminationStatus, m_page->url());
    deliver();
    // The dead page's own end (loadFinished(false)) follows this signal and must be behind us
    // before our page starts.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_navigation.renderProcessTerminationSettled();
            deliver();
        },
        Qt::QueuedConnection);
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
    for (const Navigation::Output &output : m_navigation.takeOutputs()) {
        if (output.kind == Navigation::Output::Kind::ShowStoppedPage) {
            // Already a turn of the event loop after the crash: shown at once.
            m_page->setHtml(stoppedWorkingPage(output.text));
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
