#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace host::browser {

// What a page from a local file may have of other local files: as in desktop browsers, each file
// is an origin of its own. The page shows the pictures, styles, scripts, fonts and frames it
// names, and follows its links, but reads no other file: no fetch or XMLHttpRequest of a file,
// no worker, no frame's document, no picture's pixels, no style sheet's rules.
//
// The engine tells origins by host. Where the engine's own switch for this is off
// (LocalContentCanAccessFileUrls), Qt WebEngine 6.4 refuses a local page every file it names,
// its pictures, styles and links included; so the switch stays on, which makes every local file
// one origin, and this sends each file a page shows under a host of its own instead
// (file://NAME.localhost/path, which the engine reads as the same file), so that it is another
// origin than the page and than every other file. Documents in the page's window keep their
// address as it is.
class LocalFiles : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};

} // namespace host::browser
