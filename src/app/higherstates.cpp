/*
 * Makes states for the state machine on request: each factory hands a new state the objects it
 * needs from the shared parts, along with the caller's parent state. Three of them return null
 * when a part they test for is missing, so a caller has to check the result before wiring
 * transitions to it.
 */
#include "app/higherstates.h"

#include "charts/statechartshown.h"
#include "core/clsglobalsettingsxml.h"
#include "gradebook/stategradebookwinshown.h"
#include "remotes/rollcall/staterollcall.h"
#include "shell/startwindow/statemainwinshown.h"
#include "shell/startwindow/statesomefreq.h"
#include "updater/stateupdater.h"

QState *HigherStates::createChartShown(QState *parent)
{
    return new StateChartShown(parts.stack, parts.voteEvents, parts.settings, parts.demographics,
                               parts.screenshot, parts.actions, parts.controller, parts.toolbar,
                               parts.sppProgress, parent);
}

QState *HigherStates::createSomeFreq(QState *parent)
{
    return new StateSomeFreq(parts.controller, parts.settings, parts.toolbar, parts.actions, parent);
}

QState *HigherStates::createUpdater(QState *parent)
{
    // Only these two parts decide whether there is an updater state; the start window is passed on
    // untested.
    if (!parts.updaterGUI || !parts.variables)
        return nullptr;
    StateUpdater::Server server;
    // Host and key are read on each call, so the state gets the values current when it is created.
    server.host = clsGlobalSettingsXml::getUpdateHost();
    server.publicKey = clsGlobalSettingsXml::getUpdatePublicKey();
    return new StateUpdater(parts.updaterGUI, parts.startWindow, parts.variables, server, parts.updatesSwitch,
                            parent);
}

QState *HigherStates::createMainWinShown(QState *parent)
{
    return new StateMainWinShown(parts.mainWindow, parts.controller, parts.toolbar, parts.sppProgress,
                                 parent);
}

QState *HigherStates::createRollCall(QState *parent)
{
    if (!parts.rollCallWindow)
        return nullptr;
    auto *state =
        new StateRollCall(parts.rollCallWindow, parts.controller, parts.sessionStack, parts.toolbar, parent);
    // Set before the state is returned, so the beacon is in place before the machine can enter the
    // state.
    state->setBeacon(parts.rollCallBeacon);
    return state;
}

QState *HigherStates::createGradebookWinShown(QState *parent)
{
    if (!parts.gradebookWindow)
        return nullptr;
    return new StateGradebookWinShown(parts.mainWindow, parts.gradebookWindow, parent);
}
