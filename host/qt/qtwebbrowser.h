#pragma once

#include "host/navigation.h"
#include "host/webbrowser.h"

#include <QUrl>
#include <QWebEnginePage>

QT_BEGIN_NAMESPACE
class QWebEngineLoadingInfo;
class QWebEngineView;
QT_END_NAMESPACE

namespace host::qt {

// The page area on Qt WebEngine: a QWebEngineView filling the widget, on the process's
// off-the-record profile (engine.h). It turns the engine's signals into the four events of the
// old control through the event state machine of host/navigation.h.
class QtWebBrowser : public host::WebBrowser
{
    Q_OBJECT

public:
    struct Settings
    {
        QUrl homePage; // GoHome
        QUrl searchPage; // GoSearch
    };

    QtWebBrowser(QWidget *parent, const Settings &settings);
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
    QWebEngineView *view() const { return m_view; }

private:
    class Page;
    friend class Page;

    void navigateTo(const QUrl &url, const QString &text);
    void reload(QWebEnginePage::WebAction action);

    void onNavigationRequested(
        const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onUrlChanged(const QUrl &url);
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);

    // Carries out what the state machine decided.
    void deliver();

    Settings m_settings;
    QWebEngineView *m_view;
    Page *m_page;

    Navigation m_navigation;
};

} // namespace host::qt
