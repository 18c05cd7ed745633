/*
 * Turns the parts handed in by start-up into a running QStateMachine. The states come first,
 * because the property values and the transitions added after them both point at states; the
 * machine is started last. From then on control runs through Qt signals: an action or an event
 * signal fires a transition, and the state it enters writes values into windows, the controller
 * and even other states. The regions run side by side and affect one another through such
 * properties and through each other's entered() signals. Small helpers skip a null object, so a
 * part that is absent costs its own entries and nothing else.
 */
#include "polling/statemachine/statemachine.h"

#include "core/logs.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/voteeventsqt.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/states/basestates.h"
#include "polling/states/questionend.h"
#include "polling/states/statepollingvotes.h"
#include "polling/states/stateservices.h"
#include "polling/states/windowstates.h"
#include "polling/toolbar/ipollingtoolbar.h"
#include "polling/toolbar/votecontrolwidget.h"
#include "polling/votetimer/votetimer.h"
#include "polling/warning/statemultipleclickerswarningshown.h"
#include "polling/wiring/isendkeys.h"

#include <QAction>
#include <QApplication>
#include <QFinalState>
#include <QSignalTransition>

// Defined outside their classes so that the vtable and type information of each interface have one
// home; the dynamic_casts below rely on that type information.
IHigherStates::~IHigherStates() = default;
IChartWindows::~IChartWindows() = default;

// Copies the struct, but the struct holds mostly bare pointers: the objects behind them are not
// owned here and have to stay alive as long as the machine can run.
StateMachine::StateMachine(const StateMachineParts &parts, QObject *parent) : QObject(parent), parts(parts)
{
    // These three are used without a further null check: action() reads the list,
    // assignProperties() asks the toolbar for its objects, and the E-key states are constructed on
    // the base events.
    if (parts.actions && parts.toolbar && parts.baseEvents) {
        buildStates();
        assignProperties();
        buildTransitions();
        buildConnections();
        // Starting is asynchronous: the initial states are entered once the event loop runs, so
        // the connection made below is still in place before any state is active.
        machine.start();
    } else {
        BXWARNING << "StateMachine: no action list, toolbar or base events; the machine is not built";
    }
    // Connected even when no machine was built. stateChartShown is then null, the cast in
    // clearChartSlot() gives null, and the slot does nothing.
    if (parts.mainWindow)
        connect(parts.mainWindow, SIGNAL(clearChartRequest()), this, SLOT(clearChartSlot()));
}

StateMachine::~StateMachine()
{
    // The machine is a member: stop it before its states go with it. The
    // switchable transitions may be detached from any state, so they are
    // deleted here unless a state still owns them.
    machine.stop();
    // A transition removed from its state has no source state and no owner, so nobody else would
    // delete it. An attached one is deleted with its state when the machine member is destroyed;
    // deleting it here as well would leave that state to the same job twice. Both pointers are
    // null when nothing was built.
    for (QAbstractTransition *t : {onPollingStoppedTransition, onChartShownTransition})
        if (t && !t->sourceState())
            delete t;
}

// An ID that is not in the list gives null, which the helpers below take as "no such trigger".
// Call it only once the constructor has checked the action list.
QAction *StateMachine::action(int id) const
{
    return parts.actions->actions.value(id);
}

// An index past the end gives null as well, so a short or empty list merely leaves out the
// transitions of the start window.
QAction *StateMachine::startWindowAction(int index) const
{
    return parts.startWindowActions.value(index);
}

// Passing a parent to a state both nests it and hands over its ownership. The order of creation
// matters in places: the chart state has to exist before the polling and toolbar states, whose
// constructors receive chartState.
void StateMachine::buildStates()
{
    IHigherStates *higher = parts.higherStates;

    // Parallel means that all the direct children are active at once, one region each, and that
    // the root itself needs no initial state.
    stateRoot = new QState(QState::ParallelStates);
    stateRoot->setObjectName(QStringLiteral("stateRoot"));

    stateEKeyRegion = new QState(stateRoot);
    stateEKeyAddSecondsToTimer = new StateEKeyAddSecondsToTimer(parts.baseEvents, action(7), stateEKeyRegion);
    stateEKeySelectAnswer = new StateEKeySelectAnswer(parts.baseEvents, action(10), stateEKeyRegion);

    stateChartRegion = new QState(stateRoot);
    stateChartHidden = new QState(stateChartRegion);
    // The factory may be absent or may return null. A plain QState fills the gap so that the
    // member is never null and the code that follows can use it as source or target unchecked; the
    // other factory states below follow the same pattern.
    stateChartShown = higher ? higher->createChartShown(stateChartRegion) : nullptr;
    if (!stateChartShown)
        stateChartShown = new QState(stateChartRegion);
    chartState = dynamic_cast<IChartState *>(stateChartShown);

    stateBaseRegion = new QState(stateRoot);
    stateSearchingBase = new StateSearchingBase(parts.toolbar, stateBaseRegion);
    // Nesting carries meaning here: whatever needs a connected base sits below stateBaseConnected,
    // itself inside stateBaseFound. One transition on the outer state therefore covers every state
    // inside it.
    stateBaseFound = new QState(stateBaseRegion);
    stateConnectingBase = new StateConnectingBase(parts.toolbar, stateBaseFound);
    stateBaseConnected = new QState(stateBaseFound);
    stateStandby = new StateStandby(parts.toolbar, stateBaseConnected);
    stateIdle = new QState(stateBaseConnected);
    stateCheckingBase =
        new StateCheckingBase(parts.controller, parts.toolbar, parts.settingsDialog, parts.settings,
                              parts.loanedRemotes, parts.startWindow, stateBaseConnected);
    stateListenBase =
        new StateListenBase(parts.controller, parts.toolbar, parts.settingsDialog, parts.settings,
                            parts.loanedRemotes, parts.startWindow, stateBaseConnected);
    // Groups the occupied, free and question-ended states, so the start action, the enabled
    // buttons and the way back to idle are declared once for all three.
    stateSomeFreq = higher ? higher->createSomeFreq(stateBaseConnected) : nullptr;
    if (!stateSomeFreq)
        stateSomeFreq = new QState(stateBaseConnected);
    stateFrequenciesOccupied = new QState(stateSomeFreq);
    stateFrequenciesFree = new QState(stateSomeFreq);
    stateQuestionEnded = new QState(stateSomeFreq);
    stateRollCall = higher ? higher->createRollCall(stateBaseConnected) : nullptr;
    rollCallAvailable = stateRollCall != nullptr;
    if (!stateRollCall)
        stateRollCall = new QState(stateBaseConnected);
    stateFrequencyAlert = new StateFrequencyAlert(parts.controller, parts.settings, parts.freqAlert,
                                                  parts.toolbar, stateBaseConnected);
    statePollingVotes = new StatePollingVotes(
        parts.controller, parts.lcd, parts.toolbar, parts.screenshot, chartState, parts.timer, parts.actions,
        parts.settingsAPI, parts.sppProgress, parts.freqAlert, parts.questionViewer, stateBaseConnected);
    statePollingVotes->setBeaconStarter(parts.beaconStarter);
    statePollingStopped = new StatePollingStopped(parts.controller, parts.lcd, parts.toolbar, parts.settings,
                                                  parts.screenshot, chartState, parts.process, parts.timer,
                                                  parts.questionViewer, stateBaseConnected);

    stateWindowsRegion = new QState(stateRoot);
    stateLanguageShown = new QState(stateWindowsRegion);
    stateMainWinShown = higher ? higher->createMainWinShown(stateWindowsRegion) : nullptr;
    if (!stateMainWinShown)
        stateMainWinShown = new QState(stateWindowsRegion);
    stateRegistrationShown = new QState(stateWindowsRegion);
    stateUpdater = higher ? higher->createUpdater(stateWindowsRegion) : nullptr;
    if (!stateUpdater)
        stateUpdater = new QState(stateWindowsRegion);
    stateToolBarShown =
        new StateToolBarShown(parts.settings, parts.controller, parts.stack, parts.process, parts.exporter,
                              parts.screenshot, chartState, parts.loanedRemotes, parts.startWindow,
                              parts.toolbar, parts.settingsDialog, stateWindowsRegion);
    stateToolBarShown->setBeaconStarter(parts.beaconStarter);
    stateMultipleClickersWarningShown =
        new StateMultipleClickersWarningShown(parts.warning, stateWindowsRegion);
    stateGradebookWinShown = higher ? higher->createGradebookWinShown(stateWindowsRegion) : nullptr;
    if (!stateGradebookWinShown)
        stateGradebookWinShown = new QState(stateWindowsRegion);

    stateToolbarSizeRegion = new QState(stateRoot);
    stateToolbarNormal = new QState(stateToolbarSizeRegion);
    stateToolbarMinimized = new QState(stateToolbarSizeRegion);

    // Every road out of a polled question ends it the one same way.
    if (parts.controller && parts.stack && parts.process && parts.timer) {
        // Needs all four parts; if one is null, end stays empty and stateFinal below is given
        // null. The states receive a bare pointer while this object keeps ownership. Members are
        // destroyed in reverse order, so end is gone before the machine deletes its states.
        end = std::make_unique<QuestionEnd>(parts.controller, parts.stack, parts.process, parts.timer,
                                            parts.toolbar);
        statePollingVotes->setQuestionEnd(end.get());
        statePollingStopped->setQuestionEnd(end.get());
        stateToolBarShown->setQuestionEnd(end.get());
    }

    // A state that groups others must name the child to enter, or Qt stops the machine with an
    // error. Together these lines give the starting configuration: adding seconds, chart hidden,
    // searching for a base, language window, normal toolbar. The regions also return to these
    // states whenever the root is left and entered again without a more specific target.
    stateEKeyRegion->setInitialState(stateEKeyAddSecondsToTimer);
    stateChartRegion->setInitialState(stateChartHidden);
    stateSomeFreq->setInitialState(stateQuestionEnded);
    stateBaseConnected->setInitialState(stateStandby);
    stateBaseFound->setInitialState(stateConnectingBase);
    stateBaseRegion->setInitialState(stateSearchingBase);
    stateWindowsRegion->setInitialState(stateLanguageShown);
    stateToolbarSizeRegion->setInitialState(stateToolbarNormal);

    stateFinal = new StateFinal(parts.controller, parts.toolbar, parts.rollCallWindow);
    stateFinal->setQuestionEnd(end.get());

    // addState() takes ownership of both top-level states, which were created without a parent.
    // Entering the final one at this level is what makes the machine emit finished().
    machine.addState(stateRoot);
    machine.addState(stateFinal);
    machine.setInitialState(stateRoot);
    connect(&machine, &QStateMachine::started, this, &StateMachine::machinestarted, Qt::QueuedConnection);
}

// Declares values that Qt writes by property name each time a state is entered. The restore policy
// is left at Qt's default, which does not undo a value on exit: it stays until another state
// assigns the same property. That is why opposites are spelled out in pairs, such as
// stateListenBase disabling actions 0, 4, 11 and 17 and stateSomeFreq enabling them. A new state
// that changes a value needs a counterpart that sets it back.
void StateMachine::assignProperties()
{
    QObject *toolbar = parts.toolbar->toolbarObject();
    QObject *voteControl = parts.toolbar->voteControlObject();
    QObject *settingsWidget = parts.settingsWidget;
    QObject *mainWindow = parts.mainWindow;
    QObject *controller = parts.controller;
    QObject *warning = parts.warning;
    QObject *updater = parts.updaterGUI;
    ActionList *list = parts.actions;

    // A missing object has nothing to assign to.
    auto assign = [](QState *state, QObject *object, const char *name, const QVariant &value) {
        if (state && object)
            state->assignProperty(object, name, value);
    };
    auto enable = [&](QState *state, std::initializer_list<int> ids, bool enabled) {
        for (int id : ids)
            assign(state, action(id), "enabled", enabled);
    };

    enable(stateChartHidden, {10}, false);
    // The two "Added" flags switch the detached transitions built in buildTransitions(), each
    // region arming the signal of the other. Example: the chart is opened during a vote, when the
    // chart-shown transition is off, so the E key keeps adding seconds. Opening it has armed the
    // polling-stopped transition, so entering statePollingStopped then moves the key to
    // stateEKeySelectAnswer.
    assign(stateChartHidden, stateEKeyAddSecondsToTimer, "transitionOnPollingVotesStoppedAdded", false);
    assign(stateChartHidden, action(2), "text", list->showChartText);
    assign(stateChartHidden, voteControl, "toolTipShowHideCharts", list->showChartToolTip);

    enable(stateChartShown, {10}, true);
    assign(stateChartShown, stateEKeyAddSecondsToTimer, "transitionOnPollingVotesStoppedAdded", true);
    assign(stateChartShown, action(2), "text", list->hideChartText);
    assign(stateChartShown, voteControl, "toolTipShowHideCharts", list->hideChartToolTip);

    // Set on the whole region as the starting value: before any vote, showing the chart is enough
    // to switch the E key.
    assign(stateBaseRegion, stateEKeyAddSecondsToTimer, "transitionOnChartShownAdded", true);

    enable(stateSearchingBase, {0}, false);
    // The settings widget and the main window count scanStatus differently, so the numbers must
    // not be copied from one to the other: stateIdle, for example, is 1 for the first and 3 for
    // the second.
    assign(stateSearchingBase, settingsWidget, "scanStatus", 0u);
    assign(stateSearchingBase, mainWindow, "scanStatus", 0u);

    assign(stateConnectingBase, mainWindow, "scanStatus", 1u);

    assign(stateStandby, controller, "polling", false);

    assign(stateIdle, settingsWidget, "scanStatus", 1u);
    assign(stateIdle, mainWindow, "scanStatus", 3u);
    assign(stateIdle, toolbar, "polling", false);
    assign(stateIdle, controller, "polling", false);

    assign(stateListenBase, settingsWidget, "scanStatus", 2u);
    assign(stateListenBase, mainWindow, "scanStatus", 2u);
    enable(stateListenBase, {11, 0, 17, 4}, false);
    assign(stateListenBase, controller, "polling", false);

    // Gives back what listening and polling took away. stateQuestionEnded lies inside this state,
    // so the end of a question restores the buttons, the start text and the polling flag in one
    // go.
    enable(stateSomeFreq, {0, 17, 11, 4}, true);
    assign(stateSomeFreq, mainWindow, "settingsEnabled", true);
    assign(stateSomeFreq, controller, "polling", false);
    assign(stateSomeFreq, action(0), "text", list->startText);
    assign(stateSomeFreq, voteControl, "toolTipVoteTrigger", list->startToolTip);

    assign(stateFrequenciesOccupied, settingsWidget, "scanStatus", 4u);
    assign(stateFrequenciesOccupied, mainWindow, "scanStatus", 5u);
    assign(stateFrequenciesFree, settingsWidget, "scanStatus", 3u);
    assign(stateFrequenciesFree, mainWindow, "scanStatus", 4u);
    assign(stateQuestionEnded, settingsWidget, "scanStatus", 5u);
    assign(stateQuestionEnded, mainWindow, "scanStatus", 6u);

    enable(stateRollCall, {2}, false);

    // Action 0 is left enabled on purpose: during a vote the same button carries the stop text.
    enable(statePollingVotes, {11, 4}, false);
    assign(statePollingVotes, mainWindow, "settingsEnabled", false);
    assign(statePollingVotes, controller, "polling", true);
    assign(statePollingVotes, stateEKeyAddSecondsToTimer, "transitionOnChartShownAdded", false);
    assign(statePollingVotes, action(0), "text", list->stopText);
    assign(statePollingVotes, voteControl, "toolTipVoteTrigger", list->stopToolTip);
    assign(statePollingVotes, warning, "startPolling", true);

    // The controller still counts as polling here, because the vote is over only when
    // voteStoppedSignal() arrives. With action 0 disabled, no new question can be started in
    // between.
    enable(statePollingStopped, {0, 11, 4, 17}, false);
    assign(statePollingStopped, mainWindow, "settingsEnabled", false);
    assign(statePollingStopped, controller, "polling", true);
    assign(statePollingStopped, stateEKeyAddSecondsToTimer, "transitionOnChartShownAdded", true);

    assign(stateLanguageShown, parts.selectLanguage, "visible", true);

    assign(stateMainWinShown, toolbar, "displayWin", false);
    assign(stateMainWinShown, mainWindow, "visible", true);
    assign(stateMainWinShown, settingsWidget, "mode", 0u);
    // States can be property targets too. This is how the windows region tells the base region
    // which mode applies: 0 for the main window, 1 for the toolbar.
    assign(stateMainWinShown, stateListenBase, "mode", 0u);
    assign(stateMainWinShown, stateStandby, "mode", 0u);
    assign(stateMainWinShown, updater, "visible", false);
    assign(stateMainWinShown, controller, "session", false);
    // Records for the warning which window was up last: 1 the main window, 0 the toolbar, 2 the
    // gradebook.
    assign(stateMainWinShown, warning, "showInitiator", 1u);

    assign(stateRegistrationShown, parts.instructorRegistration, "visible", true);

    assign(stateUpdater, updater, "visible", true);

    assign(stateToolBarShown, settingsWidget, "mode", 1u);
    assign(stateToolBarShown, stateListenBase, "mode", 1u);
    assign(stateToolBarShown, stateStandby, "mode", 1u);
    assign(stateToolBarShown, updater, "visible", false);
    assign(stateToolBarShown, controller, "session", true);
    enable(stateToolBarShown, {2}, true);
    assign(stateToolBarShown, warning, "showInitiator", 0u);
    assign(stateToolBarShown, warning, "startPolling", false);

    assign(stateMultipleClickersWarningShown, toolbar, "displayWin", false);
    assign(stateMultipleClickersWarningShown, mainWindow, "visible", false);
    assign(stateMultipleClickersWarningShown, updater, "visible", false);

    assign(stateGradebookWinShown, parts.gradebookWindow, "visible", true);
    assign(stateGradebookWinShown, updater, "visible", false);
    assign(stateGradebookWinShown, warning, "showInitiator", 2u);

    assign(stateToolbarNormal, toolbar, "minimized", false);
    assign(stateToolbarMinimized, toolbar, "minimized", true);
}

// The signals are given as strings and looked up on the sender at run time. A misspelt name
// compiles, and Qt then only prints a warning and adds no transition.
void StateMachine::buildTransitions()
{
    Controller *controller = parts.controller;
    VoteEventsQtSignals *voteEvents = parts.voteEvents;

    // Qt refuses a transition without a sender; a missing window's
    // transitions are simply not there.
    auto add = [](QState *from, const QObject *sender, const char *signal, QAbstractState *to) {
        if (from && sender)
            from->addTransition(sender, signal, to);
    };
    auto onAction = [&](QState *from, QAction *trigger, QAbstractState *to) {
        add(from, trigger, SIGNAL(triggered(bool)), to);
    };

    // The standby state is its own sender and picks its exit. autoTransition() goes straight to
    // stateFrequenciesFree, past the check and the listening; normalTransition() waits in
    // stateIdle for a start action.
    add(stateStandby, stateStandby, SIGNAL(autoTransition()), stateFrequenciesFree);
    add(stateStandby, stateStandby, SIGNAL(normalTransition()), stateIdle);
    onAction(stateIdle, startWindowAction(0), stateCheckingBase);
    onAction(stateFrequenciesOccupied, startWindowAction(0), stateCheckingBase);
    onAction(stateIdle, action(1), stateCheckingBase);
    add(stateCheckingBase, controller, SIGNAL(checkBaseFirmwareAndNetworkPassed()), stateListenBase);
    add(stateCheckingBase, controller, SIGNAL(oneBaseFirmwareNotSupported()), stateIdle);
    add(stateCheckingBase, controller, SIGNAL(zuServerConnectionErrorSessionCancelled()), stateIdle);
    onAction(stateToolBarShown, action(17), stateMultipleClickersWarningShown);
    // Crosses regions: the whole machine is left and entered again.
    add(stateToolBarShown, controller, SIGNAL(createCourseSessionFailed()), stateIdle);
    add(stateMultipleClickersWarningShown, parts.warning, SIGNAL(on_mainWinShown()), stateMainWinShown);
    // The same action 17 also moves the toolbar state to the warning. Both transitions lie in
    // different regions, so one click fires both: the windows region changes while the base region
    // goes idle.
    onAction(stateSomeFreq, action(17), stateIdle);
    add(stateLanguageShown, parts.selectLanguage, SIGNAL(closed()), stateMainWinShown);
    onAction(stateMainWinShown, startWindowAction(1), stateUpdater);
    add(stateMainWinShown, parts.mainWindow, SIGNAL(showInstructorRegistration()), stateRegistrationShown);
    onAction(stateMainWinShown, startWindowAction(2), stateMultipleClickersWarningShown);
    add(stateRegistrationShown, parts.instructorRegistration, SIGNAL(uiClosed()), stateMainWinShown);
    // Without a gradebook window the warning's hand-over would lead nowhere
    // it could come back from.
    if (parts.gradebookWindow) {
        add(stateMultipleClickersWarningShown, parts.warning, SIGNAL(on_openGradebook()),
            stateGradebookWinShown);
        add(stateGradebookWinShown, parts.gradebookWindow, SIGNAL(hidden()),
            stateMultipleClickersWarningShown);
    } else {
        add(stateMultipleClickersWarningShown, parts.warning, SIGNAL(on_openGradebook()), stateMainWinShown);
    }
    onAction(stateUpdater, parts.updaterActions.value(1), stateMainWinShown);
    onAction(stateUpdater, parts.updaterActions.value(0), stateMainWinShown);
    add(stateMultipleClickersWarningShown, parts.warning, SIGNAL(on_closeGradebook()), stateMainWinShown);
    add(stateSearchingBase, controller, SIGNAL(oneBaseFound()), stateBaseFound);
    add(stateConnectingBase, controller, SIGNAL(oneBaseConnected()), stateBaseConnected);
    onAction(stateSomeFreq, action(0), stateFrequencyAlert);
    // A plain stand-in would wait for a roll call that never starts.
    if (rollCallAvailable)
        onAction(stateSomeFreq, action(21), stateRollCall);
    // voteStoppedSignal() serves the roll call and the stopped question alike; it acts on
    // whichever of the two states is active.
    add(stateRollCall, voteEvents, SIGNAL(voteStoppedSignal()), stateQuestionEnded);
    onAction(stateSomeFreq, action(18), stateListenBase);
    add(stateFrequencyAlert, stateFrequencyAlert, SIGNAL(transition()), statePollingVotes);
    add(stateListenBase, controller, SIGNAL(oneBaseFrequenciesFree()), stateFrequenciesFree);
    // Links two regions: free frequencies bring up the toolbar without asking. With occupied ones
    // the main window decides: riskAccepted() opens the toolbar while the base region stays where
    // it is, and riskRefused() sends the base region back to idle.
    add(stateMainWinShown, stateFrequenciesFree, SIGNAL(entered()), stateToolBarShown);
    add(stateMainWinShown, parts.mainWindow, SIGNAL(riskAccepted()), stateToolBarShown);
    add(stateFrequenciesOccupied, parts.mainWindow, SIGNAL(riskRefused()), stateIdle);
    add(stateListenBase, controller, SIGNAL(oneBaseFrequenciesOccupied()), stateFrequenciesOccupied);
    add(statePollingVotes, statePollingVotes, SIGNAL(on_receivedStopPolling()), statePollingStopped);
    add(statePollingStopped, voteEvents, SIGNAL(voteStoppedSignal()), stateQuestionEnded);
    // Placed on the outer state, so losing the base ends whatever is going on inside it, a running
    // vote included, and the search begins again.
    add(stateBaseFound, controller, SIGNAL(oneBaseDisconnected()), stateSearchingBase);
    // One action toggles both ways, since only the transition of the active state can fire. Action
    // 12 does the same for the toolbar size.
    onAction(stateChartHidden, action(2), stateChartShown);
    onAction(stateChartShown, action(2), stateChartHidden);
    add(stateChartShown, stateToolBarShown, SIGNAL(closeChartRequest()), stateChartHidden);
    onAction(stateToolbarNormal, action(12), stateToolbarMinimized);
    onAction(stateToolbarMinimized, action(12), stateToolbarNormal);
    // A new vote or a hidden chart gives the E key back to the timer.
    add(stateEKeySelectAnswer, statePollingVotes, SIGNAL(entered()), stateEKeyAddSecondsToTimer);
    add(stateEKeySelectAnswer, stateChartHidden, SIGNAL(entered()), stateEKeyAddSecondsToTimer);

    // Created with a target but no source state, so neither can fire until the E-key state
    // attaches it. They must be handed over before the machine runs, because the first states
    // entered already write the properties that switch them.
    onPollingStoppedTransition = new QSignalTransition(statePollingStopped, SIGNAL(entered()));
    onPollingStoppedTransition->setTargetState(stateEKeySelectAnswer);
    onChartShownTransition = new QSignalTransition(stateChartShown, SIGNAL(entered()));
    onChartShownTransition->setTargetState(stateEKeySelectAnswer);
    stateEKeyAddSecondsToTimer->setTransitions(onPollingStoppedTransition, onChartShownTransition);

    // On the root, so it works from any configuration. The target lies outside the root, which
    // means all regions are left together.
    onAction(stateRoot, action(13), stateFinal);

    // Windows and timer steps act only while the machine runs.
    addActionSlot(11, parts.settingsWidget, SLOT(displaySettingsWindow()));
    addActionSlot(4, parts.loanClicker, SLOT(displayLoanClicker()));
    addActionSlot(31, parts.reports, SLOT(displayReportsWindow()));
    addActionSlot(32, parts.exportSessionData, SLOT(displayExportSessionDataWindow()));
    addActionSlot(33, parts.uploadSessionData, SLOT(displayUploadSessionDataWindow()));
    addActionSlot(25, parts.synchronize, SLOT(displaySynchronizeWindow()));
    addActionSlot(26, parts.syncLMS, SLOT(displaySyncRosterWindow()));
    addActionSlot(29, parts.syncLMS, SLOT(displaySyncScoresWindow()));
    // The roster import is a slot of the gradebook window, so without that window action 27 gets
    // no transition here.
    addActionSlot(27, parts.gradebookWindow, SLOT(handleRosterImport_Action()));
    addActionSlot(28, parts.unregisteredRemotes, SLOT(displayStudentsWindow()));
    addActionSlot(6, parts.sendKeys, SLOT(sendPageUp()));
    addActionSlot(5, parts.sendKeys, SLOT(sendPageDown()));
    addActionSlot(7, parts.timer, SLOT(add()));
    addActionSlot(8, parts.timer, SLOT(sub()));
}

// Having no target, the transition leaves and enters no state; it just emits triggered(), which
// calls the slot. The root is active as long as the machine has not finished, so the slot is
// reachable in every state, limited only by the enabled flags set in assignProperties(). The root
// owns the transition.
void StateMachine::addActionSlot(int id, QObject *receiver, const char *slot)
{
    QAction *trigger = action(id);
    if (!trigger || !receiver)
        return;
    auto *transition = new QSignalTransition(trigger, SIGNAL(triggered(bool)));
    stateRoot->addTransition(transition);
    connect(transition, SIGNAL(triggered()), receiver, slot);
    // Entries follow the order of the calls, and a missing action or receiver leaves no gap, so a
    // position in this list does not identify an action.
    actionTransitions.append(transition);
}

void StateMachine::buildConnections()
{
    // The final state quits: worker loops waiting on the shutdown condition
    // end at once.
    connect(&machine, &QStateMachine::finished, qApp, [] {
        stopApplicationRunning();
        QCoreApplication::quit();
    });
    // Connected directly rather than through the root, so this action works whether or not the
    // machine is running.
    if (parts.mainWindow && action(20))
        connect(action(20), SIGNAL(triggered()), parts.mainWindow, SLOT(aboutApplication()));
    // Refusing to poll on busy frequencies opens the settings as the machine
    // goes idle.
    if (parts.mainWindow && parts.settingsWidget)
        connect(parts.mainWindow, SIGNAL(riskRefused()), parts.settingsWidget, SLOT(displaySettingsWindow()));
}

void StateMachine::machinestarted()
{
    BXDEBUG << "Machine started!";
}

void StateMachine::clearChartSlot()
{
    if (auto *charts = dynamic_cast<IChartWindows *>(stateChartShown)) {
        charts->clearCharts();
        charts->createChartContainer();
    }
}
