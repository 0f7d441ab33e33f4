#pragma once

#include "host/browser/openquestions.h"
#include "host/browser/rendererwatch.h"

#include <QUrl>
#include <functional>

namespace host::browser {

class Downloads;
class PageWindowFactory;

// What every page area of the program shares and is handed when it is made: the home and
// search pages, the dialogs it asks the user with, the downloads, where the windows that pages
// open come from, and how the program ends. Browser (browser.h) puts it together.
struct BrowserContext
{
    struct Settings
    {
        QUrl homePage; // GoHome
        QUrl searchPage; // GoSearch
        RendererWatch::Times rendererWatch;
    };

    Settings settings;
    OpenQuestions &dialogs; // the program's, counted while open

    Downloads &downloads;
    PageWindowFactory &pageWindows;
    // Ends the program: a page window that was its last window closed.
    std::function<void()> endProgram;
};

} // namespace host::browser
