#include "host/browser/pageshortcuts.h"

#include "host/pagerules/pagekeys.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

namespace host::browser {

namespace {

const PageKey *matched(const QKeyEvent *event)
{
    return matchPageKey(event->key(), event->modifiers(), event->text());
}

} // namespace

PageShortcuts::PageShortcuts(QWidget *area)
    : QObject(area)
    , m_area(area)
{
    for (const PageKey &key : pageKeys()) {
        if (key.page == PageKey::Page::Too)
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

void PageShortcuts::pageShortcutOverride(QKeyEvent *event)
{
    // The page's widget takes the key as a key, not as a shortcut: the page sees it first. A key
    // the page never sees stays a shortcut.
    if (const PageKey *key = matched(event); key && key->page == PageKey::Page::First)
        event->accept();
}

void PageShortcuts::pageKeyPressed(QKeyEvent *event)
{
    // The engine never gives Esc back, whatever the page did with it: it stops a load under way
    // as it goes to the page, as in desktop browsers.
    if (const PageKey *key = matched(event); key && key->page == PageKey::Page::Too)
        emit triggered(key->command);
}

bool PageShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::KeyPress) {
        if (const PageKey *key = matched(static_cast<QKeyEvent *>(event))) {
            event->accept();
            emit triggered(key->command);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace host::browser
