#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

// The page area as a screen reader meets it: a document frame named "Page area" that holds the
// engine's view with the page's document. Wherever the keyboard's focus is in it, the reader's
// focus is on what has the focus in the page: the link or button, or the document; only an
// empty page without a title, and the area before its page is there, are told as the area. A
// reader reads the page as in a browser (pageaccessibilitybus.h), and hears of the focus coming
// into the page as of the document first, then of what has the focus in it; of a list box's
// entry and list as they change.

// Makes area a page area to screen readers, for its life.
void makePageArea(QWidget *area);

// Puts the focus events of every page area right and the page's nodes on the accessibility bus,
// once a process (prepareEngine does).
void startPageAccessibility();

} // namespace host::browser
