/*
 * Each entry into this state asks the toolbar how its run through the demographic questions stands
 * and, while such a run is on, triggers the first action just as a click would.
 */
#include "shell/startwindow/statesomefreq.h"

#include "core/logs.h"
#include "polling/actionlist.h"
#include "polling/idemographicssettings.h"
#include "polling/toolbar/ipollingtoolbar.h"

#include <QAction>

StateSomeFreq::StateSomeFreq(Controller *controller, BallotixSettings *settings, IPollingToolbar *toolbar,
                             ActionList *actions, QState *parent)
    : QState(parent), controller(controller), settings(settings), toolbar(toolbar), actions(actions)
{
}

void StateSomeFreq::onEntry(QEvent *event)
{
    QState::onEntry(event);
    BXDEBUG << "StateSomeFreq::onEntry starting";
    if (!toolbar || !actions)
        return;
    DemographicsQuestion question;
    bool runAll = false;
    int count = 0;
    const int index = toolbar->getCurrentDemographicsQuestion(question, runAll, count);
    // Index 0 starts nothing, even with runAll set. A missing first action comes back from value()
    // as null and is skipped.
    if (runAll && index != 0) {
        if (QAction *startStop = actions->actions.value(0))
            startStop->activate(QAction::Trigger);
    }
    BXDEBUG << "StateSomeFreq::onEntry finished";
}
