#include "host/pagerules/pagekeys.h"

namespace host {

const QList<PageKey> &pageKeys()
{
    static const QList<PageKey> keys {
        {{QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, PageCommand::Reload},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), QKeySequence(Qt::SHIFT | Qt::Key_F5)},
            PageCommand::ReloadBypassingCache},
        {{QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}, PageCommand::Back},
        {{QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
            PageCommand::Forward},
        {{QKeySequence(Qt::CTRL | Qt::Key_F)}, PageCommand::Find},
        {{QKeySequence(Qt::Key_F3)}, PageCommand::FindNext},
        {{QKeySequence(Qt::SHIFT | Qt::Key_F3)}, PageCommand::FindPrevious},
        {{QKeySequence(Qt::CTRL | Qt::Key_P)}, PageCommand::Print},
        {{QKeySequence(Qt::CTRL | Qt::Key_0)}, PageCommand::ZoomReset},
        {{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            PageCommand::ZoomIn},
        {{QKeySequence(Qt::CTRL | Qt::Key_Minus)}, PageCommand::ZoomOut},
        {{QKeySequence(Qt::Key_Escape)}, PageCommand::StopLoading, PageKey::Page::Too},
        {{QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::ALT | Qt::Key_D)},
            PageCommand::FocusAddress},
        {{QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}, PageCommand::NextPane},
        {{QKeySequence(Qt::CTRL | Qt::Key_W)}, PageCommand::CloseWindow, PageKey::Page::Never},
    };
    return keys;
}

const PageKey *matchPageKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    modifiers &= ~Qt::KeypadModifier;
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key)));
    for (const PageKey &page : pageKeys()) {
        if (page.keys.contains(pressed))
            return &page;
    }
    // Shift that only typed the character (a printed one, not a letter: Ctrl+Shift+R types a
    // control character and is a key of its own).
    if (!(modifiers & Qt::ShiftModifier) || text.isEmpty() || !text.at(0).isPrint()
        || text.at(0).isLetter())
        return nullptr;
    const QKeySequence unshifted(QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key)));
    for (const PageKey &page : pageKeys()) {
        if (page.keys.contains(unshifted))
            return &page;
    }
    return nullptr;
}

} // namespace host
