#include "qtwebbrowser.h"

#include "engine.h"
#include "host/error.h"

#include <QMetaObject>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

// The adapter between Qt WebEngine and the event state machine (host/navigation.h): every
// command and every signal of the engine that matters for the four events is handed to the
// machine as plain values, and what it decides is delivered here, each event queued so that
// none is raised from inside the call that caused it.

namespace host::qt {

class QtWebBrowser::Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, QtWebBrowser *browser, QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_browser(browser)
    { }

    void detach() { m_browser = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (m_browser)
            m_browser->onNavigationRequested(url, type, isMainFrame);
        return true;
    }

private:
    QtWebBrowser *m_browser;
};

namespace {

QString ownPage(const QString &title, const QString &paragraphs)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;margin:2em;color:#222}"
                          "h1{font-size:1.3em}code{word-break:break-all}</style></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), paragraphs);
}

QString cannotShowPage(const QString &text)
{
    const QString what = text.trimmed().isEmpty()
        ? QStringLiteral("<p>No address was given.</p>")
        : QStringLiteral("<p>The address <code>%1</code> cannot be shown.</p>")
              .arg(text.toHtmlEscaped());
    return ownPage(QStringLiteral("This address cannot be shown"),
        what + QStringLiteral("<p>Check the address and try again.</p>"));
}

QString stoppedWorkingPage(const QString &address)
{
    const QString what = address.isEmpty()
        ? QStringLiteral("<p>The page stopped working.</p>")
        : QStringLiteral("<p>The page <code>%1</code> stopped working.</p>")
              .arg(address.toHtmlEscaped());
    return ownPage(QStringLiteral("This page stopped working"),
        what + QStringLiteral("<p>Reload it or go to another address.</p>"));
}

} // namespace

QtWebBrowser::QtWebBrowser(QWidget *parent, const Settings &settings)
    : WebBrowser(parent)
    , m_settings(settings)
    , m_view(new QWebEngineView(profile(), this))
    , m_page(new Page(profile(), this, m_view))
{
    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    connect(m_page, &QWebEnginePage::loadingChanged, this, &QtWebBrowser::onLoadingChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, &QtWebBrowser::onUrlChanged);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            onRenderProcessTerminated(status);
        });
}

QtWebBrowser::~QtWebBrowser()
{
    // The page may still report while it is torn down; nothing of that reaches this object.
    m_page->detach();
    m_page->disconnect(this);
    delete m_page;
}

// ---- Commands ---------------------------------------------------------------------------------

void QtWebBrowser::Navigate(const QString &url)
{
    navigateTo(Navigation::interpretAddress(url), url);
}

void QtWebBrowser::GoBack()
{
    QWebEngineHistory *history = m_page->history();
    if (!history->canGoBack())
        throw host::Error(QStringLiteral("There is no earlier page to go back to."));
    m_navigation.commandStarted(history->backItem().url());
    history->back();
    deliver();
}

void QtWebBrowser::GoForward()
{
    QWebEngineHistory *history = m_page->history();
    if (!history->canGoForward())
        throw host::Error(QStringLiteral("There is no later page to go forward to."));
    m_navigation.commandStarted(history->forwardItem().url());
    history->forward();
    deliver();
}

void QtWebBrowser::GoHome()
{
    navigateTo(m_settings.homePage, m_settings.homePage.toString());
}

void QtWebBrowser::GoSearch()
{
    navigateTo(m_settings.searchPage, m_settings.searchPage.toString());
}

void QtWebBrowser::Refresh()
{
    reload(QWebEnginePage::Reload);
}

void QtWebBrowser::Refresh2(QVariant &level)
{
    // The old control's levels: 0 normal, 1 if expired, 3 completely (bypassing the cache). The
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

void QtWebBrowser::Stop()
{
    if (!m_navigation.stop(m_page->isLoading()))
        return;
    m_page->triggerAction(QWebEnginePage::Stop);
    deliver();
}

void QtWebBrowser::navigateTo(const QUrl &url, const QString &text)
{
    if (!Navigation::isLoadable(url)) {
        m_navigation.ownPageStarted(text);
        m_page->setHtml(cannotShowPage(text));
    } else {
        m_navigation.commandStarted(url);
        m_page->load(url);
    }
    deliver();
}

void QtWebBrowser::reload(QWebEnginePage::WebAction action)
{
    if (!m_navigation.reloadStarted(
            m_page->history()->count() > 0, m_page->isLoading(), m_page->url()))
        return;
    m_page->triggerAction(action);
    deliver();
}

// ---- Engine signals ---------------------------------------------------------------------------

void QtWebBrowser::onNavigationRequested(
    const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    m_navigation.navigationRequested(
        url, type == QWebEnginePage::NavigationTypeRedirect, isMainFrame);
    deliver();
}

void QtWebBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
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

void QtWebBrowser::onUrlChanged(const QUrl &url)
{
    m_navigation.urlChanged(url, m_page->isLoading());
    deliver();
}

void QtWebBrowser::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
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

void QtWebBrowser::deliver()
{
    for (const Navigation::Output &output : m_navigation.takeOutputs()) {
        if (output.kind == Navigation::Output::Kind::ShowStoppedPage) {
            // Already a turn of the event loop after the crash: shown at once.
            m_page->setHtml(stoppedWorkingPage(output.text));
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
                    break;
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace host::qt
