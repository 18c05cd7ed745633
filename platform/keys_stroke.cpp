#include "platform/keys_stroke.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <mutex>

namespace PlatformKeys {
namespace {

// One connection of our own for the whole run: the toolbar never holds the
// focus, so the stroke must reach the server as if typed.
Display *display()
{
    static std::once_flag once;
    static Display *connection = nullptr;
    std::call_once(once, [] {
        if (!std::getenv("DISPLAY"))
            return;
        Display *opened = XOpenDisplay(nullptr);
        if (!opened)
            return;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(opened, &eventBase, &errorBase, &major, &minor)) {
            XCloseDisplay(opened);
            return;
        }
        connection = opened;
    });
    return connection;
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
    Display *connection = display();
    if (!connection)
        return Result::Unavailable;
    std::lock_guard<std::mutex> lock(strokeMutex);
    const KeyCode code = XKeysymToKeycode(connection, keySym(key));
    if (code == 0)
        return Result::NoKeyCode;
    XTestFakeKeyEvent(connection, code, True, CurrentTime);
    XTestFakeKeyEvent(connection, code, False, CurrentTime);
    XFlush(connection);
    return Result::Sent;
}

} // namespace PlatformKeys
