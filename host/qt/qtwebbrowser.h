#pragma once

#include "host/navigation.h"
#include "host/webbrowser.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QTimer;
class QWebEngineFullScreenRequest;
class QWebEngineLoadingInfo;
class QWebEngineView;
class QWindow;
QT_END_NAMESPACE

namespace host::qt {

class BrowserContext;
class WebPage;

// The page area on Qt WebEngine: a QWebEngineView filling the widget, on the process's
// off-the-record profile (engine.h). It turns the engine's signals into the four events of the
// old control through the event state machine of host/navigation.h, and is the rest of a
// desktop browser's page area too: what pages ask of it (WebPage), its keys, find, print, zoom,
// fullscreen, its context menu, and a watch on a renderer that stops answering.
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

    // For tests and benchmarks that look into the page; the windows never use it.
    QWebEngineView *view() const;
    QWidget *findBar() const { return m_findBar; }
    QString findStatus() const;

    // Find in the page (Ctrl+F opens the bar; Enter and F3 go on, Shift for backwards).
    void showFindBar();
    void find(bool backwards);
    void hideFindBar();
    // Ctrl+P: the system's print dialog, then the page printed to what it chose.
    void print();
    // Save page: where to, then the page as one HTML file.
    void savePage();

    // How long the renderer may leave a probe unanswered before the user is asked whether to
    // stop the page.
    static constexpr int UnansweredMs = 5000;

signals:
    void printed(bool success);

private:
    class View;

    // Makes the engine's view and page, once: when the window's first picture is on the screen,
    // or at the first command before that. The accessors make them if need be.
    void ensureEngine();
    View *engineView();
    WebPage *page();
    void showEvent(QShowEvent *event) override;

    void navigateTo(const QUrl &url, const QString &text);
    void reload(QWebEnginePage::WebAction action);
    void createActions();

    void onNavigationRequested(
        const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onUrlChanged(const QUrl &url);
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
    void onFullScreenRequested(QWebEngineFullScreenRequest request);

    // A page area that goes off the screen (its window closed) ends the dialog its page has
    // open, and the page's further ones: nobody could answer them.
    void hideEvent(QHideEvent *event) override;

    // The page area is one stop of its window's tab order, where the window put it.
    void placeInTabOrder();
    void widgetAdded(const QChildEvent *event);
    void queuePlaceInTabOrder();
    void childEvent(QChildEvent *event) override;

    // The renderer watch: a probe while a load waits or the user acts on the page.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void probe();
    void probeAnswered(quint64 probe);

    // Carries out what the state machine decided.
    void deliver();

    BrowserContext &m_context;
    View *m_view = nullptr;
    bool m_placing = false; // a placeInTabOrder() is queued
    WebPage *m_page = nullptr;
    QPointer<QWindow> m_exposing; // the window whose first expose starts the engine
    Navigation m_navigation;

    QWidget *m_findBar;
    QLineEdit *m_findText;
    QLabel *m_findStatus;

    QPointer<QWidget> m_fullScreen; // the screen-filling window while the page is fullscreen

    QTimer *m_watch;
    quint64 m_probe = 0; // the last probe sent
    quint64 m_answered = 0; // the last probe answered
    QElapsedTimer m_unanswered; // since the oldest probe still unanswered
    bool m_asking = false;

    friend class View;
};

} // namespace host::qt
