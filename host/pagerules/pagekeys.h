#pragma once

#include "host/pagerules/pagecommand.h"

#include <QKeySequence>
#include <QList>
#include <QString>

namespace host {

// The keys of a desktop browser's page area and the command each stands for.
struct PageKey
{
    // Whether the page sees the key while it has the focus.
    enum class Page {
        First, // the page gets it first, and the key acts only when the page leaves it
        Too, // only while the page has the focus, and the page gets it as well (Esc, which the
             // engine never hands back)
        Never, // the browser's own, as Chromium keeps Ctrl+W from pages
    };

    QList<QKeySequence> keys;
    PageCommand command;
    Page page = Page::First;
};

// Every key of the page area, each once.
const QList<PageKey> &pageKeys();

// The page key a key press is (its key, its modifiers and the text it types), or null. As Qt's
// own shortcuts match: a key that needs Shift to be typed (+ on most layouts) also without it,
// once no key matches it with Shift.
const PageKey *matchPageKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);

} // namespace host
