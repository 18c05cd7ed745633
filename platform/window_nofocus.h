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
