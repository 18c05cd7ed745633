#pragma once

#include <QRect>

class QWidget;

// Where a window opens: within the available geometry of its screen (the
// screen of its parent, else the one under its own centre, else the
// primary), centred on its parent or else on that screen. A window larger
// than the screen is shrunk to it, so its title bar and its buttons stay
// reachable at any scale.
namespace WindowPlacement {

// The rectangle of the frame size given, centred on `anchor` and moved (and
// shrunk if need be) to lie within `available`.
QRect fitted(const QSize &frame, const QRect &anchor, const QRect &available);

// The rectangle of `frame` moved onto `available` clear of `avoid`: below
// it, else above, else beside it; centred on `avoid` across that side.
// Where no side has room, the place that leaves most of it uncovered.
QRect clearOf(const QSize &frame, const QRect &avoid, const QRect &available);

// The available geometry of the screen the window belongs to.
QRect availableFor(const QWidget *window);

// The largest size the window itself may take on that screen: its
// available geometry less the frame the window system puts around it.
QSize roomFor(const QWidget *window);

// Resizes the window to fit its screen and moves it as `fitted` says, its
// frame counted where the window system already gave it one. Centred on
// `anchor` (by default its parent's window) when that shows, else on its
// screen. Call before showing.
void place(QWidget *window, const QWidget *anchor = nullptr);

// As `place`, but the window keeps its own place when it fits: it is only
// moved (and shrunk) as far as the screen's available geometry needs.
void fit(QWidget *window);

// The strip the window system's title bar takes above the window, in
// global coordinates: where it is once framed, else as `place` reckons it.
QRect titleBarOf(const QWidget *window);

// Moves a window whose title bar lies under `avoid` (a window that stays on
// top) so that the title bar is free: below `avoid` when the window fits
// there, else with its title bar just above it, else below it shrunk to the
// room left. Nothing changes while `avoid` is hidden or clear of it.
void keepTitleBarClearOf(QWidget *window, const QWidget *avoid);

// Moves a window that lies under `avoid` so that none of it does: below
// `avoid` when it fits there, else on the side `clearOf` finds room on, else
// below it shrunk to the room left; where even that is too small for the
// window, as keepTitleBarClearOf.
void keepClearOf(QWidget *window, const QWidget *avoid);

// Moves a top-level box (a message box of the polling states) onto the
// screen of `avoid` (the floating toolbar) clear of it, so none of its
// buttons lies under a window that stays on top.
void placeClearOf(QWidget *box, const QWidget *avoid);

} // namespace WindowPlacement
