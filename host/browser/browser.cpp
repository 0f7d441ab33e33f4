#include "host/browser/browser.h"

#include "host/browser/qtwebbrowser.h"

namespace host::browser {

Browser::Browser(const BrowserContext::Settings &settings, BrowserDialogs &dialogs)
    : m_downloads(dialogs)
    , m_renderers(dialogs, settings.rendererWatch)
    , m_context {settings, dialogs, m_downloads, m_notifications, *this, m_renderers}
    , m_pageWindows(m_context)
{ }

Browser::~Browser() = default;

WebBrowser *Browser::createWebBrowser(QWidget *parent)
{
    return createPageArea(parent);
}

QWebEnginePage *Browser::openPageWindow()
{
    return m_pageWindows.open();
}

QtWebBrowser *Browser::createPageArea(QWidget *parent)
{
    return new QtWebBrowser(parent, m_context);
}

} // namespace host::browser
