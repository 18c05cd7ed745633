/*
 * Wires signals from the remote, the timer and the settings dialog to numbered actions. The
 * remote's start and results signals take a detour through triggerIfEnabled(), while the others
 * are connected straight to an action's trigger slot. After construction the work is done by these
 * connections.
 */
#include "polling/wiring/signalstriggeractions.h"

#include "core/logs.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "polling/actionlist.h"
#include "polling/votetimer/votetimer.h"

#include <QAction>

// No QObject parent is set, so the creator has to keep and delete this object. Deleting it cuts
// the start and results connections; those made directly between a sender and an action stay in
// place.
SignalsTriggerActions::SignalsTriggerActions(ActionList *actions, BaseManagementEventsQt *baseEvents,
                                             VoteEventsQt *voteEvents, VoteTimer *timer, QObject *loanDialog,
                                             QObject *settingsDialog)
    : actions(actions), baseEvents(baseEvents), voteEvents(voteEvents), timer(timer), loanDialog(loanDialog),
      settingsDialog(settingsDialog)
{
    QAction *scan = actions->actions.value(18);
    QAction *startStop = actions->actions.value(0);
    QAction *left = actions->actions.value(6);
    QAction *right = actions->actions.value(5);
    // The dialog is known only as a QObject, so the connection is made by signal name and checked
    // at run time: renaming scanNeededSignal() would still compile but break it.
    if (settingsDialog && scan)
        connect(settingsDialog, SIGNAL(scanNeededSignal()), scan, SLOT(trigger()));
    if (baseEvents) {
        connect(baseEvents, &BaseManagementEventsQt::instructorRemoteCommandStartStopSelectSignal, this,
                &SignalsTriggerActions::triggerActionStartIfEnabled);
        connect(baseEvents, &BaseManagementEventsQt::instructorRemoteCommandShowResultsSignal, this,
                &SignalsTriggerActions::triggerActionChartIfEnabled);
        // Both previous signals feed action 6, which PresentationPaging turns into Page Up; both
        // next signals feed action 5 in the same way.
        connect(baseEvents, &BaseManagementEventsQt::instructorRemoteCommandPrevSignal, left,
                &QAction::trigger);
        connect(baseEvents, &BaseManagementEventsQt::instructorRemoteCommandPrevBisSignal, left,
                &QAction::trigger);
        connect(baseEvents, &BaseManagementEventsQt::instructorRemoteCommandNextSignal, right,
                &QAction::trigger);
        connect(baseEvents, &BaseManagementEventsQt::instructorRemoteCommandNextBisSignal, right,
                &QAction::trigger);
    }
    // A stopped timer triggers action 0, the same one the remote's start key uses, but without the
    // isEnabled() test.
    if (timer && startStop)
        connect(timer, &VoteTimer::stopped, startStop, &QAction::trigger);
}

void SignalsTriggerActions::triggerActionStartIfEnabled()
{
    triggerIfEnabled(0);
}

void SignalsTriggerActions::triggerActionChartIfEnabled()
{
    triggerIfEnabled(2);
}

void SignalsTriggerActions::triggerIfEnabled(int id)
{
    // Looked up on each call, so an action added or replaced after construction is found; a
    // missing one is handled like a disabled one.
    QAction *action = actions->actions.value(id);
    if (action && action->isEnabled()) {
        BXDEBUG << "Trigger action";
        action->activate(QAction::Trigger);
    } else {
        BXDEBUG << "Action not available";
    }
}
