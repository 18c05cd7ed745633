#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where the floating toolbar may stand, given the screens' geometries (the
// primary one first). A point counts as on the desktop only when it lies on
// a screen, so a gap between screens of different sizes is off the desktop.
namespace ScreenPlacement {

// The screens' geometries now, the primary screen first.
QList<QRect> currentScreens();
// The bounding rectangle of all screens.
QRect desktopRect(const QList<QRect> &screens);
// Desktop left + 200, y 100; on the primary screen's corner instead when
// that point falls on no screen.
QPoint defaultPosition(const QList<QRect> &screens);
bool onAnyScreen(const QList<QRect> &screens, const QPoint &point);
// Leaves a point on a screen unchanged; otherwise the default position.
// True when it was changed.
bool validatePosition(int &x, int &y, const QList<QRect> &screens);
// The window stays when one of its corners is on a screen; otherwise the
// default position. True when it was changed.
bool validateGeometry(int &x, int &y, int width, int height, const QList<QRect> &screens);
// The left edge that keeps a frame's right edge on the screen that holds
// its top-left corner; the frame's own left edge when it fits.
int keepRightEdgeOn(const QRect &frame, const QList<QRect> &screens);

} // namespace ScreenPlacement
