#include "host/browser/ownpages.h"

namespace host::browser {

namespace {

// What a page of ours quotes of a text: its start, enough to recognise it; a text of megabytes
// would make a page of megabytes.
QString quoted(const QString &text)
{
    constexpr int Shown = 300;
    // A text of exactly 300 is shown whole; one of 301 shows its first 300 and "(301 characters in
    // all)".
    if (text.size() <= Shown)
        return QStringLiteral("<code>%1</code>").arg(text.toHtmlEscaped());
    // Cutting comes before escaping, so the cut cannot split an entity such as &amp;.
    return QStringLiteral("<code>%1</code>&hellip; (%2 characters in all)")
        .arg(text.left(Shown).toHtmlEscaped())
        .arg(text.size());
}

QString ownPage(const QString &title, const QString &paragraphs)
{
    // Both values go in with one arg() call, so a "%20" from an address in the paragraphs is not
    // taken for a place marker.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;margin:2em;color:#222}"
                          "h1{font-size:1.3em}code{word-break:break-all}</style></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), paragraphs);
}

} // namespace

QString cannotShowPage(const QString &text)
{
    // Trimming serves only this test; a text with more than blanks is quoted with its spaces.
    const QString what = text.trimmed().isEmpty()
        ? QStringLiteral("<p>No address was given.</p>")
        : QStringLiteral("<p>The address %1 cannot be shown.</p>").arg(quoted(text));
    return ownPage(QStringLiteral("This address cannot be shown"),
        what + QStringLiteral("<p>Check the address and try again.</p>"));
}

QString stoppedWorkingPage(const QString &address)
{
    const QString what = address.isEmpty()
        ? QStringLiteral("<p>The page stopped working.</p>")
        : QStringLiteral("<p>The page %1 stopped working.</p>").arg(quoted(address));
    return ownPage(QStringLiteral("This page stopped working"),
        what + QStringLiteral("<p>Reload it or go to another address.</p>"));
}

QString noPageProcessPage(const QString &address)
{
    return ownPage(QStringLiteral("This page cannot be opened"),
        QStringLiteral("<p>The page %1 cannot be opened: the engine's helper process that starts "
                       "pages has stopped.</p><p>The pages open already go on working, and Back "
                       "returns to them. To open other pages, quit the program and start it "
                       "again.</p>")
            .arg(quoted(address)));
}

QString certificateRefusedPage(const QString &address, const QString &problem)
{
    // problem is plain text and is escaped here, while quoted() already returns markup; escaping
    // that again would show its tags.
    return ownPage(QStringLiteral("Certificate refused"),
        QStringLiteral("<p>The certificate of %1 was refused, so the page was not loaded.</p>"
                       "<p>%2</p>")
            .arg(quoted(address), problem.toHtmlEscaped()));
}

QString noRendererNotice()
{
    return QStringLiteral("No page can be shown here any more: the engine's helper process that "
                          "starts pages has stopped.\n\nQuit the program and start it again.");
}

} // namespace host::browser
