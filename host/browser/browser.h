#pragma once

#include "host/browser/browsercontext.h"
#include "host/browser/downloads.h"
#include "host/browser/notifications.h"
#include "host/browser/pagewindowfactory.h"
#include "host/browser/pagewindows.h"
#include "host/browser/renderers.h"
#include "host/webbrowser.h"

namespace host::browser {

class QtWebBrowser;

// The page areas of one program on Qt WebEngine and what they share: the main window's page
// area (createWebBrowser, which the forms runtime calls), the page windows its pages open, the
// downloads with their windows and the pages' notifications. The windows it made end with it, that
// is with the program; the program itself ends when its last window goes, whatever made it
// (host/lastwindow.h).
class Browser : public host::WebBrowserFactory, public PageWindowFactory
{
public:
    Browser(const BrowserContext::Settings &settings, BrowserDialogs &dialogs);
    ~Browser() override;

    WebBrowser *createWebBrowser(QWidget *parent) override;
    QWebEnginePage *openPageWindow() override;
    // The same, typed, for tests and benchmarks that look into the page area.
    QtWebBrowser *createPageArea(QWidget *parent);

    BrowserContext &context() { return m_context; }
    PageWindows &pageWindows() { return m_pageWindows; }
    Downloads &downloads() { return m_downloads; }
    Notifications &notifications() { return m_notifications; }
    Renderers &renderers() { return m_renderers; }

private:
    Downloads m_downloads;
    Notifications m_notifications;
    Renderers m_renderers;
    BrowserContext m_context;
    PageWindows m_pageWindows;
};

} // namespace host::browser
