/*
 * Shows the engine's standard context menu with its navigation and save entries swapped for
 * look-alikes that emit commandRequested instead of triggering the page's own actions.
 */
#include "host/browser/webview.h"

#include "host/browser/engine.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace host::browser {

WebView::WebView(QWidget *parent)
    : QWebEngineView(host::browser::profile(), parent)
{ }

void WebView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->removeAction(pageAction(QWebEnginePage::InspectElement));
    const auto replace = [&](QWebEnginePage::WebAction action, PageCommand command) {
        QAction *engine = pageAction(action);
        // An entry the engine left out for this click gets no replacement.
        if (!menu->actions().contains(engine))
            return;
        auto *own = new QAction(engine->icon(), engine->text(), menu);
        own->setEnabled(engine->isEnabled());
        connect(
            own, &QAction::triggered, this, [this, command] { emit commandRequested(command); });
        // Insert before removing: the engine's action marks the position, and without it the new
        // one would land at the end.
        menu->insertAction(engine, own);
        menu->removeAction(engine);
    };
    replace(QWebEnginePage::Back, PageCommand::Back);
    replace(QWebEnginePage::Forward, PageCommand::Forward);
    replace(QWebEnginePage::Reload, PageCommand::Reload);
    replace(QWebEnginePage::SavePage, PageCommand::SavePage);
    // popup() returns at once, so the menu outlives this call and deletes itself and its
    // replacement actions on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace host::browser
