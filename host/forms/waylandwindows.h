#pragma once

#include <QObject>
#include <QSet>
#include <memory>

QT_BEGIN_NAMESPACE
class QWindow;
QT_END_NAMESPACE

namespace host {

// What the program's windows need of a Wayland compositor that Qt 6.4's Wayland plugin does not
// ask for them.
//
// Bringing a window to the front: a client may do it only through xdg_activation_v1, with a
// token that the window holding the keyboard asks for, naming a serial of that keyboard. Qt
// asks for the token with its focus window, which is none between a menu's closing and the
// compositor's next keyboard enter (so a window shown by a menu item is never brought forward),
// and with the serial of the seat's latest event of any kind, often a pointer's enter or a
// button's release, which mutter refuses. This asks the compositor itself which of the
// program's surfaces has the keyboard, and with what serial, and asks for the token with those.
//
// Closing a window: the program's windows are taken off the screen (their surface emptied) just
// before Qt destroys their surfaces. weston fades out a window that still shows something when
// it goes, and gives the keyboard to the next window only once the fade is over, so that the
// keys typed meanwhile reach no window; an emptied window goes at once, and the keyboard with it.
class WaylandWindows : public QObject
{
public:
    // Whether the program runs on a Wayland compositor.
    static bool needed();

    explicit WaylandWindows(QObject *parent = nullptr);
    ~WaylandWindows() override;

    // Whether the compositor lets a client bring its window forward (xdg_activation_v1).
    bool canActivate() const;

    enum class Activation {
        Asked, // the compositor was asked to bring the window forward
        AlreadyActive, // it has the keyboard already
        NoKeyboard, // no window of the program has the keyboard at this moment
        Unavailable, // the compositor offers no activation, or the window is not on the screen
    };
    // Asks the compositor to bring window to the front and give it the keyboard, on behalf of
    // the program's window that has the keyboard.
    Activation activate(QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Connection;
    void watch(QWindow *window);
    void takeOffScreen(QWindow *window);

    std::unique_ptr<Connection> m_connection;
    QSet<QWindow *> m_watched;
};

} // namespace host
