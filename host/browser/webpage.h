#pragma once

#include "host/browser/browserdialogs.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QWebEnginePage>
#include <QWidget>
#include <functional>
#include <optional>

QT_BEGIN_NAMESPACE
class QAuthenticator;
class QWebEngineCertificateError;
class QWebEngineNewWindowRequest;
QT_END_NAMESPACE

namespace host::browser {

struct BrowserContext;

// The engine's page with what a page asks of the browser answered: new windows, its alert,
// confirm, prompt and "leave?" dialogs, sign-in, certificate errors, permissions and file
// uploads, each asked through the context's BrowserDialogs, for the widget owner.
class WebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    using NavigationObserver = std::function<void(const QUrl &, NavigationType, bool)>;

    WebPage(BrowserContext &context, QWidget *owner);

    // Told of every navigation the engine is about to make, before it makes it.
    void setNavigationObserver(NavigationObserver observer) { m_observer = std::move(observer); }

    // The page's dialogs are stopped for the rest of its life (Stop, or the user's choice).
    void stopDialogs() { m_dialogsStopped = true; }
    // A navigation the user starts in the page area while the page's alert, confirm or prompt
    // is open ends that dialog as cancelled, as a browser does for a tab the user navigates; the
    // "leave this page?" question stays, and is about the new destination then.
    void endDialogForNavigation();
    // A new document starts with no dialog history and no permissions remembered.
    void resetForNewDocument();
    // The observer is no longer told anything: the browser is being torn down.
    void detach() { m_observer = nullptr; }
    // Starts the page's renderer process now rather than with the first navigation, which would
    // wait for it.
    void startRenderer();
    // Links (files) were dropped on the page: unless the page takes them itself, the engine
    // goes to one in a new window, where a file of the user's is refused; the page goes to it
    // instead, as a browser's page does. Until the user acts on the page again.
    void expectDroppedLinks(const QList<QUrl> &urls) { m_dropped = urls; }
    void forgetDroppedLinks() { m_dropped.clear(); }

signals:
    // The certificate of the site it was going to was refused (by the user, or outright):
    // problem says what was wrong with it.
    void certificateRefused(const QString &problem);
    // The user answered the page's "leave this page?".
    void leaveAnswered(bool leave);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
        const QString &defaultValue, QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
        const QStringList &acceptedMimeTypes) override;

private:
    bool pageDialog(BrowserDialogs::PageDialog::Kind kind, const QUrl &origin,
        const QString &message, const QString &defaultText, QString *text);
    void onAuthenticationRequired(
        const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost);
    void onCertificateError(const QWebEngineCertificateError &error);
    void onFeaturePermissionRequested(const QUrl &origin, Feature feature);
    void onNewWindowRequested(QWebEngineNewWindowRequest &request);

    BrowserContext &m_context;
    QPointer<QWidget> m_owner;
    NavigationObserver m_observer;
    bool m_dialogsStopped = false;
    std::optional<BrowserDialogs::PageDialog::Kind> m_dialogOpen; // the kind open now
    QDeadlineTimer m_lastDialog; // expires a short while after the last dialog closed
    QHash<QPair<QUrl, int>, bool> m_permissions; // origin and feature -> granted
    QList<QUrl> m_dropped;
};

} // namespace host::browser
