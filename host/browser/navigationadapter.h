#pragma once

#include "host/browser/browsercontext.h"
#include "host/navigation.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

QT_BEGIN_NAMESPACE
class QTimer;
class QWebEngineLoadingInfo;
QT_END_NAMESPACE

namespace host::browser {

class WebPage;

// The adapter between the engine's page and the event state machine (host/navigation.h): the
// control's commands handed to the page, every signal of the page that matters for the four
// events handed to the machine as plain values, and what the machine decides carried out: the
// events, each queued so that none is raised from inside the call that caused it, and the
// program's own pages. Nothing else: the page area (qtwebbrowser.h) owns the page and its parts.
class NavigationAdapter : public QObject
{
    Q_OBJECT

public:
    NavigationAdapter(WebPage *page, const BrowserContext::Settings &settings, QObject *parent);

    // The control's commands. Each raises host::Error when the control refuses it.
    void Navigate(const QString &url);
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Refresh();
    void Refresh2(QVariant &level);
    void Stop();

    // A navigation was started and has not ended yet.
    bool isLoadOpen() const { return m_navigation.isOpen(); }

signals:
    void DownloadBegin();
    void NavigateComplete2(const QString &url);
    void DownloadComplete();
    void DocumentComplete(const QString &url);
    // A load waits for the page's renderer, which is when a page that stopped answering
    // matters, also one the engine never announces (chrome://hang).
    void waiting();
    // A command is about to hand the page a navigation.
    void navigating();
    // No page can be shown here any more: the process the engine starts its renderers from is
    // gone (host/browser/pageprocesses.h). The load has ended as a stopped one.
    void noRendererLeft();

private:
    void goThroughHistory(bool back);
    void navigateTo(const QUrl &url, const QString &text);
    void reload(QWebEnginePage::WebAction action);

    void onNavigationRequested(
        const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onUrlChanged(const QUrl &url);
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
    void onCertificateRefused(const QString &problem);
    // The open load has not committed for a while.
    void onLoadUnannounced();
    // Where no renderer can start: the load ends with a page of ours that says why, or, where
    // not even that can be shown, as a stopped one.
    void noRendererForLoad();
    void endWithoutRenderer();
    // The event loop's next turn after a renderer's end, when the page of ours may come.
    void settleTermination();

    // Carries out what the state machine decided.
    void deliver();

    WebPage *m_page;
    QUrl m_home;
    QUrl m_search;
    Navigation m_navigation;
    QString m_refusal; // what was wrong with the certificate refused last
    QTimer *m_unannounced; // since the open load began, while it has not committed
    bool m_ownPageStarting = false; // the page of ours for a dead renderer, not started yet
};

} // namespace host::browser
