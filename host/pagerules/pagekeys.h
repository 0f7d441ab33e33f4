#pragma once

#include "host/pagerules/pagecommand.h"

#include <QKeySequence>
#include <QList>
#include <QString>

namespace host {

// The keys of a desktop browser's page area and the command each stands for.
struct PageKey
{
    QList<QKeySequence> keys;
    PageCommand command;
    // Only while the page has the focus, and the page gets the key as well (Esc, which the
    // engine never hands back).
    bool pageOnly = false;
};

// Every key of the page area, each once.
const QList<PageKey> &pageKeys();

// The page key a key press is (its key, its modifiers and the text it types), or null. As Qt's
// own shortcuts match: a key that needs Shift to be typed (+ on most layouts) also without it,
// once no key matches it with Shift.
const PageKey *matchPageKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);

} // namespace host
