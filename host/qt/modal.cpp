/*
 * Keeps a box before the user until one of its buttons answers it: one class undoes minimizing
 * through an event filter, the other swallows Escape and refuses to close.
 */
#include "host/qt/modal.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

namespace host::qt {

KeepInReach::KeepInReach(QWidget *box)
    : m_box(box)
{
    box->installEventFilter(this);
}

bool KeepInReach::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::WindowStateChange && m_box->isMinimized()) {
        // Once the state change is through: a state set from inside it would be overwritten.
        QTimer::singleShot(0, this, [this] {
            // By this later turn of the event loop the box may be gone or hidden, and then nothing
            // is restored.
            if (!m_box || !m_box->isVisible())
                return;
            const auto restore = [](QWidget *window) {
                // Clears only the minimized bit, so a window that was maximized comes back
                // maximized.
                if (window->isMinimized())
                    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            };
            if (QWidget *owner = m_box->parentWidget())
                restore(owner->window());
            restore(m_box);
            m_box->activateWindow();
        });
    }
    return QObject::eventFilter(watched, event);
}

void ButtonsOnlyMessageBox::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void ButtonsOnlyMessageBox::closeEvent(QCloseEvent *event)
{
    // An ignored close event leaves the window open.
    event->ignore();
}

} // namespace host::qt
