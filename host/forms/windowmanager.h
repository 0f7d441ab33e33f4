#pragma once

#include <QString>

namespace host::design {

// The name the desktop's window manager gives itself ("Openbox"), read from the X server as the
// EWMH has it (the _NET_WM_NAME of the root's _NET_SUPPORTING_WM_CHECK window); "" where there is
// none, or no X11.
QString windowManagerName();

} // namespace host::design
