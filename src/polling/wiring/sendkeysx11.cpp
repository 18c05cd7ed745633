/*
 * Sends the paging keys as X key strokes. The four slots differ only in the key and its log name;
 * stroke() holds the shared path of logging, checking the platform and reporting the result.
 */
#include "polling/wiring/sendkeysx11.h"

#include "core/logs.h"
#include "platform/keys_stroke.h"

#include <QGuiApplication>

// The platform name is read once and kept, so an object made before QGuiApplication has set it
// would drop every stroke.
SendKeysX11::SendKeysX11(QObject *parent)
    : ISendKeys(parent), available(QGuiApplication::platformName() == QLatin1String("xcb"))
{
    if (!available)
        BXDEBUG << "SendKeysX11: no X server under platform" << QGuiApplication::platformName()
                << ", presentation keys are not sent";
}

void SendKeysX11::sendLeft()
{
    stroke(PlatformKeys::Key::Left, "Left");
}

void SendKeysX11::sendRight()
{
    stroke(PlatformKeys::Key::Right, "Right");
}

void SendKeysX11::sendPageUp()
{
    stroke(PlatformKeys::Key::PageUp, "PgUp");
}

void SendKeysX11::sendPageDown()
{
    stroke(PlatformKeys::Key::PageDown, "PgDown");
}

void SendKeysX11::stroke(PlatformKeys::Key key, const char *name)
{
    // Logged before the check, so the log shows the request even when the stroke is dropped.
    BXDEBUG << name;
    // Returning here keeps the X key code from being called at all under another platform.
    if (!available) {
        BXDEBUG << "SendKeysX11: not sent, no X server";
        return;
    }
    switch (PlatformKeys::sendKeyStroke(key)) {
    case PlatformKeys::Result::Sent:
        break;
    case PlatformKeys::Result::Unavailable:
        BXDEBUG << "SendKeysX11: not sent, the X server offers no test extension";
        break;
    case PlatformKeys::Result::NoKeyCode:
        BXDEBUG << "SendKeysX11: not sent, the keyboard map has no key for" << name;
        break;
    }
}
