/*
 * Drives roll call as a state of a state machine: entry calls the controller, lays out the
 * toolbar, tells the beacon and opens the window, and exit undoes this. Each collaborator may be
 * null, and its step is then skipped.
 */
#include "remotes/rollcall/staterollcall.h"

#include "core/logs.h"
#include "polling/controller/controller.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "sessions/votesessionstack.h"

IRollCallBeacon::~IRollCallBeacon() = default;
IRollCallWindow::~IRollCallWindow() = default;

StateRollCall::StateRollCall(IRollCallWindow *window, Controller *controller, VoteSessionStack *stack,
                             IPollingToolbar *toolbar, QState *parent)
    : QState(parent), window(window), controller(controller), stack(stack), toolbar(toolbar)
{
}

void StateRollCall::onEntry(QEvent *event)
{
    QState::onEntry(event);
    if (controller)
        controller->startRollCall();
    if (toolbar)
        toolbar->setWidgetLayout(6);
    if (beacon)
        beacon->rollCallStarted();
    BXDEBUG << "Enter rollCall State";
    if (!window)
        return;
    // Without a roster the window is told to close instead of being shown.
    if (window->loadData())
        window->showWindow(toolbar ? toolbar->toolbarWindow() : nullptr);
    else
        window->closeClicked();
}

void StateRollCall::onExit(QEvent *event)
{
    BXDEBUG << "Exit rollCall State";
    if (window) {
        // The registrations are written while the roll-call session is still open; closing it
        // comes after.
        window->saveAndReset();
        window->acceptWindow();
    }
    if (stack)
        stack->closeRollCallSession();
    if (controller)
        controller->reInitBases();
    if (toolbar) {
        toolbar->setWidgetLayout(0);
        toolbar->toolbarObject()->setProperty("polling", false);
    }
    QState::onExit(event);
}
