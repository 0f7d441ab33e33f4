#pragma once

#include "host/browser/browser.h"
#include "host/browser/qtwebbrowser.h"
#include "host/lastwindow.h"
#include "tests/support/scripteddialogs.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QWebEngineView;
QT_END_NAMESPACE

namespace testsupport {

// What a test does in the page of a view, the page area's or a page window's, as a user would.
// The value of a script run in the page, or an invalid one when it did not answer.
QVariant js(QWebEngineView *view, const QString &script);
// The centre of the element with that id, in the page's coordinates; null when there is none.
QPoint centreOf(QWebEngineView *view, const QString &id);
// Waits until the element with that id is drawn on the screen: its background colour at its
// centre in what the engine's input widget shows. Before the page's first frame is there,
// the engine drops the input it gets.
bool drawn(QWebEngineView *view, const QString &id);
// A click on that element (one with a background of its own), sent to the engine's input
// widget once the element is drawn.
bool click(QWebEngineView *view, const QString &id, Qt::MouseButton button = Qt::LeftButton,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// What the page-area tests start from: the program's page area on the real engine, alone in a
// window of its own that the window manager has made active, its questions answered by scripted
// dialogs. Helpers act on the page as a user would, through the engine's own input widget.
class PageArea
{
public:
    // With own, the page area asks those dialogs (the desktop's own, say) instead of the script.
    explicit PageArea(const host::browser::BrowserContext::Settings &settings,
        host::browser::BrowserDialogs *own = nullptr);
    ~PageArea();
    PageArea(const PageArea &) = delete;
    PageArea &operator=(const PageArea &) = delete;

    // The window was shown and became active.
    bool ready() const { return m_ready; }

    // Navigates to url and waits until the page shows title and its load has been reported
    // done, so that no event of it is still on its way.
    bool load(const QUrl &url, const QString &title);
    // The functions above, on the page area's view.
    QVariant js(const QString &script);
    QPoint centreOf(const QString &id);
    bool drawn(const QString &id);
    bool click(const QString &id, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The widget the engine takes input with.
    QWidget *input() const;
    QString title() const;

    ScriptedDialogs dialogs;
    int programEnds = 0; // how often the program's last window went
    // The program's rule, which the forms runtime holds in the program: here it counts.
    host::LastWindowWatch lastWindow;
    host::browser::Browser host;
    QPointer<QWidget> window; // a test may close it for good
    host::browser::QtWebBrowser *browser;

private:
    bool m_ready = false;
};

} // namespace testsupport
