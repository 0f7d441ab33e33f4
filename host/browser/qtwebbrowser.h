#pragma once

#include "host/browser/pagecommand.h"
#include "host/navigation.h"
#include "host/webbrowser.h"

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

QT_BEGIN_NAMESPACE
class QTimer;
class QWebEngineFullScreenRequest;
class QWebEngineLoadingInfo;
class QWebEngineView;
class QWindow;
QT_END_NAMESPACE

namespace host::browser {

struct BrowserContext;
class FindBar;
class FullScreenWindow;
class PageShortcuts;
class PageTabOrder;
class PrintAndSave;
class RendererWatch;
class WebPage;
class WebView;

// The page area on Qt WebEngine: the control's commands handed to the engine, and the engine's
// signals turned into the control's four events through the event state machine of
// host/navigation.h. It holds the engine's view, on the process's off-the-record profile
// (engine.h), and the parts of a desktop browser's page area, each a class of its own: what
// pages ask (WebPage), the keys, find, print and save, fullscreen, the tab order, the renderer
// watch.
class QtWebBrowser : public host::WebBrowser
{
    Q_OBJECT

public:
    QtWebBrowser(QWidget *parent, BrowserContext &context);
    ~QtWebBrowser() override;

    void Navigate(const QString &url) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Refresh2(QVariant &level) override;
    void Stop() override;

    // What the keys and the context menu ask for; a command with nothing to do does nothing.
    void run(PageCommand command);

    // For tests and benchmarks that look into the page; the windows never use it.
    QWebEngineView *view() const;
    // Null until the user first asks to find.
    QWidget *findBar() const;
    QString findStatus() const;

signals:
    void printed(bool success);

private:
    // Makes the engine's view and page, once: when the window's first picture is on the screen,
    // or at the first command before that. The accessors make them if need be.
    void ensureEngine();
    WebView *engineView();
    WebPage *page();
    FindBar *openFindBar();
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void navigateTo(const QUrl &url, const QString &text);
    void reload(QWebEnginePage::WebAction action);

    void onNavigationRequested(
        const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onUrlChanged(const QUrl &url);
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
    void onFullScreenRequested(QWebEngineFullScreenRequest request);
    // A load the engine was handed and has said nothing of for a while.
    void onLoadUnannounced();
    // The open load needs a renderer that cannot start: a page of ours takes its place where
    // the page's renderer still runs, and the load ends otherwise.
    void noRendererForLoad();
    // The event loop's next turn after a renderer's death, for the navigation core.
    void settleTermination();
    // No renderer runs for the page and none can start: the open load ends, and the user is told.
    void endWithoutRenderer();

    // A page area that goes off the screen (its window closed) ends the dialog its page has
    // open, and the page's further ones: nobody could answer them.
    void hideEvent(QHideEvent *event) override;

    // Carries out what the state machine decided.
    void deliver();

    BrowserContext &m_context;
    Navigation m_navigation;
    WebView *m_view = nullptr;
    WebPage *m_page = nullptr;
    QPointer<QWindow> m_exposing; // the window whose first expose starts the engine
    PageShortcuts *m_shortcuts;
    FindBar *m_findBar = nullptr;
    RendererWatch *m_watch = nullptr;
    PageTabOrder *m_tabOrder = nullptr;
    PrintAndSave *m_printAndSave = nullptr;
    QPointer<FullScreenWindow> m_fullScreen; // while the page fills the screen
    QString m_refusal; // what was wrong with the certificate refused last
    QTimer *m_unannounced; // since the engine was handed a load it has not announced
    bool m_ownPageStarting = false; // the page of ours for a dead renderer, not started yet
};

} // namespace host::browser
