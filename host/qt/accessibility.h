#pragma once

#include <QAccessible>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace host::qt {

// Gives widget the role role for screen readers in place of the one Qt gives its class (a plain
// widget is a filler to them, a dialog a dialog), for the life of the widget; for a widget Qt
// reads as a plain widget (a QWidget, a QDialog). Its name stays the one Qt gives it, a window's
// its caption.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

// Tells a screen reader text as a notice of widget's, whatever has the focus, as a browser tells
// the result of a search in the page or the end of a download: a notification shown once, which
// keeps the text it was made with.
void announce(QWidget *widget, const QString &text);

// Where a screen reader's focus goes when an event puts it on node: node itself, another node
// that stands for it, or nowhere (null), and the event is dropped.
using FocusRule = QAccessibleInterface *(*)(QAccessibleInterface *node);

// Puts the focus events right before a screen reader gets them: each rule in the order of
// their adding, each on what the one before left. The first rule added also starts the one for
// menus: while a menu is open, Qt gives the focus back to the window's focus widget each time
// the window manager activates the window again, between one menu and the next; the user is in
// the menus, which tell their own focus, and such an event is dropped.
void addFocusRule(FocusRule rule);

} // namespace host::qt
