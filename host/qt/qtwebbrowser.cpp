#include "qtwebbrowser.h"

#include "engine.h"
#include "host/error.h"

#include <QMetaObject>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

// The event state machine
// =======================
//
// The old control raised, for every navigation, DownloadBegin, NavigateComplete2 (commit),
// DownloadComplete (end, in any way) and DocumentComplete (a document or error page is shown).
// Qt WebEngine has no one signal per navigation. Measured on Qt 6.4.2 (Debian 12):
//  - loadStarted / loadingChanged follow the page's "is loading" state: a load() (or Back,
//    Reload, setHtml, about:blank) while anything loads, before or after its commit, gets no
//    loadStarted, and the load it replaces no end at all;
//  - acceptNavigationRequest comes for every main-frame navigation that reaches the network
//    stack, before its loadStarted, also for a replacing one; not for about:blank, QUrl() or
//    external schemes, which get loadStarted only;
//  - a link replacing a pending link: the old one ends LoadStopped, then the new one starts;
//  - client redirects (script during the load, meta refresh) are requests of type Redirect;
//  - reloading or loading the address on show emits no urlChanged;
//  - load() and Stop in one go emit nothing at all; "http://", "https://", "http:///",
//    "javascript:" emit nothing either; "mailto:", "ftp:", unknown schemes end LoadStopped;
//  - "chrome://crash" emits only renderProcessTerminated, followed at once by the end
//    (LoadFailed) of the load that was running, if any.
// Three sources therefore open a load:
//
//  - a command of ours (Navigate, GoBack, GoForward, GoHome, GoSearch, Refresh, Refresh2, and
//    our own pages) opens it at once, closing any open one first, and waits for the engine to
//    announce it (m_awaitingEngine) so that announcement is not taken for a second navigation;
//  - acceptNavigationRequest (main frame) opens every navigation the page starts itself: link,
//    form, script, client-side redirects (reported as type Redirect once the document has
//    committed); a Redirect before the commit is the server's and only changes m_loadUrl;
//  - loadingChanged(LoadStarted) that nobody announced (a link to about:blank, an external
//    scheme) opens one too; after an announcement it is absorbed (m_announced).
//
// Opening a load while one is open first raises DownloadComplete for the old one: that is how a
// replaced load is closed. The commit is urlChanged (NavigateComplete2). A load that ends without
// a URL change (a reload, the same address again) raises NavigateComplete2 when it ends, just
// before DownloadComplete. The end is loadingChanged with a final status: LoadStopped raises
// DownloadComplete alone (Stop, 204 No Content, a download, an external scheme), LoadSucceeded /
// LoadFailed raise DownloadComplete and DocumentComplete (404 pages and the engine's error pages
// are shown documents). A final status is ignored when no load is open, while a command's load
// is not announced yet, or before the commit when it names another address: those are late ends
// of loads already closed as replaced.
//
// Stop closes the open load itself (the engine says nothing for a load stopped before it
// announced it). Texts the engine cannot load (isLoadable) and a renderer that died get a small
// page of ours through setHtml, which the events report under the text or the address it stands
// for, not its data: URL; the crash page goes on with the load that was open (or is a navigation
// of its own if the renderer died while nothing loaded). Same-document navigations (a fragment,
// history.pushState, Back and Forward between such entries) show up only as urlChanged while
// nothing loads; the old control raised its events for anchors, so they count as navigations and
// raise all four at once.
//
// Every event is queued (post), so none is raised from inside the call that caused it, and all
// come on the UI thread in the order the machine decided them. No timers: a navigation that the
// engine never answers at all stays open until the next one closes it with DownloadComplete.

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

// Whether two addresses name the same resource, as far as the engine's reports differ in form.
bool sameResource(const QUrl &a, const QUrl &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const auto form = QUrl::RemoveFragment | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments;
    return a.adjusted(form) == b.adjusted(form);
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
    navigateTo(interpretAddress(url), url);
}

QUrl QtWebBrowser::interpretAddress(const QString &text)
{
    // As a browser's address box takes it: "/home/user/page.html" is a file, "example.org" is http.
    // But an address written with its own "scheme://" is taken as written: for a malformed one
    // ("http://a b/") fromUserInput would guess "http://" + the whole text, the host "http".
    static const QRegularExpression withAuthority(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString trimmed = text.trimmed();
    if (withAuthority.match(trimmed).hasMatch())
        return QUrl(trimmed, QUrl::TolerantMode);
    return QUrl::fromUserInput(trimmed);
}

void QtWebBrowser::GoBack()
{
    QWebEngineHistory *history = m_page->history();
    if (!history->canGoBack())
        throw host::Error(QStringLiteral("There is no earlier page to go back to."));
    startCommandLoad(history->backItem().url());
    history->back();
}

void QtWebBrowser::GoForward()
{
    QWebEngineHistory *history = m_page->history();
    if (!history->canGoForward())
        throw host::Error(QStringLiteral("There is no later page to go forward to."));
    startCommandLoad(history->forwardItem().url());
    history->forward();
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
    if (!m_open && !m_page->isLoading())
        return; // nothing loads: nothing to do, nothing to report
    m_page->triggerAction(QWebEnginePage::Stop);
    ++m_generation; // a page of ours still queued for the stopped load is not shown
    close();
}

void QtWebBrowser::navigateTo(const QUrl &url, const QString &text)
{
    if (!isLoadable(url)) {
        startCommandLoad(QUrl(), text);
        showOwnPage(cannotShowPage(text));
        return;
    }
    startCommandLoad(url);
    m_page->load(url);
}

void QtWebBrowser::startCommandLoad(const QUrl &expectedUrl, const std::optional<QString> &shownAs)
{
    // The state first: after a renderer crash the engine calls acceptNavigationRequest from
    // inside load() itself.
    begin(expectedUrl);
    m_awaitingEngine = true;
    m_shownAs = shownAs;
}

void QtWebBrowser::reload(QWebEnginePage::WebAction action)
{
    // With nothing loaded yet (nor loading) there is nothing to reload. The engine ignores the
    // request then, and so does the control, quietly: a Reload click on an empty page area is
    // harmless, and an error would put up a message box for it from the menu.
    if (m_page->history()->count() == 0 && !m_open && !m_page->isLoading())
        return;
    startCommandLoad(m_open ? m_loadUrl : m_page->url());
    m_page->triggerAction(action);
}

void QtWebBrowser::showOwnPage(const QString &html)
{
    m_page->setHtml(html);
}

bool QtWebBrowser::isLoadable(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // The engine silently drops these without a host ("http://" emits no signal at all).
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("data")
        || scheme == QLatin1String("qrc") || scheme == QLatin1String("chrome"))
        return true;
    // Other about: pages become an empty "about:blank#blocked".
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank");
    if (scheme == QLatin1String("view-source"))
        return isLoadable(QUrl(url.path()));
    // javascript:, mailto:, ftp: (gone from Chromium) and unknown schemes end in nothing shown.
    return false;
}

// ---- Engine signals ---------------------------------------------------------------------------

void QtWebBrowser::onNavigationRequested(
    const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return;
    if (m_awaitingEngine) {
        // The engine announces the load a command of ours began.
        m_awaitingEngine = false;
        m_announced = true;
        m_loadUrl = url;
        return;
    }
    if (type == QWebEnginePage::NavigationTypeRedirect && m_open && !m_committed) {
        m_loadUrl = url; // the server's redirect: the same navigation goes on
        return;
    }
    begin(url);
    m_announced = true;
}

void QtWebBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (m_awaitingEngine) {
            m_awaitingEngine = false;
            if (!info.url().isEmpty())
                m_loadUrl = info.url();
        } else if (m_announced) {
            m_announced = false;
        } else {
            begin(info.url());
        }
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (!m_open || m_awaitingEngine)
            return;
        if (!m_committed && !sameResource(info.url(), m_loadUrl))
            return;
        if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
            close();
        else
            complete(info.url());
        return;
    }
}

void QtWebBrowser::onUrlChanged(const QUrl &url)
{
    if (!m_page->isLoading()) {
        // A same-document navigation: the engine reports nothing else for it.
        if (!m_open)
            begin(url);
        m_awaitingEngine = false;
        m_shownUrl = url;
        complete(url);
        return;
    }
    m_awaitingEngine = false;
    if (!m_open) {
        begin(url);
    } else if (!m_committed && sameResource(url, m_shownUrl) && !sameResource(url, m_loadUrl)) {
        // The document on show changed its fragment while another load is still pending.
        m_shownUrl = url;
        return;
    }
    // Once committed, a further change (a fragment, pushState while loading) is part of the load.
    commit(url);
    m_loadUrl = url;
    m_shownUrl = url;
}

void QtWebBrowser::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const QString address
        = m_shownAs ? *m_shownAs : (m_open ? m_loadUrl : m_page->url()).toString();
    // Our page goes on with the open load (its events close it), or is a navigation of its own
    // when the page died while nothing loaded.
    if (!m_open)
        begin(m_page->url());
    m_shownAs = address;
    m_awaitingEngine = true; // until our page is announced, ends reported are the dead page's
    m_announced = false;
    m_loadUrl = QUrl();
    // Queued: the dead page's own end (loadFinished(false)) follows this signal and must be
    // behind us before our page starts.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, address] {
            if (generation == m_generation)
                showOwnPage(stoppedWorkingPage(address));
        },
        Qt::QueuedConnection);
}

// ---- Steps ------------------------------------------------------------------------------------

void QtWebBrowser::begin(const QUrl &url)
{
    if (m_open)
        post(Event::DownloadComplete); // the load it replaces
    post(Event::DownloadBegin);
    m_open = true;
    m_committed = false;
    m_awaitingEngine = false;
    m_announced = false;
    m_loadUrl = url;
    m_shownAs.reset();
    ++m_generation;
}

void QtWebBrowser::commit(const QUrl &url)
{
    if (m_committed)
        return;
    if (m_shownAs && url.scheme() == QLatin1String("data")) {
        if (m_ownPages.size() > 100)
            m_ownPages.clear();
        m_ownPages.insert(url.toString(), *m_shownAs);
    }
    post(Event::NavigateComplete2, reported(url));
    m_committed = true;
    m_announced = false;
}

void QtWebBrowser::close()
{
    if (m_open)
        post(Event::DownloadComplete);
    m_open = false;
    m_committed = false;
    m_awaitingEngine = false;
    m_announced = false;
    m_shownAs.reset();
}

void QtWebBrowser::complete(const QUrl &url)
{
    if (!m_open)
        return;
    commit(url);
    const QString address = reported(url);
    post(Event::DownloadComplete);
    post(Event::DocumentComplete, address);
    m_open = false;
    m_committed = false;
    m_awaitingEngine = false;
    m_announced = false;
    m_shownAs.reset();
}

QString QtWebBrowser::reported(const QUrl &url) const
{
    if (m_shownAs)
        return *m_shownAs;
    const auto own = m_ownPages.constFind(url.toString());
    return own != m_ownPages.constEnd() ? *own : url.toString();
}

void QtWebBrowser::post(Event event, const QString &url)
{
    QMetaObject::invokeMethod(
        this,
        [this, event, url] {
            switch (event) {
            case Event::DownloadBegin:
                emit DownloadBegin();
                break;
            case Event::NavigateComplete2:
                emit NavigateComplete2(url);
                break;
            case Event::DownloadComplete:
                emit DownloadComplete();
                break;
            case Event::DocumentComplete:
                emit DocumentComplete(url);
                break;
            }
        },
        Qt::QueuedConnection);
}

} // namespace host::qt
