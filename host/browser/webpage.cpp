#include "host/browser/webpage.h"

#include "host/browser/browsercontext.h"
#include "host/browser/engine.h"
#include "host/browser/notifications.h"
#include "host/browser/pagewindowfactory.h"
#include "host/pagerules/certificates.h"

#include <QAuthenticator>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QSslCertificate>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>

namespace host::browser {

namespace {

// From the second dialog of a page within this long of the last one the box offers to stop
// them, as desktop browsers do against a page that asks in a loop.
constexpr int DialogBurstMs = 3000;

// Chromium's own text for a "leave this page?" dialog, which reaches the page as a confirm.
const char LeaveText[] = "Are you sure you want to leave this page?";

using Kind = BrowserDialogs::PageDialog::Kind;

// The words a permission request names its feature by ("know your location").
QString featureName(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return QStringLiteral("show notifications");
    case QWebEnginePage::Geolocation:
        return QStringLiteral("know your location");
    case QWebEnginePage::MediaAudioCapture:
        return QStringLiteral("use your microphone");
    case QWebEnginePage::MediaVideoCapture:
        return QStringLiteral("use your camera");
    case QWebEnginePage::MediaAudioVideoCapture:
        return QStringLiteral("use your camera and microphone");
    case QWebEnginePage::MouseLock:
        return QStringLiteral("hide and lock your mouse pointer");
    case QWebEnginePage::DesktopVideoCapture:
        return QStringLiteral("capture your screen");
    case QWebEnginePage::DesktopAudioVideoCapture:
        return QStringLiteral("capture your screen and its sound");
    }
    return QStringLiteral("use a feature of your computer");
}

// The facts of the engine's certificate error, for the program's rule that names its problems.
CertificateFacts factsOf(const QWebEngineCertificateError &error)
{
    CertificateFacts facts;
    facts.host = error.url().host();
    const QList<QSslCertificate> chain = error.certificateChain();
    if (const QSslCertificate certificate = chain.value(0); !certificate.isNull()) {
        facts.known = true;
        const auto alternatives = certificate.subjectAlternativeNames();
        for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it)
            facts.alternativeNames << it.value();
        facts.commonNames = certificate.subjectInfo(QSslCertificate::CommonName);
        facts.effective = certificate.effectiveDate();
        facts.expiry = certificate.expiryDate();
        facts.selfSigned = certificate.isSelfSigned();
    }
    facts.chainLength = int(chain.size());
    switch (error.type()) {
    case QWebEngineCertificateError::CertificateAuthorityInvalid:
        facts.error = CertificateFacts::Error::AuthorityInvalid;
        break;
    case QWebEngineCertificateError::CertificateRevoked:
        facts.error = CertificateFacts::Error::Revoked;
        break;
    case QWebEngineCertificateError::CertificateCommonNameInvalid:
        facts.error = CertificateFacts::Error::NameInvalid;
        break;
    case QWebEngineCertificateError::CertificateDateInvalid:
        facts.error = CertificateFacts::Error::DateInvalid;
        break;
    default:
        facts.error = CertificateFacts::Error::Other;
        break;
    }
    facts.description = error.description();
    return facts;
}

} // namespace

WebPage::WebPage(BrowserContext &context, QWidget *owner)
    : QWebEnginePage(host::browser::profile(), owner)
    , m_context(context)
    , m_owner(owner)
    , m_lastDialog(0)
{
    connect(this, &QWebEnginePage::authenticationRequired, this,
        [this](const QUrl &url, QAuthenticator *authenticator) {
            onAuthenticationRequired(url, authenticator, QString());
        });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
        &WebPage::onAuthenticationRequired);
    connect(this, &QWebEnginePage::certificateError, this, &WebPage::onCertificateError);
    // A new document, also one that replaced a load still under way (which has no start of its
    // own): the last one's stopped dialogs and its permissions go with it, before the page area
    // hears of it.
    connect(this, &QWebEnginePage::urlChanged, this, [this] {
        if (isLoading())
            resetForNewDocument();
    });
    connect(this, &QWebEnginePage::loadFinished, this, [] { releaseStartUpMemory(); });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
        &WebPage::onFeaturePermissionRequested);
    connect(this, &QWebEnginePage::newWindowRequested, this, &WebPage::onNewWindowRequested);
}

void WebPage::resetForNewDocument()
{
    if (m_dialogOpen)
        return; // a dialog of this document is still being answered
    m_dialogsStopped = false;
    m_lastDialog = QDeadlineTimer(0);
    m_permissions.clear();
}

void WebPage::startRenderer()
{
    // Qt starts a page that is shown from a zero timer, and a command queued while the engine
    // was starting (GO! clicked meanwhile) comes before that timer; writing out the page's
    // history starts it at once, the same way, and nothing else: no navigation, no script, none
    // of the page area's events.
    QByteArray history;
    QDataStream stream(&history, QIODevice::WriteOnly);
    stream << *this->history();
}

void WebPage::endDialogForNavigation()
{
    if (m_dialogOpen && *m_dialogOpen != Kind::BeforeUnload && m_owner)
        m_context.dialogs.cancelPageDialogs(m_owner);
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The page itself cannot navigate while its dialog holds it: this navigation comes from
    // elsewhere (the user's command, a link in another window that targets this one).
    if (isMainFrame)
        endDialogForNavigation();
    if (m_observer)
        m_observer(url, type, isMainFrame);
    return true;
}

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    // Not told here where the new window goes: with links dropped, the engine asks again with
    // the address (onNewWindowRequested). A local page's window is opened with no way back to
    // the page (as a link with rel=noopener is): the engine counts the documents of windows as
    // one origin while they are local files, so the page could read the file its window shows.
    if (!m_dropped.isEmpty() || url().scheme() == QLatin1String("file"))
        return nullptr;
    // Whatever the page asked for (a window, a tab, a background tab, a dialog), the control
    // opened a browser window of its own.
    return m_context.pageWindows.openPageWindow();
}

void WebPage::onNewWindowRequested(QWebEngineNewWindowRequest &request)
{
    const QString url = request.requestedUrl().toString(QUrl::FullyEncoded);
    for (const QUrl &dropped : std::as_const(m_dropped)) {
        if (dropped.toString(QUrl::FullyEncoded) != url)
            continue;
        m_dropped.clear();
        // Left unanswered, the request opens nothing; the load waits until the engine's call
        // has returned.
        QTimer::singleShot(0, this, [this, target = request.requestedUrl()] { load(target); });
        return;
    }
    // A window createWindow left to this: opened afresh, with no page behind it.
    if (QWebEnginePage *page = m_context.pageWindows.openPageWindow())
        page->load(request.requestedUrl());
}

bool WebPage::pageDialog(Kind kind, const QUrl &origin, const QString &message,
    const QString &defaultText, QString *text)
{
    if (m_dialogsStopped || !m_owner)
        return false;
    BrowserDialogs::PageDialog dialog;
    dialog.kind = kind;
    dialog.origin = origin.toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery);
    if (dialog.origin.isEmpty())
        dialog.origin = url().toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery);
    dialog.message = message;
    dialog.defaultText = defaultText;
    dialog.offerStop = !m_lastDialog.hasExpired();
    m_dialogOpen = kind;
    QPointer<WebPage> alive(this);
    const BrowserDialogs::PageAnswer answer = m_context.dialogs.pageDialog(m_owner, dialog);
    if (!alive)
        return false;
    m_dialogOpen.reset();
    m_lastDialog = QDeadlineTimer(DialogBurstMs);
    if (answer.stopDialogs)
        m_dialogsStopped = true;
    if (text)
        *text = answer.text;
    return answer.accepted;
}

void WebPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    pageDialog(Kind::Alert, securityOrigin, msg, QString(), nullptr);
}

bool WebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // The engine asks "leave this page?" through confirm, with its own text.
    const bool leaving = msg.startsWith(QLatin1String(LeaveText));
    if (leaving && m_dialogsStopped)
        return true; // a page whose dialogs were stopped cannot keep the user either
    if (!leaving)
        return pageDialog(Kind::Confirm, securityOrigin, msg, QString(), nullptr);
    const bool leave = pageDialog(Kind::BeforeUnload, securityOrigin, msg, QString(), nullptr);
    emit leaveAnswered(leave);
    return leave;
}

bool WebPage::javaScriptPrompt(
    const QUrl &securityOrigin, const QString &msg, const QString &defaultValue, QString *result)
{
    QString text;
    if (!pageDialog(Kind::Prompt, securityOrigin, msg, defaultValue, &text))
        return false;
    if (result)
        *result = text;
    return true;
}

QStringList WebPage::chooseFiles(FileSelectionMode mode, const QStringList &, const QStringList &)
{
    if (!m_owner)
        return {};
    using FileChoice = BrowserDialogs::FileChoice;
    // A folder's files (<input webkitdirectory>): the engine takes the folder and lists them.
    const FileChoice choice = mode == FileSelectOpenMultiple ? FileChoice::Several
        : mode == FileSelectUploadFolder                     ? FileChoice::Folder
                                                             : FileChoice::One;
    return m_context.dialogs.chooseFiles(m_owner, choice);
}

void WebPage::onAuthenticationRequired(
    const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost)
{
    const QString site = proxyHost.isEmpty()
        ? url.toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo)
        : QStringLiteral("The proxy %1").arg(proxyHost);
    QString user = authenticator->user();
    QString password;
    if (!m_owner
        || !m_context.dialogs.credentials(m_owner, site, authenticator->realm(), user, password)) {
        // A null authenticator cancels the sign-in: the server's own 401 page is shown.
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(user);
    authenticator->setPassword(password);
}

void WebPage::onCertificateError(const QWebEngineCertificateError &error)
{
    // The user decides, for this run only: the profile is off the record, so an exception is
    // never kept. A certificate that cannot be overridden (pinned, HSTS) is refused outright.
    QWebEngineCertificateError certificate = error;
    const QString problem
        = certificateProblems(factsOf(certificate), QDateTime::currentDateTimeUtc());
    const QString site = certificate.url().toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery);
    const bool goOn = certificate.isOverridable() && m_owner
        && m_context.dialogs.askYesNo(m_owner, QStringLiteral("Certificate error"),
            QStringLiteral("The identity of %1 cannot be verified. %2\n\nSomeone may be "
                           "impersonating the site. Go on to %1 anyway?")
                .arg(site, problem));
    if (goOn) {
        certificate.acceptCertificate();
        return;
    }
    certificate.rejectCertificate();
    emit certificateRefused(problem);
}

void WebPage::onFeaturePermissionRequested(const QUrl &origin, Feature feature)
{
    const auto key = qMakePair(origin, int(feature));
    bool granted = false;
    // The location is asked for whether or not the desktop can tell it, as in desktop browsers:
    // after a Yes the page gets the position or, within a few seconds, that it is unavailable
    // (DesktopPositionSource); a refusal the user did not make would tell the page otherwise.
    if (feature == Notifications && !m_context.notifications.available()) {
        // Nothing to allow: no notification of the page's could reach the user. Refused, the
        // page knows to tell the user in its own way.
        granted = false;
    } else if (const auto known = m_permissions.constFind(key); known != m_permissions.constEnd()) {
        granted = *known;
    } else {
        const QString site = origin.toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery);
        granted = m_owner
            && m_context.dialogs.askYesNo(m_owner, site,
                QStringLiteral("%1 wants to %2. Allow it?").arg(site, featureName(feature)));
        m_permissions.insert(key, granted);
    }
    // Answered either way, so the page's promise settles.
    setFeaturePermission(
        origin, feature, granted ? PermissionGrantedByUser : PermissionDeniedByUser);
}

} // namespace host::browser
