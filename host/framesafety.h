#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

QT_BEGIN_NAMESPACE
class QWidget;
class QWindow;
QT_END_NAMESPACE

namespace host {

// Closes, hides and destroys the program's windows only while the compositor has no frame of
// theirs in flight, where Qt needs that: its Wayland plugin before 6.5 (Debian 12 has 6.4)
// reads a window's frame callbacks on a thread of its own and takes no lock against the window
// going meanwhile on the main thread. A callback that comes back at that moment is destroyed
// twice (libwayland's wl_proxy_unref assertion aborts the program, and every page with it) or
// handled on the freed window. The plugin delivers a window an update request only once the
// callback of its last frame has come back; the window goes as that request arrives, before it
// can draw again. The user's close of any shown window of the application (its close box, the
// compositor's) waits for it the same way.
class FrameSafety : public QObject
{
public:
    // Whether this platform needs it: Wayland on Qt before 6.5.
    static bool needed();
    // The one the program's windows go through, made by the forms runtime where it is needed;
    // null elsewhere.
    static FrameSafety *active();

    explicit FrameSafety(QObject *parent = nullptr);
    ~FrameSafety() override;

    // Runs action, which closes, hides or destroys window, once no frame of window is in
    // flight; at once when it is not shown.
    void whenIdle(QWidget *window, std::function<void()> action);
    // Forgets what was to be done to window: it is to be shown after all.
    void cancel(const QWidget *window);
    // Hides every shown window of windows as whenIdle() would, and returns once all are
    // hidden: for windows about to be destroyed with no event loop to come back to.
    void hideNow(const QList<QWidget *> &windows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending
    {
        QPointer<QWidget> widget;
        QPointer<QWindow> window;
        std::function<void()> action;
    };
    void runFor(const QWindow *window);

    std::vector<Pending> m_pending;
    QWidget *m_going = nullptr; // the window an action runs for
};

} // namespace host
