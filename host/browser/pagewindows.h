#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QWebEnginePage;
QT_END_NAMESPACE

namespace host::browser {

struct BrowserContext;
class PageWindow;

// The windows that pages open (a link's target, window.open, "Open link in new window"), each
// a page area of its own; they end with this, that is with the program.
class PageWindows : public QObject
{
    Q_OBJECT

public:
    explicit PageWindows(BrowserContext &context);
    ~PageWindows() override;

    // A new page window, shown at the event loop's next turn; its page, which the engine loads
    // the new window's address into.
    QWebEnginePage *open();

    // The page windows open now, oldest first.
    QList<PageWindow *> windows() const;

signals:
    // The window is on the screen.
    void pageWindowOpened(PageWindow *window);

private:
    BrowserContext &m_context;
    QList<QPointer<PageWindow>> m_windows;
};

} // namespace host::browser
