#include "host/browser/localfiles.h"

#include <QCryptographicHash>
#include <QUrl>

namespace host::browser {

namespace {

const char OriginSuffix[] = ".localhost";

// The host a file is shown under: named after its path, so that it is the same for every page
// that shows the file and another for every other file. Chromium reads a file address with a
// host of "localhost" or below it as the file of that path.
QString originHost(const QUrl &url)
{
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
    return QString::fromLatin1(
               QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(32))
        + QLatin1String(OriginSuffix);
}

} // namespace

void LocalFiles::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    QUrl url = info.requestUrl();
    if (url.scheme() != QLatin1String("file"))
        return;
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        // A frame's link into the whole window (target=_top) names the file under the frame's
        // host: the window shows it at its own address.
        if (url.host().endsWith(QLatin1String(OriginSuffix))) {
            url.setHost(QString());
            info.redirect(url);
        }
        return;
    case QWebEngineUrlRequestInfo::ResourceTypeXhr: // fetch and XMLHttpRequest
    case QWebEngineUrlRequestInfo::ResourceTypeWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
    case QWebEngineUrlRequestInfo::ResourceTypePing:
    case QWebEngineUrlRequestInfo::ResourceTypeCspReport:
        info.block(true);
        return;
    // A font is fetched as the same origin's and cannot be read back; the engine's own loads
    // (the tab's icon, the PDF viewer's) show nothing to the page.
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
    case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        return;
    default:
        break;
    }
    const QString host = originHost(url);
    if (url.host() != host) {
        url.setHost(host);
        info.redirect(url);
    }
}

} // namespace host::browser
