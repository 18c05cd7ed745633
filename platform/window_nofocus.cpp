#include "platform/window_nofocus.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWidget>
#include <QWindow>

namespace {

// The program's category by name: this layer sits below the core that defines it.
Q_LOGGING_CATEGORY(windowCategory, "bx7Category")

} // namespace

namespace PlatformWindow {

void makeFloatingNoFocus(QWidget *window)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen"))
        qCDebug(windowCategory) << "no-focus window on" << platform << "is best effort";
}

void raiseWithoutFocus(QWidget *window, bool retop)
{
    const Qt::WindowFlags kept = window->windowFlags() | Qt::WindowDoesNotAcceptFocus;
    if (retop)
        window->setWindowFlags(kept & ~Qt::WindowStaysOnTopHint);
    // Qt leaves unchanged flags alone, so the common case does not re-map.
    window->setWindowFlags(kept | Qt::WindowStaysOnTopHint);
    window->show();
    window->raise();
}

bool isNoFocus(const QWidget *window)
{
    return window->testAttribute(Qt::WA_ShowWithoutActivating) &&
           window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

} // namespace PlatformWindow

namespace PlatformWindow {

bool makeNonActivating(QWidget *window)
{
    QWindow *native = window->windowHandle();
    if (!native)
        return false;
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // On the native window, so the shown pop-up keeps its type and place.
    native->setFlags(native->flags() | Qt::WindowDoesNotAcceptFocus);
    qCDebug(windowCategory) << "native window made non-activating:" << window->metaObject()->className();
    return true;
}

} // namespace PlatformWindow
