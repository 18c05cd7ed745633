#include "platform/keys_stroke.h"

// The X headers give the types and constants only: the libraries are opened
// on the first stroke, so the program's start does not load them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace PlatformKeys {
namespace {

// The few X functions a stroke needs, taken from the libraries at run time.
struct XFunctions
{
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XCloseDisplay) closeDisplay = nullptr;
    decltype(&XKeysymToKeycode) keysymToKeycode = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XTestQueryExtension) queryExtension = nullptr;
    decltype(&XTestFakeKeyEvent) fakeKeyEvent = nullptr;
};

template <typename Function> bool take(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Both libraries stay open for the rest of the process: the connection made
// through them lives as long.
bool loadFunctions(XFunctions &x)
{
    void *xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib)
        return false;
    void *xtest = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xtest)
        return false;
    return take(xlib, "XOpenDisplay", x.openDisplay) && take(xlib, "XCloseDisplay", x.closeDisplay) &&
           take(xlib, "XKeysymToKeycode", x.keysymToKeycode) && take(xlib, "XFlush", x.flush) &&
           take(xtest, "XTestQueryExtension", x.queryExtension) &&
           take(xtest, "XTestFakeKeyEvent", x.fakeKeyEvent);
}

struct Connection
{
    XFunctions x;
    Display *display = nullptr;
};

// One connection of our own for the whole run: the toolbar never holds the
// focus, so the stroke must reach the server as if typed. Null members when
// there is no display, no X library or no XTest extension.
const Connection &connection()
{
    static std::once_flag once;
    static Connection made;
    std::call_once(once, [] {
        if (!std::getenv("DISPLAY"))
            return;
        XFunctions x;
        if (!loadFunctions(x))
            return;
        Display *opened = x.openDisplay(nullptr);
        if (!opened)
            return;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!x.queryExtension(opened, &eventBase, &errorBase, &major, &minor)) {
            x.closeDisplay(opened);
            return;
        }
        made.x = x;
        made.display = opened;
    });
    return made;
}

KeySym keySym(Key key)
{
    switch (key) {
    case Key::Left:
        return XK_Left;
    case Key::Right:
        return XK_Right;
    case Key::PageUp:
        return XK_Prior;
    case Key::PageDown:
        return XK_Next;
    }
    return NoSymbol;
}

std::mutex strokeMutex;

} // namespace

Result sendKeyStroke(Key key)
{
    const Connection &c = connection();
    if (!c.display)
        return Result::Unavailable;
    std::lock_guard<std::mutex> lock(strokeMutex);
    const KeyCode code = c.x.keysymToKeycode(c.display, keySym(key));
    if (code == 0)
        return Result::NoKeyCode;
    c.x.fakeKeyEvent(c.display, code, True, CurrentTime);
    c.x.fakeKeyEvent(c.display, code, False, CurrentTime);
    c.x.flush(c.display);
    return Result::Sent;
}

} // namespace PlatformKeys
