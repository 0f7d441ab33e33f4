/*
 * Asks the X server, over the connection Qt already holds, for the window manager's name in
 * dependent steps: the atoms, the window the root points to, then that window's name. Each step
 * waits for its reply, and one without a usable answer ends the lookup with an empty string.
 */
#include "host/forms/windowmanager.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace host::design {

namespace {

// xcb allocates replies with malloc, so they must go back through free, not delete.
struct Free
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, Free>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 1 means only if it exists: a name nobody has interned yields XCB_ATOM_NONE instead of a
    // new atom.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

QString windowManagerName()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return QString();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return QString();
    const Reply<xcb_get_property_reply_t> supporting(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A missing property, or one of another type, still gets a reply, but with no value to read.
    if (!supporting || xcb_get_property_value_length(supporting.get()) != sizeof(xcb_window_t))
        return QString();
    const xcb_window_t manager
        = *static_cast<const xcb_window_t *>(xcb_get_property_value(supporting.get()));
    // The length counts 32-bit units: 256 reads at most 1024 bytes.
    const Reply<xcb_get_property_reply_t> named(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, manager, name, utf8, 0, 256), nullptr));
    if (!named)
        return QString();
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(named.get())),
        xcb_get_property_value_length(named.get()));
}

} // namespace host::design
