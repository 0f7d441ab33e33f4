#include "host/browser/fullscreenwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace host::browser {

FullScreenWindow::FullScreenWindow(QWebEngineView *view)
    : QWidget(nullptr, Qt::Window)
    , m_view(view)
    , m_home(view->parentWidget() ? qobject_cast<QBoxLayout *>(view->parentWidget()->layout())
                                  : nullptr)
    , m_place(m_home ? m_home->indexOf(view) : -1)
{
    setObjectName(QStringLiteral("fullScreen"));
    // The screen's size from the start. Sized by its layout instead, the window takes the view's
    // size hint, which its layout keeps from when it last measured the engine's widget (whose
    // hint is its size then): 0 x 0 in a page window. The page then sees its viewport go to
    // 0 x 0 and 1 x 1 (the X window's least) before the screen's size, and a page that lays
    // itself out to its viewport (a slide deck) can spin on that in the renderer its opener
    // shares.
    if (QScreen *screen = view->screen())
        setGeometry(screen->geometry());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    auto *leave = new QAction(this);
    leave->setShortcut(Qt::Key_Escape);
    leave->setShortcutContext(Qt::WindowShortcut);
    connect(leave, &QAction::triggered, this, &FullScreenWindow::leaveRequested);
    addAction(leave);
    showFullScreen();
    activateWindow();
    view->setFocus();
}

void FullScreenWindow::giveBack()
{
    if (m_home) {
        m_home->insertWidget(m_place, m_view, 1);
        m_view->show();
        m_view->window()->activateWindow();
        m_view->setFocus();
    }
    deleteLater();
}

void FullScreenWindow::closeEvent(QCloseEvent *event)
{
    // Hidden at once, it would keep the view off the screen while the page still fills it.
    event->ignore();
    emit leaveRequested();
}

} // namespace host::browser
