// Preloaded into a test (LD_PRELOAD), this widens the window in which Qt 6.4's Wayland plugin
// meets a frame callback coming back on its frame thread while the main thread hides or
// destroys the window: every frame callback the main thread destroys waits 20 ms first. A
// window that goes while a frame of it is in flight then all but always meets it (libwayland's
// wl_proxy_unref assertion), where otherwise one run in a great many does; a window that goes
// only once no frame is in flight never does.
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

struct wl_proxy;

extern "C" {
const char *wl_proxy_get_class(struct wl_proxy *proxy);
}

namespace {

pthread_t mainThread;

__attribute__((constructor)) void rememberMainThread()
{
    mainThread = pthread_self();
}

} // namespace

extern "C" void wl_proxy_destroy(struct wl_proxy *proxy)
{
    using Destroy = void (*)(struct wl_proxy *);
    static const auto real = reinterpret_cast<Destroy>(dlsym(RTLD_NEXT, "wl_proxy_destroy"));
    if (pthread_equal(pthread_self(), mainThread)
        && std::strcmp(wl_proxy_get_class(proxy), "wl_callback") == 0)
        usleep(20000);
    real(proxy);
}
