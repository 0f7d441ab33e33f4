#include "host/browser/pageshortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace host::browser {

PageShortcuts::PageShortcuts(QWidget *area)
    : QObject(area)
{
    const auto add = [this, area](const QList<QKeySequence> &keys, PageCommand command) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, command] { emit triggered(command); });
        area->addAction(action);
    };
    add({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, PageCommand::Reload);
    add({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), QKeySequence(Qt::SHIFT | Qt::Key_F5)},
        PageCommand::ReloadBypassingCache);
    add({QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}, PageCommand::Back);
    add({QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
        PageCommand::Forward);
    add({QKeySequence(Qt::CTRL | Qt::Key_F)}, PageCommand::Find);
    add({QKeySequence(Qt::Key_F3)}, PageCommand::FindNext);
    add({QKeySequence(Qt::SHIFT | Qt::Key_F3)}, PageCommand::FindPrevious);
    add({QKeySequence(Qt::CTRL | Qt::Key_P)}, PageCommand::Print);
    add({QKeySequence(Qt::CTRL | Qt::Key_0)}, PageCommand::ZoomReset);
    add({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        PageCommand::ZoomIn);
    add({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, PageCommand::ZoomOut);
}

} // namespace host::browser
