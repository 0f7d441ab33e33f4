#include "host/browser/qtwebbrowser.h"

#include "host/browser/browsercontext.h"
#include "host/browser/browserdialogs.h"
#include "host/browser/downloads.h"
#include "host/browser/engine.h"
#include "host/browser/enginewidgets.h"
#include "host/browser/findbar.h"
#include "host/browser/fullscreenwindow.h"
#include "host/browser/navigationadapter.h"
#include "host/browser/notifications.h"
#include "host/browser/ownpages.h"
#include "host/browser/pageaccessibility.h"
#include "host/browser/pageshortcuts.h"
#include "host/browser/pagetaborder.h"
#include "host/browser/printandsave.h"
#include "host/browser/renderers.h"
#include "host/browser/webpage.h"
#include "host/browser/webview.h"
#include "host/error.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWindow>

namespace host::browser {

QtWebBrowser::QtWebBrowser(QWidget *parent, BrowserContext &context)
    : WebBrowser(parent)
    , m_context(context)
    , m_shortcuts(new PageShortcuts(this))
{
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
    m_context.dialogs.cancelYesNo(this);
    if (m_page) {
        // The page may still report while it is torn down; nothing of that reaches the parts.
        m_page->detach();
        m_page->disconnect(m_navigation);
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
    m_context.notifications.watch();
    m_view = new WebView(this);
    m_page = new WebPage(m_context, this);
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

    m_navigation = new NavigationAdapter(m_page, m_context.settings, this);
    connect(m_navigation, &NavigationAdapter::DownloadBegin, this, &WebBrowser::DownloadBegin);
    connect(
        m_navigation, &NavigationAdapter::NavigateComplete2, this, &WebBrowser::NavigateComplete2);
    connect(
        m_navigation, &NavigationAdapter::DownloadComplete, this, &WebBrowser::DownloadComplete);
    connect(
        m_navigation, &NavigationAdapter::DocumentComplete, this, &WebBrowser::DocumentComplete);
    connect(m_navigation, &NavigationAdapter::noRendererLeft, this, [this] {
        m_context.dialogs.inform(this, QStringLiteral("Page cannot be shown"), noRendererNotice());
    });
    // The page's open dialog would hold the new load.
    connect(m_navigation, &NavigationAdapter::navigating, m_page, &WebPage::endDialogForNavigation);

    m_context.renderers.add(
        m_page, this, [navigation = m_navigation] { return navigation->isLoadOpen(); });
    connect(m_navigation, &NavigationAdapter::waiting, this,
        [renderers = &m_context.renderers, page = m_page] { renderers->start(page); });
    m_engineWidgets = new EngineWidgets(m_view);
    connect(m_engineWidgets, &EngineWidgets::userActed, this,
        [renderers = &m_context.renderers, page = m_page] { renderers->userActed(page); });
    connect(m_engineWidgets, &EngineWidgets::shortcutOverride, m_shortcuts,
        &PageShortcuts::pageShortcutOverride);
    connect(
        m_engineWidgets, &EngineWidgets::keyPressed, m_shortcuts, &PageShortcuts::pageKeyPressed);
    connect(m_engineWidgets, &EngineWidgets::widgetAdded, m_tabOrder, &PageTabOrder::queue);
    connect(m_engineWidgets, &EngineWidgets::linksDropped, m_page, &WebPage::expectDroppedLinks);
    connect(m_engineWidgets, &EngineWidgets::userActed, m_page, &WebPage::forgetDroppedLinks);

    connect(m_view, &WebView::commandRequested, this, &QtWebBrowser::run);
    connect(
        m_page, &QWebEnginePage::fullScreenRequested, this, &QtWebBrowser::onFullScreenRequested);
    m_printAndSave = new PrintAndSave(m_view, m_context, this);
    connect(m_printAndSave, &PrintAndSave::printed, this, &QtWebBrowser::printed);
    connect(m_page, &QWebEnginePage::printRequested, m_printAndSave, &PrintAndSave::print);
    m_page->startRenderer();
}

QWebEngineView *QtWebBrowser::view()
{
    ensureEngine();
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
    m_context.dialogs.cancelYesNo(this);
}

void QtWebBrowser::Navigate(const QString &url)
{
    navigation().Navigate(url);
}

void QtWebBrowser::GoBack()
{
    navigation().GoBack();
}

void QtWebBrowser::GoForward()
{
    navigation().GoForward();
}

void QtWebBrowser::GoHome()
{
    navigation().GoHome();
}

void QtWebBrowser::GoSearch()
{
    navigation().GoSearch();
}

void QtWebBrowser::Refresh()
{
    navigation().Refresh();
}

void QtWebBrowser::Refresh2(QVariant &level)
{
    navigation().Refresh2(level);
}

NavigationAdapter &QtWebBrowser::navigation()
{
    ensureEngine();
    return *m_navigation;
}

void QtWebBrowser::Stop()
{
    ensureEngine();
    // Stop always ends a page's dialogs, also one that is open now, so that a page asking in a
    // loop cannot keep the user from the program.
    m_page->stopDialogs();
    m_context.dialogs.cancelPageDialogs(this);
    m_navigation->Stop();
}

void QtWebBrowser::run(PageCommand command)
{
    ensureEngine();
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
            return m_printAndSave->print();
        case PageCommand::SavePage:
            return m_printAndSave->savePage();
        case PageCommand::ZoomIn:
            return m_view->setZoomFactor(qMin(5.0, m_view->zoomFactor() * 1.1));
        case PageCommand::ZoomOut:
            return m_view->setZoomFactor(qMax(0.25, m_view->zoomFactor() / 1.1));
        case PageCommand::ZoomReset:
            return m_view->setZoomFactor(1.0);
        case PageCommand::StopLoading:
            // Only a load: Stop also ends the page's dialogs, which Esc on a page must not.
            if (m_navigation->isLoadOpen() || m_page->isLoading())
                Stop();
            return;
        case PageCommand::FocusAddress:
            return focusAddressBox();
        case PageCommand::NextPane: {
            const QWidget *focus = QApplication::focusWidget();
            if (focus && (focus == this || isAncestorOf(focus)))
                return focusAddressBox();
            // Back where the page had its focus, not at its first link as Tab would.
            return m_view->setFocus(Qt::OtherFocusReason);
        }
        case PageCommand::CloseWindow:
            emit closeWindowRequested();
            return;
        }
    } catch (const host::Error &) {
        // Back or Forward with nothing there: a key or a menu entry does nothing then.
    }
}

void QtWebBrowser::focusAddressBox()
{
    // The window's address box is the one-line text box that Tab reaches next after the page
    // area, as frmMain's design orders Text1 after WebBrowser1: the page area knows it by the
    // window's tab order, not by the window. A window with none (a page window) has no address
    // box.
    auto *box = qobject_cast<QLineEdit *>(m_tabOrder->after());
    if (!box)
        return;
    box->setFocus(Qt::ShortcutFocusReason);
    box->selectAll();
}

FindBar *QtWebBrowser::openFindBar()
{
    if (!m_findBar) {
        m_findBar = new FindBar(m_page, this);
        layout()->addWidget(m_findBar);
        m_tabOrder->queue();
        connect(
            m_findBar, &FindBar::closed, this, [this] { m_view->setFocus(Qt::OtherFocusReason); });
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
    m_fullScreen->giveBack();
    m_fullScreen.clear();
    m_tabOrder->queue();
}

} // namespace host::browser
