#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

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
// Types text as a user at the keyboard would, into whichever window has the focus.
void type(const QString &text);
// Clicks the left button at a point of the screen.
void click(const QPoint &onScreen);
// Clicks the close box openbox draws at the right end of the window's title bar.
void clickCloseBox(WId window);
// Presses the left button at from, moves the pointer to to in small steps, as a hand does, and
// lets go there: a title bar or an edge dragged through the window manager. whileHeld runs
// before the button is let go.
void drag(const QPoint &from, const QPoint &to, const std::function<void()> &whileHeld = {});
// The same drag, while this program's event loop goes on: one whose drop this program takes
// answers the drag's every move (XDND) from its loop. Returns once the button is let go.
void dragInto(const QPoint &from, const QPoint &to);
// Clicks the left button twice in quick succession at a point of the screen.
void doubleClick(const QPoint &onScreen);
// Has the window manager move the window's frame to a point, as another program may ask it to
// (xdotool windowmove).
void moveWindow(WId window, const QPoint &onScreen);
// The pointer's picture as the X server shows it at this moment, wherever the pointer is: its
// size and hot spot in the screen's pixels.
struct PointerImage
{
    QSize size;
    QPoint hotSpot;
};
PointerImage pointerImage();
// What the X server shows on that part of the screen, read from the root window: the windows on
// it as the user sees them. display: another X server than the test's own (a Wayland seat's).
QImage screenPicture(const QRect &onScreen, const QString &display = QString());
// Moves the pointer to a point of the screen, as the mouse does.
void movePointer(const QPoint &onScreen);
// Asks the window manager to minimize the window, the request its minimize box and a taskbar
// make (ICCCM's WM_CHANGE_STATE).
void minimize(WId window);
// Gives the window the keyboard focus without raising it (xdotool windowfocus).
void focus(WId window);
// Returns once the window manager has answered every request made before: it answers
// _NET_REQUEST_FRAME_EXTENTS for a window of the test's own, in turn.
void windowManagerRoundTrip();
// Whether the window manager has the window minimized.
bool minimized(WId window);
// Whether a window manager has taken the screen.
bool windowManagerRunning();

} // namespace testsupport::x11
