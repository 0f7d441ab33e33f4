#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

// A window as the X server and its window manager see it, read with the tools of a user's
// desktop (xprop, xwininfo, xdotool) on the test's own display. Each call asks afresh.
namespace testsupport::x11 {

// The 32-bit items of a property of the window, empty when it has none.
QList<quint32> cardinals(WId window, const char *property);
// The atom names of an ATOM property (_NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS ...).
QStringList atoms(WId window, const char *property);
// The window the window manager calls active, or 0.
WId activeWindow();
// The windows the window manager manages, in its stacking order: the bottom one first.
QList<WId> stacking();
// The outer edge of the frame the window manager drew around the window, on the screen.
QRect frameGeometry(WId window);
// The client area on the screen.
QRect clientGeometry(WId window);
// Presses keys as a user at the keyboard would, into whichever window has the focus
// ("Escape", "alt+F4").
void key(const QString &keys);
// Clicks the left button at a point of the screen.
void click(const QPoint &onScreen);
// Whether a window manager has taken the screen.
bool windowManagerRunning();

} // namespace testsupport::x11
