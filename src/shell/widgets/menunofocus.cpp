#include "shell/widgets/menunofocus.h"

#include "platform/window_nofocus.h"

#include <QShowEvent>

MenuNoFocus::MenuNoFocus(QWidget *parent) : QMenu(parent) {}

void MenuNoFocus::showEvent(QShowEvent *event)
{
    QMenu::showEvent(event);
    // The style stays on the native window: once is enough.
    if (!styleAdjusted && !event->spontaneous())
        styleAdjusted = PlatformWindow::makeNonActivating(this);
}
