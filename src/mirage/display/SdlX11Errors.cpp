// SDL talks to an X server over two connections: one for its windows, and one on which it sends
// its own window an event to wake its wait. A wake-up sent just before the window is destroyed
// can reach the server after the destruction (the server takes the two connections in either
// order), and the BadWindow that comes back would reach Xlib's default handler, which ends the
// program while it was closing its window. That error alone is passed over; every other goes to
// the handler that was there before.

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <dlfcn.h>

namespace Rtl::SdlX11 {

namespace {

using THandler = int (*)(Display*, XErrorEvent*);
THandler Previous = nullptr;

int PassOverLateWakeUps(Display* Connection, XErrorEvent* Error) {
    if (Error->error_code == BadWindow && Error->request_code == X_SendEvent)
        return 0;
    return Previous ? Previous(Connection, Error) : 0;
}

} // namespace

// Puts the handler in place, once, where the X library is loaded (as SDL loads it). SDL keeps
// the handler it finds and hands it every error it does not take itself.
void PassOverLateWakeUps() {
    static bool Done = false;
    if (Done)
        return;
    Done = true;
    void* Library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!Library)
        return;
    using TSetter = THandler (*)(THandler);
    if (auto Set = reinterpret_cast<TSetter>(::dlsym(Library, "XSetErrorHandler")))
        Previous = Set(&PassOverLateWakeUps);
}

} // namespace Rtl::SdlX11
