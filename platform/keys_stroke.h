#pragma once

// One press and release of a navigation key, delivered to whatever window
// has the keyboard focus (the presentation in front). On X11 the stroke is
// synthesised through the XTest extension; elsewhere nothing is sent.
namespace PlatformKeys {

enum class Key { Left, Right, PageUp, PageDown };

enum class Result {
    Sent,
    // No X display, no X libraries, or the display lacks the XTest extension.
    Unavailable,
    // The display has no key code for the key.
    NoKeyCode,
};

Result sendKeyStroke(Key key);

} // namespace PlatformKeys
