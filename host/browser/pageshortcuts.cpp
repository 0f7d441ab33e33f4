#include "host/browser/pageshortcuts.h"

#include <QAction>
#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

namespace host::browser {

PageShortcuts::PageShortcuts(QWidget *area)
    : QObject(area)
    , m_area(area)
    , m_keys {
          {{QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, PageCommand::Reload,
              false},
          {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), QKeySequence(Qt::SHIFT | Qt::Key_F5)},
              PageCommand::ReloadBypassingCache, false},
          {{QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}, PageCommand::Back,
              false},
          {{QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
              PageCommand::Forward, false},
          {{QKeySequence(Qt::CTRL | Qt::Key_F)}, PageCommand::Find, false},
          {{QKeySequence(Qt::Key_F3)}, PageCommand::FindNext, false},
          {{QKeySequence(Qt::SHIFT | Qt::Key_F3)}, PageCommand::FindPrevious, false},
          {{QKeySequence(Qt::CTRL | Qt::Key_P)}, PageCommand::Print, false},
          {{QKeySequence(Qt::CTRL | Qt::Key_0)}, PageCommand::ZoomReset, false},
          {{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
              PageCommand::ZoomIn, false},
          {{QKeySequence(Qt::CTRL | Qt::Key_Minus)}, PageCommand::ZoomOut, false},
          {{QKeySequence(Qt::Key_Escape)}, PageCommand::StopLoading, true},
      }
{
    for (const Key &key : std::as_const(m_keys)) {
        if (key.pageOnly)
            continue;
        // Anywhere in the window (the address box, GO!), not only in the page area.
        auto *action = new QAction(this);
        action->setShortcuts(key.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this,
            [this, command = key.command] { emit triggered(command); });
        area->addAction(action);
    }
    // What the page leaves comes back to the page area (QWebEngineView hands a key the page did
    // not take to its parent).
    area->installEventFilter(this);
}

void PageShortcuts::givePageFirst(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

const PageShortcuts::Key *PageShortcuts::find(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(event->key())));
    // As Qt's own shortcuts match: a key that needs Shift to be typed (+ on most layouts) also
    // without it.
    const QKeySequence unshifted(
        QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(event->key())));
    for (const Key &key : m_keys) {
        if (key.keys.contains(pressed)
            || (modifiers & Qt::ShiftModifier && key.keys.contains(unshifted)
                && !event->text().isEmpty() && !event->text().at(0).isLetter()))
            return &key;
    }
    return nullptr;
}

bool PageShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area) {
        if (event->type() == QEvent::KeyPress) {
            if (const Key *key = find(static_cast<QKeyEvent *>(event))) {
                event->accept();
                emit triggered(key->command);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The page's widget takes the key as a key, not as a shortcut: the page sees it first.
        if (const Key *key = find(static_cast<QKeyEvent *>(event)); key && !key->pageOnly)
            event->accept();
        break;
    case QEvent::KeyPress:
        // The engine never gives Esc back, whatever the page did with it: it stops a load under
        // way as it goes to the page, as in desktop browsers.
        if (const Key *key = find(static_cast<QKeyEvent *>(event)); key && key->pageOnly)
            emit triggered(key->command);
        break;
    case QEvent::ChildAdded:
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace host::browser
