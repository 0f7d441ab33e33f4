#pragma once

#include "host/pagerules/pagecommand.h"
#include "host/webbrowser.h"

#include <QPointer>

QT_BEGIN_NAMESPACE
class QWebEngineFullScreenRequest;
class QWebEngineView;
class QWindow;
QT_END_NAMESPACE

namespace host::browser {

struct BrowserContext;
class EngineWidgets;
class FindBar;
class FullScreenWindow;
class NavigationAdapter;
class PageShortcuts;
class PageTabOrder;
class PrintAndSave;
class WebPage;
class WebView;

// The page area on Qt WebEngine: the widget a window places, which owns and wires the parts of
// a desktop browser's page area, each a class of its own: the engine's view and page, on the
// process's off-the-record profile (engine.h), the adapter that turns the control's commands
// and the engine's signals into the control's four events (navigationadapter.h), the keys,
// find, print and save, zoom, fullscreen, the tab order and the renderer watch.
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

    // The engine's view, made if need be: for the page windows, which hand their page to the
    // engine at once, and for tests and benchmarks that look into the page.
    QWebEngineView *view();
    // Null until the user first asks to find.
    QWidget *findBar() const;
    QString findStatus() const;

signals:
    void printed(bool success);
    // Ctrl+W: the window that holds the page area closes, if it is the page's own (a page
    // window listens); the main window stays whatever is pressed in it.
    void closeWindowRequested();

private:
    // Makes the engine's view, its page and the parts that work on them, once: when the window's
    // first picture is on the screen, or at the first command before that.
    void ensureEngine();
    NavigationAdapter &navigation();
    FindBar *openFindBar();
    void focusAddressBox();
    void onFullScreenRequested(QWebEngineFullScreenRequest request);
    void showEvent(QShowEvent *event) override;
    // A page area that goes off the screen (its window closed) ends the dialog its page has
    // open, and the page's further ones: nobody could answer them.
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    BrowserContext &m_context;
    WebView *m_view = nullptr;
    WebPage *m_page = nullptr;
    NavigationAdapter *m_navigation = nullptr;
    QPointer<QWindow> m_exposing; // the window whose first expose starts the engine
    PageShortcuts *m_shortcuts;
    EngineWidgets *m_engineWidgets = nullptr;
    FindBar *m_findBar = nullptr;
    PageTabOrder *m_tabOrder = nullptr;
    PrintAndSave *m_printAndSave = nullptr;
    QPointer<FullScreenWindow> m_fullScreen; // while the page fills the screen
};

} // namespace host::browser
