#include "host/navigation.h"

// The event state machine
// =======================
//
// The page area raises, for every navigation, DownloadBegin, NavigateComplete2 (commit),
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
//    announce it (awaiting the engine) so that announcement is not taken for a second navigation;
//  - acceptNavigationRequest (main frame) opens every navigation the page starts itself: link,
//    form, script, client-side redirects (reported as type Redirect once the document has
//    committed); a Redirect before the commit is the server's and only changes m_loadUrl;
//  - loadingChanged(LoadStarted) that nobody announced (a link to about:blank, an external
//    scheme) opens one too; after an announcement it is absorbed (announced).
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
// announced it), and so does Stay on a page's "leave this page?" (the engine says nothing at all
// for the navigation it cancels). Texts the engine cannot load (isLoadable) and a renderer that
// died get a small page of ours through setHtml, which the events report under the text or the
// address it stands for, not its data: URL; the crash page goes on with the load that was open (or
// is a navigation of its own if the renderer died while nothing loaded). Same-document navigations
// (a fragment, history.pushState, Back and Forward between such entries) show up only as urlChanged
// while nothing loads; the control raised its events for anchors, so they count as navigations and
// raise all four at once.
//
// The machine only decides: the adapter (host/browser/qtwebbrowser.cpp) delivers every event
// queued, so none is raised from inside the call that caused it, and all come on the UI thread in
// the order the machine decided them. No timers: a navigation that the engine never answers at all
// stays open until the next one closes it with DownloadComplete.

namespace host {

namespace {

// Whether two addresses name the same resource, as far as the engine's reports differ in form.
bool sameResource(const QUrl &a, const QUrl &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const auto form = QUrl::RemoveFragment | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments;
    return a.adjusted(form) == b.adjusted(form);
}

} // namespace

// ---- Commands ---------------------------------------------------------------------------------

void Navigation::commandStarted(const QUrl &expectedUrl)
{
    // The state first: after a renderer crash the engine reports the navigation request from
    // inside the call that hands it the load.
    begin(expectedUrl);
    m_phase = Phase::AwaitingEngine;
}

void Navigation::ownPageStarted(const QString &shownAs)
{
    begin(QUrl());
    m_phase = Phase::AwaitingEngine;
    m_shownAs = shownAs;
}

std::optional<QUrl> Navigation::reloadStarted(
    bool hasHistory, bool engineLoading, const QUrl &pageUrl)
{
    // With nothing loaded yet (nor loading) there is nothing to reload. The engine ignores the
    // request then, and so does the control, quietly: a Reload click on an empty page area is
    // harmless, and an error would put up a message box for it from the menu.
    if (!hasHistory && !isOpen() && !engineLoading)
        return std::nullopt;
    const QUrl url = isOpen() ? m_loadUrl : pageUrl;
    commandStarted(url);
    return url;
}

bool Navigation::stop(bool engineLoading)
{
    if (!isOpen() && !engineLoading)
        return false; // nothing loads: nothing to do, nothing to report
    ++m_generation; // a page of ours still due for the stopped load is not shown
    close();
    return true;
}

// ---- The engine's reports ---------------------------------------------------------------------

void Navigation::navigationRequested(const QUrl &url, bool isRedirect, bool isMainFrame)
{
    if (!isMainFrame)
        return;
    if (m_phase == Phase::AwaitingEngine) {
        // The engine announces the load a command of ours began.
        m_phase = Phase::Announced;
        m_loadUrl = url;
        return;
    }
    if (isRedirect && isOpen() && !committed()) {
        m_loadUrl = url; // the server's redirect: the same navigation goes on
        return;
    }
    begin(url);
    m_phase = Phase::Announced;
}

void Navigation::loadStarted(const QUrl &url)
{
    if (m_phase == Phase::AwaitingEngine) {
        m_phase = Phase::Started;
        if (!url.isEmpty())
            m_loadUrl = url;
    } else if (m_phase == Phase::Announced) {
        m_phase = Phase::Started;
    } else {
        begin(url); // a load nobody announced: a link to about:blank, an external scheme
    }
}

void Navigation::loadEnded(LoadStatus status, const QUrl &url)
{
    // Late ends of loads already closed as replaced, or of a dead page, change nothing.
    if (m_phase == Phase::Idle || m_phase == Phase::AwaitingEngine)
        return;
    if (!committed() && !sameResource(url, m_loadUrl))
        return;
    if (status == LoadStatus::Failed && m_refused == m_generation) {
        m_refused.reset();
        const QString address = reported(url);
        takeOver(address);
        post(Output::Kind::ShowRefusedPage, address);
        return;
    }
    if (status == LoadStatus::Stopped)
        close();
    else
        complete(url);
}

void Navigation::urlChanged(const QUrl &url, bool engineLoading)
{
    if (!engineLoading) {
        // A same-document navigation: the engine reports nothing else for it.
        if (!isOpen())
            begin(url);
        if (m_phase == Phase::AwaitingEngine)
            m_phase = Phase::Started;
        m_shownUrl = url;
        complete(url);
        return;
    }
    if (m_phase == Phase::AwaitingEngine)
        m_phase = Phase::Started;
    if (!isOpen()) {
        begin(url); // a load whose start went unreported
    } else if (!committed() && sameResource(url, m_shownUrl) && !sameResource(url, m_loadUrl)) {
        // The document on show changed its fragment while another load is still pending.
        m_shownUrl = url;
        return;
    }
    // Once committed, a further change (a fragment, pushState while loading) is part of the load.
    commit(url);
    m_loadUrl = url;
    m_shownUrl = url;
}

void Navigation::renderProcessTerminated(bool abnormal, const QUrl &pageUrl)
{
    if (!abnormal)
        return;
    const QUrl dead = isOpen() ? m_loadUrl : pageUrl;
    const QString address = m_shownAs ? *m_shownAs : dead.toString();
    const bool recoverable = !m_shownAs && !dead.isEmpty();
    // Our page goes on with the open load (its events close it), or is a navigation of its own
    // when the page died while nothing loaded.
    if (!isOpen())
        begin(pageUrl);
    takeOver(address);
    m_stoppedPageDue = std::make_pair(m_generation, address);
    if (recoverable)
        m_recover = dead;
    else
        m_recover.reset();
}

void Navigation::certificateRefused()
{
    if (isOpen())
        m_refused = m_generation;
}

void Navigation::renderProcessTerminationSettled()
{
    if (!m_stoppedPageDue)
        return;
    const auto [generation, address] = *m_stoppedPageDue;
    m_stoppedPageDue.reset();
    if (generation == m_generation)
        post(Output::Kind::ShowStoppedPage, address);
}

void Navigation::leaveRefused()
{
    // Ended as the control ended a download the user cancelled: DownloadComplete alone. A
    // load that has committed meanwhile is the page's own and goes on.
    if (!isOpen() || committed())
        return;
    ++m_generation;
    close();
}

std::vector<Navigation::Output> Navigation::takeOutputs()
{
    std::vector<Output> outputs;
    outputs.swap(m_outputs);
    return outputs;
}

// ---- Steps ------------------------------------------------------------------------------------

void Navigation::begin(const QUrl &url)
{
    if (isOpen())
        post(Output::Kind::DownloadComplete); // the load it replaces
    post(Output::Kind::DownloadBegin);
    m_phase = Phase::Started;
    m_takenOverCommitted = false;
    m_loadUrl = url;
    m_shownAs.reset();
    m_recover.reset(); // another page takes the place of the one that died
    ++m_generation;
}

void Navigation::takeOver(const QString &address)
{
    m_takenOverCommitted = committed();
    m_shownAs = address;
    m_phase = Phase::AwaitingEngine; // until our page is announced, ends reported are the old one's
    m_loadUrl = QUrl();
}

void Navigation::commit(const QUrl &url)
{
    if (committed())
        return;
    if (m_shownAs && url.scheme() == QLatin1String("data")) {
        const QString key = url.toString();
        if (!m_ownPages.contains(key)) {
            m_ownPageOrder.push_back(key);
            if (m_ownPageOrder.size() > size_t(OwnPagesKept)) {
                m_ownPages.remove(m_ownPageOrder.front());
                m_ownPageOrder.pop_front();
            }
        }
        m_ownPages.insert(key, *m_shownAs);
    }
    post(Output::Kind::NavigateComplete2, reported(url));
    m_phase = Phase::Committed;
}

void Navigation::close()
{
    if (isOpen())
        post(Output::Kind::DownloadComplete);
    finish();
}

void Navigation::complete(const QUrl &url)
{
    if (!isOpen())
        return;
    commit(url);
    const QString address = reported(url);
    post(Output::Kind::DownloadComplete);
    post(Output::Kind::DocumentComplete, address);
    finish();
}

void Navigation::finish()
{
    m_phase = Phase::Idle;
    m_takenOverCommitted = false;
    m_shownAs.reset();
}

QString Navigation::reported(const QUrl &url) const
{
    if (m_shownAs)
        return *m_shownAs;
    const auto own = m_ownPages.constFind(url.toString());
    return own != m_ownPages.constEnd() ? *own : url.toString();
}

void Navigation::post(Output::Kind kind, const QString &text)
{
    m_outputs.push_back({kind, text});
}

} // namespace host
