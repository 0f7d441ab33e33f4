#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QWindow;
QT_END_NAMESPACE

// The user's keyboard and pointer, and the window the desktop gives the keyboard to, for a test
// that runs on X11 (support/desktop.sh: an X server with a window manager) or in a Wayland
// session (support/wayland.sh: weston, mutter or kwin with a seat whose keyboard and pointer are
// an X server of their own). Keys and clicks go through that X server with xdotool, as a user's
// would.
namespace testsupport::seat {

bool onWayland();
// The Wayland compositor the session runs ("weston", "mutter", "kwin"), or empty on X11.
QString compositor();
// A desktop with a seat: a window manager on X11; a compositor with its seat on Wayland.
bool desktopRunning();
// Presses keys into whichever window has the focus ("Escape", "alt+F4", "ctrl+a"), and lets
// them go a moment later.
void key(const QString &keys);
// Clicks the left button at a point of a widget (once its window is on the screen), or of the
// screen.
void click(const QWidget *widget, const QPoint &at);
void click(const QPoint &onScreen);
// The window of this program the desktop gives the keyboard to, or null: the window manager's
// active window on X11; on Wayland the one the compositor sent the keyboard to.
QWindow *activeWindow();
// Where the compositor shows a window's content on the screen (Wayland: its surface less the
// decorations Qt draws; X11: the client area), or an empty rectangle while it is not shown.
// weston says where in its scene graph; under mutter and kwin the window is found in the picture
// of the screen, by its own pixels, and only while its corners are not covered.
QRect contentOnScreen(const QWidget *window);
// What the screen shows there, as the X server or the compositor (through the seat's X server)
// holds it.
QImage screenPicture(const QRect &onScreen);
// Clicks the close box of the window's title bar: openbox's on X11, the one Qt draws on Wayland.
void clickCloseBox(const QWidget *window);
// Wayland: where the compositor shows the window's whole surface, the decorations Qt draws
// around the content included; an empty rectangle while it is not shown.
QRect surfaceOnScreen(const QWidget *window);

} // namespace testsupport::seat
