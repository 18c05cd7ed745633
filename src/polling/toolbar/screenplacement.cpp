/*
 * Finds a visible place for a window from plain rectangles; currentScreens alone asks the system
 * for them. The two checks leave a position that is on a screen alone and otherwise fall back to
 * defaultPosition, which counts on the primary screen being first in the list.
 */
#include "polling/toolbar/screenplacement.h"

#include <QGuiApplication>
#include <QScreen>

namespace ScreenPlacement {

QList<QRect> currentScreens()
{
    QList<QRect> rects;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        rects << primary->geometry();
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        if (screen != primary)
            rects << screen->geometry();
    return rects;
}

QRect desktopRect(const QList<QRect> &screens)
{
    QRect all;
    for (const QRect &screen : screens)
        all = all.united(screen);
    return all;
}

bool onAnyScreen(const QList<QRect> &screens, const QPoint &point)
{
    for (const QRect &screen : screens)
        if (screen.contains(point))
            return true;
    return false;
}

// With a second screen at x -1920 the wanted point is (-1720, 100); if that screen starts at y
// 300, the point lies on none, and the primary's corner plus (200, 100) is used. An empty list
// gives (200, 100) without reaching first().
QPoint defaultPosition(const QList<QRect> &screens)
{
    const QPoint wanted(desktopRect(screens).left() + 200, 100);
    if (screens.isEmpty() || onAnyScreen(screens, wanted))
        return wanted;
    return screens.first().topLeft() + QPoint(200, 100);
}

bool validatePosition(int &x, int &y, const QList<QRect> &screens)
{
    if (onAnyScreen(screens, QPoint(x, y)))
        return false;
    const QPoint fallback = defaultPosition(screens);
    x = fallback.x();
    y = fallback.y();
    return true;
}

bool validateGeometry(int &x, int &y, int width, int height, const QList<QRect> &screens)
{
    // One corner is enough: on a screen starting at x 0, a window 186 wide at x -100 has its right
    // corners at 86 and stays.
    for (int cx : {x, x + width})
        for (int cy : {y, y + height})
            if (onAnyScreen(screens, QPoint(cx, cy)))
                return false;
    const QPoint fallback = defaultPosition(screens);
    x = fallback.x();
    y = fallback.y();
    return true;
}

int keepRightEdgeOn(const QRect &frame, const QList<QRect> &screens)
{
    for (const QRect &screen : screens) {
        if (!screen.contains(frame.topLeft()))
            continue;
        // One past the last pixel. On a screen 1920 wide, a frame 186 wide at 1800 would end at
        // 1986, so its left edge moves to 1734.
        const int screenEnd = screen.x() + screen.width();
        if (frame.x() + frame.width() > screenEnd)
            return screenEnd - frame.width();
        return frame.x();
    }
    return frame.x();
}

} // namespace ScreenPlacement
