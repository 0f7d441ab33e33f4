#include "host/browser/ownpages.h"

namespace host::browser {

namespace {

QString ownPage(const QString &title, const QString &paragraphs)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;margin:2em;color:#222}"
                          "h1{font-size:1.3em}code{word-break:break-all}</style></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), paragraphs);
}

} // namespace

QString cannotShowPage(const QString &text)
{
    const QString what = text.trimmed().isEmpty()
        ? QStringLiteral("<p>No address was given.</p>")
        : QStringLiteral("<p>The address <code>%1</code> cannot be shown.</p>")
              .arg(text.toHtmlEscaped());
    return ownPage(QStringLiteral("This address cannot be shown"),
        what + QStringLiteral("<p>Check the address and try again.</p>"));
}

QString stoppedWorkingPage(const QString &address)
{
    const QString what = address.isEmpty()
        ? QStringLiteral("<p>The page stopped working.</p>")
        : QStringLiteral("<p>The page <code>%1</code> stopped working.</p>")
              .arg(address.toHtmlEscaped());
    return ownPage(QStringLiteral("This page stopped working"),
        what + QStringLiteral("<p>Reload it or go to another address.</p>"));
}

} // namespace host::browser
