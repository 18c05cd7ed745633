/*
 * Swaps windows on entry to a machine state: the start window is hidden first, then the gradebook
 * is shown through named properties. A null pointer skips its half.
 */
#include "gradebook/stategradebookwinshown.h"

#include "core/logs.h"

#include <QWidget>

StateGradebookWinShown::StateGradebookWinShown(QWidget *startWindow, QObject *window, QState *parent)
    : QState(parent), startWindow(startWindow), window(window)
{
}

void StateGradebookWinShown::onEntry(QEvent *event)
{
    BXDEBUG << "StateGradebookWinShown::onEntry() entered";
    QState::onEntry(event);
    if (startWindow) {
        startWindow->setProperty("visible", false);
        startWindow->setVisible(false);
    }
    if (window) {
        // Set first, so the flag already holds when the window becomes visible.
        window->setProperty("displayWin", true);
        window->setProperty("visible", true);
    }
    BXDEBUG << "StateGradebookWinShown::onEntry() done";
}

void StateGradebookWinShown::onExit(QEvent *event)
{
    BXDEBUG << "StateGradebookWinShown::onExit()";
    QState::onExit(event);
}
