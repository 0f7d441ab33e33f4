#pragma once

#include "host/browser/rendererwatch.h"

#include <QUrl>

namespace host::browser {

class BrowserDialogs;
class Downloads;
class Notifications;
class Renderers;
class PageWindowFactory;

// What every page area of the program shares and is handed when it is made: the home and
// search pages, the dialogs it asks the user with, the downloads, the desktop's notifications,
// where the windows that pages open come from, and the renderers their pages run in. Browser
// (browser.h) puts it together.
struct BrowserContext
{
    struct Settings
    {
        QUrl homePage; // GoHome
        QUrl searchPage; // GoSearch
        RendererWatch::Times rendererWatch;
    };

    Settings settings;
    BrowserDialogs &dialogs;

    Downloads &downloads;
    Notifications &notifications;
    PageWindowFactory &pageWindows;
    Renderers &renderers;
};

} // namespace host::browser
