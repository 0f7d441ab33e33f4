#include "host/forms/waylandwindows.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <unistd.h>
#include <wayland-client.h>

namespace host {

namespace {

QPlatformNativeInterface *native()
{
    return QGuiApplication::platformNativeInterface();
}

wl_surface *surfaceOf(QWindow *window)
{
    if (!window || !window->handle() || !native())
        return nullptr;
    return static_cast<wl_surface *>(native()->nativeResourceForWindow("surface", window));
}

// The keyboard's focus as the compositor tells a keyboard made for the asking: the surface that
// has it and the serial it was given with, or of the latest key pressed since.
struct KeyboardFocus
{
    wl_surface *surface = nullptr;
    uint32_t serial = 0;
};

const wl_keyboard_listener keyboardListener = {
    // keymap: not needed, its file closed
    [](void *, wl_keyboard *, uint32_t, int32_t fd, uint32_t) { close(fd); },
    // enter
    [](void *data, wl_keyboard *, uint32_t serial, wl_surface *surface, wl_array *) {
        *static_cast<KeyboardFocus *>(data) = {surface, serial};
    },
    // leave
    [](void *data, wl_keyboard *, uint32_t, wl_surface *) {
        *static_cast<KeyboardFocus *>(data) = {};
    },
    // key
    [](void *data, wl_keyboard *, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED)
            static_cast<KeyboardFocus *>(data)->serial = serial;
    },
    // modifiers
    [](void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
    // repeat_info
    [](void *, wl_keyboard *, int32_t, int32_t) {},
};

const xdg_activation_token_v1_listener tokenListener = {
    // done
    [](void *data, xdg_activation_token_v1 *, const char *token) {
        *static_cast<QByteArray *>(data) = token;
    },
};

} // namespace

// The program's own objects on Qt's connection to the compositor, in an event queue of their
// own, which only this class dispatches: Qt's plugin never sees them.
struct WaylandWindows::Connection
{
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_display *wrapper = nullptr; // the display, its events going to the queue
    wl_registry *registry = nullptr;
    xdg_activation_v1 *activation = nullptr;
    wl_seat *seat = nullptr;
    uint32_t capabilities = 0;

    static const wl_registry_listener registryListener;
    static const wl_seat_listener seatListener;

    bool roundTrip() { return wl_display_roundtrip_queue(display, queue) >= 0; }

    KeyboardFocus keyboardFocus()
    {
        KeyboardFocus focus;
        if (!seat || !(capabilities & WL_SEAT_CAPABILITY_KEYBOARD))
            return focus;
        // A keyboard made now is sent where the focus is at once, with the serial the focus
        // came with, which is one the compositor accepts for a token.
        wl_keyboard *keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboardListener, &focus);
        roundTrip();
        if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard);
        else
            wl_keyboard_destroy(keyboard);
        return focus;
    }

    ~Connection()
    {
        if (activation)
            xdg_activation_v1_destroy(activation);
        if (seat) {
            if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
                wl_seat_release(seat);
            else
                wl_seat_destroy(seat);
        }
        if (registry)
            wl_registry_destroy(registry);
        if (wrapper)
            wl_proxy_wrapper_destroy(wrapper);
        if (display)
            wl_display_flush(display);
        if (queue)
            wl_event_queue_destroy(queue);
    }
};

const wl_registry_listener WaylandWindows::Connection::registryListener = {
    // global
    [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
        auto *c = static_cast<Connection *>(data);
        if (qstrcmp(interface, xdg_activation_v1_interface.name) == 0 && !c->activation) {
            c->activation = static_cast<xdg_activation_v1 *>(
                wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
        } else if (qstrcmp(interface, wl_seat_interface.name) == 0 && !c->seat) {
            c->seat = static_cast<wl_seat *>(
                wl_registry_bind(registry, name, &wl_seat_interface, qMin(version, 5u)));
            wl_seat_add_listener(c->seat, &seatListener, c);
        }
    },
    // global_remove
    [](void *, wl_registry *, uint32_t) {},
};

const wl_seat_listener WaylandWindows::Connection::seatListener = {
    // capabilities
    [](void *data, wl_seat *, uint32_t capabilities) {
        static_cast<Connection *>(data)->capabilities = capabilities;
    },
    // name
    [](void *, wl_seat *, const char *) {},
};

bool WaylandWindows::needed()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

WaylandWindows::WaylandWindows(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    auto *display = native()
        ? static_cast<wl_display *>(native()->nativeResourceForIntegration("wl_display"))
        : nullptr;
    if (!display)
        return;
    m_connection = std::make_unique<Connection>();
    Connection &c = *m_connection;
    c.display = display;
    c.queue = wl_display_create_queue(display);
    c.wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(c.wrapper), c.queue);
    c.registry = wl_display_get_registry(c.wrapper);
    wl_registry_add_listener(c.registry, &Connection::registryListener, &c);
    // The globals, then the seat's capabilities.
    c.roundTrip();
    c.roundTrip();
}

WaylandWindows::~WaylandWindows()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool WaylandWindows::canActivate() const
{
    return m_connection && m_connection->activation && m_connection->seat;
}

WaylandWindows::Activation WaylandWindows::activate(QWindow *window)
{
    wl_surface *target = surfaceOf(window);
    if (!canActivate() || !target)
        return Activation::Unavailable;
    Connection &c = *m_connection;
    const KeyboardFocus focus = c.keyboardFocus();
    if (!focus.surface)
        return Activation::NoKeyboard;
    if (focus.surface == target)
        return Activation::AlreadyActive;

    QByteArray token;
    xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(c.activation);
    xdg_activation_token_v1_add_listener(request, &tokenListener, &token);
    xdg_activation_token_v1_set_serial(request, focus.serial, c.seat);
    xdg_activation_token_v1_set_surface(request, focus.surface);
    const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
    if (!appId.isEmpty())
        xdg_activation_token_v1_set_app_id(request, appId.constData());
    xdg_activation_token_v1_commit(request);
    // The token comes with the compositor's next answers; the requests to it so far, Qt's among
    // them, are answered first.
    for (int i = 0; i < 3 && token.isEmpty() && c.roundTrip(); ++i) { }
    xdg_activation_token_v1_destroy(request);
    if (token.isEmpty())
        return Activation::Unavailable;
    xdg_activation_v1_activate(c.activation, token.constData(), target);
    wl_display_flush(c.display);
    return Activation::Asked;
}

bool WaylandWindows::eventFilter(QObject *watched, QEvent *event)
{
    // A window is shown (its show event comes before its surface is made): from then on it is
    // taken off the screen whenever it is hidden.
    if (event->type() == QEvent::Show && watched->isWindowType())
        watch(static_cast<QWindow *>(watched));
    return false;
}

void WaylandWindows::watch(QWindow *window)
{
    if (!window->isTopLevel() || m_watched.contains(window))
        return;
    m_watched.insert(window);
    // Emitted before Qt takes the window's surface down.
    connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (!visible)
            takeOffScreen(window);
    });
    connect(window, &QObject::destroyed, this, [this, window] { m_watched.remove(window); });
}

void WaylandWindows::takeOffScreen(QWindow *window)
{
    if (wl_surface *surface = surfaceOf(window)) {
        wl_surface_attach(surface, nullptr, 0, 0);
        wl_surface_commit(surface);
    }
}

} // namespace host
