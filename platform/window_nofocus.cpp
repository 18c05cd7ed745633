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

namespace PlatformWindow {

void makeOnTopNoActivate(QWidget *window)
{
    const Qt::WindowFlags extra = Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    if (QWindow *native = window->windowHandle()) {
        // On the native window: setting the widget's flags would hide it.
        native->setFlags(native->flags() | extra);
    } else {
        window->setWindowFlags(window->windowFlags() | extra);
    }
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen"))
        qCDebug(windowCategory) << "on-top window without focus on" << platform << "is best effort";
}

bool isOnTopNoActivate(const QWidget *window)
{
    if (!window->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    const Qt::WindowFlags flags =
        window->windowHandle() ? window->windowHandle()->flags() : window->windowFlags();
    return flags.testFlag(Qt::WindowStaysOnTopHint) && flags.testFlag(Qt::WindowDoesNotAcceptFocus);
}

} // namespace PlatformWindow
