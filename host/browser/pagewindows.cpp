#include "host/browser/pagewindows.h"

#include "host/browser/pagewindow.h"
#include "host/browser/qtwebbrowser.h"

#include <QMetaObject>
#include <QWebEngineView>

namespace host::browser {

PageWindows::PageWindows(BrowserContext &context)
    : m_context(context)
{ }

PageWindows::~PageWindows()
{
    for (const QPointer<PageWindow> &window : std::as_const(m_windows))
        delete window.data();
}

QWebEnginePage *PageWindows::open()
{
    auto *window = new PageWindow(m_context);
    m_windows.removeAll(nullptr);
    m_windows << window;
    // Shown at the next turn: the place and size the page asked for, which the engine hands to
    // the new page right after it has it, are the window's before the window manager maps it.
    QMetaObject::invokeMethod(
        window,
        [this, window] {
            window->show();
            window->raise();
            window->activateWindow();
            emit pageWindowOpened(window);
        },
        Qt::QueuedConnection);
    return window->browser()->view()->page();
}

QList<PageWindow *> PageWindows::windows() const
{
    QList<PageWindow *> open;
    for (const QPointer<PageWindow> &window : m_windows) {
        if (window)
            open << window;
    }
    return open;
}

} // namespace host::browser
