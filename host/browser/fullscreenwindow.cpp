#include "host/browser/fullscreenwindow.h"

#include <QAction>
#include <QCloseEvent>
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
