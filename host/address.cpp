#include "host/address.h"

namespace host {

namespace {

// Whether text begins with "scheme://", a scheme being a letter, then letters, digits, "+", "-"
// and ".". Read by hand: it is on the way of every click of GO! before the load starts.
bool startsWithScheme(const QString &text)
{
    const auto letter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    };
    if (text.isEmpty() || !letter(text.front()))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(':'))
            return text.mid(i + 1, 2) == QLatin1String("//");
        if (!letter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('+')
            && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return false;
}

} // namespace

QUrl interpretAddress(const QString &text)
{
    // As a browser's address box takes it: "/home/user/page.html" is a file, "example.org" is
    // http. But an address written with its own "scheme://" is taken as written: for a
    // malformed one ("http://a b/") fromUserInput would guess "http://" + the whole text, the
    // host "http".
    const QString trimmed = text.trimmed();
    if (startsWithScheme(trimmed))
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

std::optional<RefreshLevel> refreshLevel(const QVariant &level)
{
    if (!level.isValid() || level.isNull()
        || (level.typeId() == QMetaType::QString && level.toString().trimmed().isEmpty()))
        return RefreshLevel::Normal;
    bool ok = false;
    const int value = level.toInt(&ok);
    if (!ok || (value != 0 && value != 1 && value != 3))
        return std::nullopt;
    return value == 3 ? RefreshLevel::Completely : RefreshLevel::Normal;
}

} // namespace host
