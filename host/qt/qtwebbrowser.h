#pragma once

#include "host/webbrowser.h"

#include <QHash>
#include <QUrl>
#include <QWebEnginePage>
#include <optional>

QT_BEGIN_NAMESPACE
class QWebEngineLoadingInfo;
class QWebEngineView;
QT_END_NAMESPACE

namespace host::qt {

// The page area on Qt WebEngine: a QWebEngineView filling the widget, on the process's
// off-the-record profile (engine.h). It turns the engine's signals into the four events of the
// old control; see the comment on the event state machine in qtwebbrowser.cpp.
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

    // How Navigate reads a text, and whether the result goes to the engine; anything else gets
    // the control's own "cannot be shown" page.
    static QUrl interpretAddress(const QString &text);
    static bool isLoadable(const QUrl &url);

private:
    class Page;
    friend class Page;

    enum class Event { DownloadBegin, NavigateComplete2, DownloadComplete, DocumentComplete };

    // Commands.
    void navigateTo(const QUrl &url, const QString &text);
    void startCommandLoad(const QUrl &expectedUrl, const std::optional<QString> &shownAs = {});
    void reload(QWebEnginePage::WebAction action);
    void showOwnPage(const QString &html);

    // Engine signals.
    void onNavigationRequested(
        const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onUrlChanged(const QUrl &url);
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);

    // The state machine's steps; each queues its events.
    void begin(const QUrl &url);
    void commit(const QUrl &url);
    void close();
    void complete(const QUrl &url);
    QString reported(const QUrl &url) const;
    void post(Event event, const QString &url = QString());

    Settings m_settings;
    QWebEngineView *m_view;
    Page *m_page;

    bool m_open = false; // DownloadBegin raised, DownloadComplete not yet
    bool m_committed = false; // NavigateComplete2 raised for the open load
    bool m_awaitingEngine = false; // begun by a command; the engine has not announced it yet
    bool m_announced = false; // announced by a navigation request; its loadStarted is still due
    QUrl m_loadUrl; // the open load's address as the engine knows it (after redirects)
    QUrl m_shownUrl; // the address of the document on show
    std::optional<QString> m_shownAs; // what the events report for a page of ours
    QHash<QString, QString> m_ownPages; // data: URLs of pages of ours -> what they are reported as
    quint64 m_generation = 0; // counts loads, so a queued page of ours never lands on a later one
};

} // namespace host::qt
