#include "host/browser/qtwebbrowser.h"

#include "host/address.h"
#include "host/browser/browsercontext.h"
#include "host/browser/browserdialogs.h"
#include "host/browser/downloads.h"
#include "host/browser/engine.h"
#include "host/browser/findbar.h"
#include "host/browser/fullscreenwindow.h"
#include "host/browser/ownpages.h"
#include "host/browser/pageaccessibility.h"
#include "host/browser/pageprocesses.h"
#include "host/browser/pageshortcuts.h"
#include "host/browser/pagetaborder.h"
#include "host/browser/printandsave.h"
#include "host/browser/rendererwatch.h"
#include "host/browser/webpage.h"
#include "host/browser/webview.h"
#include "host/error.h"

#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWindow>

// The adapter between Qt WebEngine and the event state machine (host/navigation.h): every
// command and every signal of the engine that matters for the four events is handed to the
// machine as plain values, and what it decides is delivered here, each event queued so that
// none is raised from inside the call that caused it. Whatever else the page area does (keys,
// find, print, fullscreen, the renderer watch) goes through the same commands, so the events
// follow it as they follow any load.

namespace host::browser {

namespace {

// How long a load the engine was handed may go unannounced before the page area looks into why:
// the engine announces one within milliseconds, also on a machine under load.
constexpr int UnannouncedMs = 3000;

} // namespace

QtWebBrowser::QtWebBrowser(QWidget *parent, BrowserContext &context)
    : WebBrowser(parent)
    , m_context(context)
    , m_shortcuts(new PageShortcuts(this))
    , m_unannounced(new QTimer(this))
{
    m_unannounced->setSingleShot(true);
    m_unannounced->setInterval(UnannouncedMs);
    connect(m_unannounced, &QTimer::timeout, this, &QtWebBrowser::onLoadUnannounced);
    makePageArea(this);
    // A control with a window of its own: the arrow until the page shows a pointer of its own,
    // never the pointer of the window around it.
    setCursor(Qt::ArrowCursor);
    // Blank, as an empty page is, until the engine's view is there.
    setAutoFillBackground(true);
    QPalette blank = palette();
    blank.setColor(QPalette::Window, blank.color(QPalette::Base));
    setPalette(blank);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1); // where the view goes
    connect(m_shortcuts, &PageShortcuts::triggered, this, &QtWebBrowser::run);
}

QtWebBrowser::~QtWebBrowser()
{
    m_context.dialogs.cancelPageDialogs(this);
    if (m_page) {
        // The page may still report while it is torn down; nothing of that reaches this object.
        m_page->detach();
        m_page->disconnect(this);
        delete m_page;
    }
    // While the page fills the screen its view lives in the fullscreen window, which goes too.
    delete m_fullScreen.data();
}

void QtWebBrowser::ensureEngine()
{
    if (m_view)
        return;
    m_context.downloads.watch();
    m_view = new WebView(this);
    m_page = new WebPage(m_context, this,
        [this](const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) {
            onNavigationRequested(url, type, isMainFrame);
        });
    m_page->setParent(m_view);
    m_view->setPage(m_page);
    auto *box = static_cast<QVBoxLayout *>(layout());
    delete box->takeAt(0); // the stretch that kept its place
    box->insertWidget(0, m_view, 1);
    // In its place and on the screen at once, not at the layout's next turn.
    box->activate();
    m_view->show();
    // Before the focus proxy moves the page area to its view's place in the focus chain.
    m_tabOrder = new PageTabOrder(this, m_view);
    const bool hadFocus = hasFocus();
    setFocusProxy(m_view);
    if (hadFocus)
        m_view->setFocus();

    connect(m_view, &WebView::commandRequested, this, &QtWebBrowser::run);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &QtWebBrowser::onLoadingChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, &QtWebBrowser::onUrlChanged);
    connect(m_page, &QWebEnginePage::renderProcessPidChanged, this, &notePageProcess);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            onRenderProcessTerminated(status);
        });
    connect(
        m_page, &QWebEnginePage::fullScreenRequested, this, &QtWebBrowser::onFullScreenRequested);
    connect(m_page, &WebPage::certificateRefused, this, [this](const QString &problem) {
        m_refusal = problem;
        m_navigation.certificateRefused();
        deliver();
    });

    m_printAndSave = new PrintAndSave(m_view, m_context, this);
    connect(m_printAndSave, &PrintAndSave::printed, this, &QtWebBrowser::printed);
    connect(m_page, &QWebEnginePage::printRequested, m_printAndSave, &PrintAndSave::print);
    m_watch = new RendererWatch(m_page, m_context.dialogs, this, m_context.settings.rendererWatch,
        [this] { return m_navigation.isOpen(); });
    m_watch->watchInputTo(m_view);
    m_shortcuts->givePageFirst(m_view);
    m_page->startRenderer();
}

WebView *QtWebBrowser::engineView()
{
    ensureEngine();
    return m_view;
}

WebPage *QtWebBrowser::page()
{
    ensureEngine();
    return m_page;
}

QWebEngineView *QtWebBrowser::view() const
{
    const_cast<QtWebBrowser *>(this)->ensureEngine();
    return m_view;
}

void QtWebBrowser::showEvent(QShowEvent *event)
{
    WebBrowser::showEvent(event);
    if (m_view)
        return;
    // The engine starts once the window's first picture is on the screen: the window does not
    // wait for it, and a command given before it starts the engine at once.
    if (QWindow *window = this->window()->windowHandle()) {
        m_exposing = window;
        window->installEventFilter(this);
    } else {
        QTimer::singleShot(0, this, &QtWebBrowser::ensureEngine);
    }
}

bool QtWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_exposing && event->type() == QEvent::Expose && m_exposing->isExposed()) {
        m_exposing->removeEventFilter(this);
        m_exposing.clear();
        QTimer::singleShot(0, this, &QtWebBrowser::ensureEngine);
    }
    return WebBrowser::eventFilter(watched, event);
}

void QtWebBrowser::hideEvent(QHideEvent *event)
{
    WebBrowser::hideEvent(event);
    if (m_fullScreen)
        return; // the view lives in the fullscreen window meanwhile
    if (m_page)
        m_page->stopDialogs();
    m_context.dialogs.cancelPageDialogs(this);
}

// ---- The keys, the context menu, find ---------------------------------------------------------

void QtWebBrowser::run(PageCommand command)
{
    try {
        switch (command) {
        case PageCommand::Back:
            return GoBack();
        case PageCommand::Forward:
            return GoForward();
        case PageCommand::Reload:
            return Refresh();
        case PageCommand::ReloadBypassingCache: {
            QVariant level(3);
            return Refresh2(level);
        }
        case PageCommand::Find:
            return openFindBar()->open();
        case PageCommand::FindNext:
            return openFindBar()->find(false);
        case PageCommand::FindPrevious:
            return openFindBar()->find(true);
        case PageCommand::Print:
            ensureEngine();
            return m_printAndSave->print();
        case PageCommand::SavePage:
            ensureEngine();
            return m_printAndSave->savePage();
        case PageCommand::ZoomIn:
            return engineView()->setZoomFactor(qMin(5.0, engineView()->zoomFactor() * 1.1));
        case PageCommand::ZoomOut:
            return engineView()->setZoomFactor(qMax(0.25, engineView()->zoomFactor() / 1.1));
        case PageCommand::ZoomReset:
            return engineView()->setZoomFactor(1.0);
        case PageCommand::StopLoading:
            // Only a load: Stop also ends the page's dialogs, which Esc on a page must not.
            if (m_navigation.isOpen() || page()->isLoading())
                Stop();
            return;
        }
    } catch (const host::Error &) {
        // Back or Forward with nothing there: a key or a menu entry does nothing then.
    }
}

FindBar *QtWebBrowser::openFindBar()
{
    if (!m_findBar) {
        m_findBar = new FindBar(page(), this);
        layout()->addWidget(m_findBar);
        connect(m_findBar, &FindBar::closed, this,
            [this] { engineView()->setFocus(Qt::OtherFocusReason); });
    }
    return m_findBar;
}

QWidget *QtWebBrowser::findBar() const
{
    return m_findBar;
}

QString QtWebBrowser::findStatus() const
{
    return m_findBar ? m_findBar->status() : QString();
}

void QtWebBrowser::onFullScreenRequested(QWebEngineFullScreenRequest request)
{
    request.accept();
    if (request.toggleOn()) {
        if (m_fullScreen)
            return;
        m_fullScreen = new FullScreenWindow(m_view);
        connect(m_fullScreen, &FullScreenWindow::leaveRequested, m_page,
            [page = m_page] { page->triggerAction(QWebEnginePage::ExitFullScreen); });
        return;
    }
    if (!m_fullScreen)
        return;
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_view, 1);
    m_view->show();
    m_fullScreen->deleteLater();
    m_fullScreen.clear();
    window()->activateWindow();
    m_view->setFocus();
}

// ---- Commands ---------------------------------------------------------------------------------

void QtWebBrowser::Navigate(const QString &url)
{
    navigateTo(interpretAddress(url), url);
}

void QtWebBrowser::GoBack()
{
    QWebEngineHistory *history = page()->history();
    if (!history->canGoBack())
        throw host::Error(QStringLiteral("There is no earlier page to go back to."));
    m_navigation.commandStarted(history->backItem().url());
    m_ownPageStarting = false;
    history->back();
    deliver();
}

void QtWebBrowser::GoForward()
{
    QWebEngineHistory *history = page()->history();
    if (!history->canGoForward())
        throw host::Error(QStringLiteral("There is no later page to go forward to."));
    m_navigation.commandStarted(history->forwardItem().url());
    m_ownPageStarting = false;
    history->forward();
    deliver();
}

void QtWebBrowser::GoHome()
{
    const QUrl home = m_context.settings.homePage;
    navigateTo(home, home.toString());
}

void QtWebBrowser::GoSearch()
{
    const QUrl search = m_context.settings.searchPage;
    navigateTo(search, search.toString());
}

void QtWebBrowser::Refresh()
{
    reload(QWebEnginePage::Reload);
}

void QtWebBrowser::Refresh2(QVariant &level)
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

void QtWebBrowser::Stop()
{
    // Stop always ends a page's dialogs, also one that is open now, so that a page asking in a
    // loop cannot keep the user from the program.
    page()->stopDialogs();
    m_context.dialogs.cancelPageDialogs(this);
    if (!m_navigation.stop(page()->isLoading()))
        return;
    page()->triggerAction(QWebEnginePage::Stop);
    deliver();
}

void QtWebBrowser::navigateTo(const QUrl &url, const QString &text)
{
    m_ownPageStarting = false;
    if (!isLoadable(url)) {
        m_navigation.ownPageStarted(text);
        page()->setHtml(cannotShowPage(text));
    } else if (!pageProcessesCanStart() && needsRendererOfItsOwn(page()->url(), url)) {
        // The engine would wait for it for good without a word, or drop it as stopped.
        m_navigation.commandStarted(url);
        deliver();
        noRendererForLoad();
        return;
    } else {
        m_navigation.commandStarted(url);
        page()->load(url);
    }
    deliver();
}

void QtWebBrowser::reload(QWebEnginePage::WebAction action)
{
    // Our stopped-working page stands for the page that crashed: reloading loads that again.
    if (const std::optional<QUrl> dead = m_navigation.pageToRecover()) {
        navigateTo(*dead, dead->toString());
        return;
    }
    if (!m_navigation.reloadStarted(
            page()->history()->count() > 0, page()->isLoading(), page()->url()))
        return;
    m_ownPageStarting = false;
    page()->triggerAction(action);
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
    notePageProcess(page()->renderProcessPid());
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_ownPageStarting = false;
        m_watch->start();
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
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
        releaseStartUpMemory();
}

void QtWebBrowser::onUrlChanged(const QUrl &url)
{
    // A new document, also one that replaced a load still under way (which has no start of its
    // own): the last one's stopped dialogs and its permissions go with it.
    if (page()->isLoading())
        page()->resetForNewDocument();
    m_navigation.urlChanged(url, page()->isLoading());
    deliver();
}

void QtWebBrowser::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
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
        status != QWebEnginePage::NormalTerminationStatus, page()->url());
    deliver();
    settleTermination();
}

void QtWebBrowser::settleTermination()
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

void QtWebBrowser::onLoadUnannounced()
{
    // Where the engine can start no renderer, a load that needs one waits for good and the engine
    // says nothing of it. Any other load the engine is slow to announce goes on waiting.
    if (m_navigation.awaitingEngine() && !pageProcessesCanStart())
        noRendererForLoad();
}

void QtWebBrowser::noRendererForLoad()
{
    if (page()->renderProcessPid() <= 0) {
        endWithoutRenderer();
        return;
    }
    // The page's renderer still runs and can show a page of ours, which takes the load's place
    // and says why, as for a load whose renderer died.
    m_navigation.renderProcessTerminated(true, page()->url());
    deliver();
    settleTermination();
}

void QtWebBrowser::endWithoutRenderer()
{
    // The load ends as a stopped one, and a box says why, once the engine's call is behind us.
    m_ownPageStarting = false;
    page()->triggerAction(QWebEnginePage::Stop);
    if (m_navigation.stop(true))
        deliver();
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_context.dialogs.inform(this, QStringLiteral("Page cannot be shown"),
                QStringLiteral("No page can be shown here any more: the engine's helper process "
                               "that starts pages has stopped.\n\nQuit the program and start it "
                               "again."));
        },
        Qt::QueuedConnection);
}

void QtWebBrowser::deliver()
{
    // A load that waits is when a page that stopped answering matters, also one the engine
    // never announces (chrome://hang).
    if (m_navigation.isOpen() && m_watch)
        m_watch->start();
    if (m_navigation.awaitingEngine())
        m_unannounced->start();
    else
        m_unannounced->stop();
    for (const Navigation::Output &output : m_navigation.takeOutputs()) {
        if (output.kind == Navigation::Output::Kind::ShowStoppedPage) {
            // Already a turn of the event loop after the crash: shown at once.
            m_ownPageStarting = true;
            page()->setHtml(pageProcessesCanStart() ? stoppedWorkingPage(output.text)
                                                    : noPageProcessPage(output.text));
            continue;
        }
        if (output.kind == Navigation::Output::Kind::ShowRefusedPage) {
            page()->setHtml(certificateRefusedPage(output.text, m_refusal));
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
