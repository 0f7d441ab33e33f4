#include "host/address.h"

#include <QRegularExpression>

namespace host {

QUrl interpretAddress(const QString &text)
{
    // As a browser's address box takes it: "/home/user/page.html" is a file, "example.org" is
    // http. But an address written with its own "scheme://" is taken as written: for a
    // malformed one ("http://a b/") fromUserInput would guess "http://" + the whole text, the
    // host "http".
    static const QRegularExpression withAuthority(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QString trimmed = text.trimmed();
    if (withAuthority.match(trimmed).hasMatch())
        return QUrl(trimmed, QUrl::TolerantMode);
    return QUrl::fromUserInput(trimmed);
}

bool isLoadable(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    // The engine drops a longer address without a word (Chromium's url::kMaxURLChars).
    if (url.toEncoded().size() > MaxAddressBytes)
        return false;
    const QString scheme = url.scheme().toLower();
    // The engine silently drops these without a host ("http://" emits no signal at all).
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("data")
        || scheme == QLatin1String("qrc") || scheme == QLatin1String("chrome"))
        return true;
    // Other about: pages become an empty "about:blank#blocked".
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank");
    if (scheme == QLatin1String("view-source"))
        return isLoadable(QUrl(url.path()));
    // javascript:, mailto:, ftp: (gone from Chromium) and unknown schemes end in nothing shown.
    return false;
}

} // namespace host
