#pragma once

class QWidget;

// Floating windows that stay above a full-screen presentation without ever
// taking the keyboard from it. X11 gets this through Qt's window flags (the
// input hint and the above-others state); other platforms do what their Qt
// plug-in offers.
namespace PlatformWindow {

// Frameless, on top of other windows, shown without activation and never
// given the input focus. Call before the window is first shown.
void makeFloatingNoFocus(QWidget *window);

// Puts the window above the others again without activating it; with retop
// the stay-on-top state is dropped and set once more, for window managers
// that stacked another top window over it.
void raiseWithoutFocus(QWidget *window, bool retop);

// The window refuses the input focus and is shown without activation.
bool isNoFocus(const QWidget *window);

} // namespace PlatformWindow

namespace PlatformWindow {

// Keeps an already shown pop-up (a menu) from activating its window: the
// native window stops accepting focus and later shows do not activate.
// False when the widget has no native window yet.
bool makeNonActivating(QWidget *window);

} // namespace PlatformWindow

namespace PlatformWindow {

// A framed dialog or viewer over a presentation: stays on top of other
// windows and is shown, and clicked, without taking the keyboard focus from
// the window in front. Applied to the native window when there is one (call
// it from the first showEvent, before the window is mapped), else to the
// widget's flags. Whether it gets a taskbar entry of its own is the window
// manager's choice on X11.
void makeOnTopNoActivate(QWidget *window);

// The window stays on top and is shown without taking the focus.
bool isOnTopNoActivate(const QWidget *window);

} // namespace PlatformWindow
