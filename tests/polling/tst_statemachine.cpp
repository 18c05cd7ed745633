// The application's state machine with its plain stand-ins for the states of
// later subsystems: regions, properties and transitions of a class meeting,
// the edge roads (busy frequencies, base lost, failed class session, quit)
// and the actions it routes to windows.

#include "polling/machinerig.h"
#include "polling/recordingbeacons.h"
#include "polling/wiring/signalstriggeractions.h"

#include <QFinalState>
#include <QtTest>

// Drives the application's state machine from outside and checks where it lands. A test builds its
// own MachineRig, usually starts it, then fires actions, window signals or base signals and waits
// until the expected state is entered. After that it compares what the machine did to its
// surroundings: action texts and enabling, status numbers on the windows, the log, stored
// questions and export calls. Order matters: replacement parts go into the rig before start(), and
// signal spies exist before the trigger whose effect they watch. The class here stands in for the
// key sender and only notes which page keys were asked for.
class RecordingPageKeys : public ISendKeys
{
    Q_OBJECT
public:
    // Kept in call order, so a comparison with a list checks both which keys came and their
    // sequence.
    QStringList keys;

public slots:
    void sendPageUp() override { keys << QStringLiteral("PgUp"); }
    void sendPageDown() override { keys << QStringLiteral("PgDown"); }
};

// No rig is shared between the slots, so no state carries over from one test to the next. A failed
// QVERIFY or QCOMPARE returns from its slot at once, which skips the remaining steps and destroys
// the local rig.
class TestStateMachine : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the first test, so the filter holds for the whole run. Only the
    // debug level of that category is switched off.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false")); }

    void startsInTheInitialStateOfEveryRegion()
    {
        MachineRig rig;
        QVERIFY(rig.start());
        StateMachine *m = rig.machine.get();
        // One state from each of the parallel regions: E key, chart, base, window and toolbar. The
        // loop prints the class name of the state that is not active, since a bare failure would
        // not tell which region is wrong.
        const QList<QAbstractState *> initial = {m->stateEKeyAddSecondsToTimer, m->stateChartHidden,
                                                 m->stateSearchingBase, m->stateMainWinShown,
                                                 m->stateToolbarNormal};
        for (QAbstractState *state : initial)
            QVERIFY2(rig.in(state), qPrintable(state->metaObject()->className()));
        QVERIFY(!rig.actions.actions[0]->isEnabled());
        QVERIFY(!rig.actions.actions[10]->isEnabled());
        QCOMPARE(rig.startWindow.scanStatus, 0u);
        QCOMPARE(rig.settingsDialog.scanStatus, 0u);
        QCOMPARE(rig.settingsDialog.mode, 0u);
        QVERIFY(rig.startWindow.isVisible());
        QVERIFY(!rig.toolbar->getDisplayWin());
        QCOMPARE(rig.controller->property("session").toBool(), false);
        QCOMPARE(rig.actions.actions[2]->text(), rig.actions.showChartText);
        // The E key state starts out waiting for a chart to be shown. chartAndToolbarSize() checks
        // the other transition once a chart is up.
        QVERIFY(m->stateEKeyAddSecondsToTimer->isOnChartShownTransition());
        QVERIFY(!m->stateEKeyAddSecondsToTimer->isOnPollingVotesStoppedTransition());
    }

    void classMeetingRoad()
    {
        MachineRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        // The two windows number their status separately: with the base connected the start window
        // holds 3 while the settings dialog holds 1.
        QCOMPARE(rig.startWindow.scanStatus, 3u);
        QCOMPARE(rig.settingsDialog.scanStatus, 1u);
        QVERIFY(rig.in(rig.machine->stateIdle));

        QVERIFY(rig.openClass());
        // Opening the class runs the frequency check on the way, so the machine is already in the
        // ready state here and action 0 can start a question.
        QVERIFY(rig.in(rig.machine->stateFrequenciesFree));
        QCOMPARE(rig.startWindow.scanStatus, 4u);
        QCOMPARE(rig.settingsDialog.scanStatus, 3u);
        QCOMPARE(rig.settingsDialog.mode, 1u);
        QCOMPARE(rig.machine->stateStandby->getMode(), 1u);
        QCOMPARE(rig.machine->stateListenBase->getMode(), 1u);
        QVERIFY(rig.actions.actions[0]->isEnabled());
        QCOMPARE(rig.actions.actions[0]->text(), rig.actions.startText);
        QCOMPARE(rig.toolbar->voteControl()->getToolTipVoteTrigger(), rig.actions.startToolTip);
        QVERIFY(rig.startWindow.settingsEnabled);
        QVERIFY(rig.controller->getSession());
        QVERIFY(rig.log.contains(QStringLiteral("openSession 0")));

        QVERIFY(rig.startQuestion());
        QCOMPARE(rig.actions.actions[0]->text(), rig.actions.stopText);
        // While votes are polled, the settings are out of reach both through action 11 and from
        // the start window.
        QVERIFY(!rig.actions.actions[11]->isEnabled());
        QVERIFY(!rig.actions.actions[4]->isEnabled());
        QVERIFY(!rig.startWindow.settingsEnabled);
        QVERIFY(rig.controller->getPolling());
        QVERIFY(rig.warning->startPolling());

        QVERIFY(rig.stopQuestion());
        QCOMPARE(rig.startWindow.scanStatus, 6u);
        QCOMPARE(rig.settingsDialog.scanStatus, 5u);
        QCOMPARE(rig.process.questionOrder.size(), 1);
        QVERIFY(rig.actions.actions[0]->isEnabled());
        QCOMPARE(rig.actions.actions[0]->text(), rig.actions.startText);
        // The E key adds seconds until a chart is shown outside polling.
        QVERIFY(rig.in(rig.machine->stateEKeyAddSecondsToTimer));
        rig.actions.actions[2]->trigger();
        QTRY_VERIFY(rig.in(rig.machine->stateEKeySelectAnswer));

        // Starting a question puts the E key back to adding seconds although the chart stays up,
        // so the two regions differ until polling stops.
        QVERIFY(rig.startQuestion());
        QVERIFY(rig.in(rig.machine->stateEKeyAddSecondsToTimer));
        QVERIFY(rig.in(rig.machine->stateChartShown));
        QVERIFY(rig.stopQuestion());
        QCOMPARE(rig.process.questionOrder.size(), 2);
        // Stopped with the chart up: the E key picks answers again.
        QVERIFY(rig.in(rig.machine->stateEKeySelectAnswer));

        // Close toolbar leaves both regions at once, through the warning.
        QSignalSpy mainWindow(rig.machine->stateMainWinShown, &QState::entered);
        // The warning state is passed through on the way to the main window and may be left before
        // any check could find it active. The spy keeps the count, so one entry can still be
        // proved afterwards.
        QSignalSpy warning(rig.machine->stateMultipleClickersWarningShown, &QState::entered);
        rig.actions.actions[17]->trigger();
        QVERIFY(waitFor(mainWindow));
        QCOMPARE(warning.count(), 1);
        QVERIFY(rig.in(rig.machine->stateIdle));
        QVERIFY(rig.startWindow.isVisible());
        QVERIFY(!rig.controller->getSession());
        QCOMPARE(rig.settingsDialog.mode, 0u);
        QVERIFY(rig.log.contains(QStringLiteral("closeSession 0")));
        // Three calls: one for each of the two stopped questions and one as the toolbar closes.
        // The last one carries both stored questions.
        QCOMPARE(rig.exporter.calls.size(), 3);
        QVERIFY(rig.exporter.calls.last().toolbarExit);
        QCOMPARE(rig.exporter.calls.last().storedQuestions, 2);
    }

    // Action 0 has a transition only out of the ready state.
    // Opening the toolbar for a class meeting and starting a question each
    // start one beacon, after the class-section number is counted.
    void beaconsOfTheMeetingAndItsQuestion()
    {
        MachineRig rig;
        RecordingBeacons beacons(rig.controller.get());
        // Set before start(), so the recorder is in place before the base connects and the meeting
        // opens.
        rig.parts.beaconStarter = &beacons;
        // Two session files exist beforehand, so the new meeting counts as the third, which gives
        // the "@3" expected below. WriteOnly creates the file but not its folder, so the check
        // also fails if SessionData is absent. Each QFile closes at the end of its turn.
        for (const char *file : {"L2401011000.xml", "L2401081000.xml"}) {
            QFile meeting(rig.coursePath + QStringLiteral("/SessionData/") + file);
            QVERIFY(meeting.open(QIODevice::WriteOnly));
        }
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        // Connecting the base alone must not start a beacon.
        QVERIFY(beacons.calls.isEmpty());
        QVERIFY(rig.openClass());
        QCOMPARE(beacons.calls, QStringList{"meeting @3"});

        // The type is set before the question starts, because the expected beacon text contains
        // it: "question", the id, 103, then "@3".
        rig.parameters->setQuestionType(103);
        QVERIFY(rig.startQuestion());
        // The id is read only after the start and then placed in the expected text, so the test
        // does not depend on a fixed number.
        const int id = rig.parameters->voteSessionId;
        QVERIFY(id >= 0);
        QCOMPARE(beacons.calls, (QStringList{"meeting @3", QStringLiteral("question %1 103 @3").arg(id)}));
    }

    void startStopOutsideTheReadyStateStartsNothing()
    {
        MachineRig rig;
        QVERIFY(rig.start());
        // Created before the first trigger, so the zero count at the end covers both attempts as
        // well as the opening of the class.
        QSignalSpy alert(rig.machine->stateFrequencyAlert, &QState::entered);
        rig.actions.actions[0]->trigger(); // searching: disabled, and no transition
        QVERIFY(rig.connectBase());
        // A disabled QAction emits nothing when triggered. Enabling it by hand lets the signal
        // through, so this attempt proves that the idle state has no transition for it.
        rig.actions.actions[0]->setEnabled(true);
        rig.actions.actions[0]->trigger(); // idle
        QVERIFY(rig.openClass());          // the road goes on normally afterwards
        QCOMPARE(alert.count(), 0);
        QVERIFY(rig.in(rig.machine->stateFrequenciesFree));
    }

    void busyFrequencies_data()
    {
        // The column name must match the QFETCH variable in busyFrequencies(), which runs once per
        // row.
        QTest::addColumn<bool>("accepted");
        QTest::newRow("risk accepted") << true;
        QTest::newRow("risk refused") << false;
    }

    void busyFrequencies()
    {
        QFETCH(bool, accepted);
        MachineRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        QSignalSpy listening(rig.machine->stateListenBase, &QState::entered);
        QSignalSpy occupied(rig.machine->stateFrequenciesOccupied, &QState::entered);
        // The session is started by hand instead of through openClass(), so the test can halt in
        // the listening state and give the "occupied" answer itself.
        rig.startWindow.startSession.trigger();
        QVERIFY(waitFor(listening));
        QCOMPARE(rig.startWindow.scanStatus, 2u);
        QVERIFY(!rig.actions.actions[0]->isEnabled());
        // Sent only after the listening state was entered, since a transition reacts only while
        // its source state is active.
        emit rig.source.bridge->frequenciesAreOccupiedSignal();
        QVERIFY(waitFor(occupied));
        QCOMPARE(rig.startWindow.scanStatus, 5u);
        QCOMPARE(rig.settingsDialog.scanStatus, 4u);
        // Busy frequencies alone do not bring up the toolbar; the main window stays until the risk
        // is accepted or refused.
        QVERIFY(rig.in(rig.machine->stateMainWinShown));

        if (accepted) {
            QSignalSpy shown(rig.machine->stateToolBarShown, &QState::entered);
            emit rig.startWindow.riskAccepted();
            QVERIFY(waitFor(shown));
            QVERIFY(rig.in(rig.machine->stateFrequenciesOccupied));
            // Once the risk is accepted, a question can start from the occupied state too, with no
            // free frequencies needed.
            QVERIFY(rig.startQuestion());
            QCOMPARE(rig.settingsDialog.shown, 0);
        } else {
            // The idle state was already entered when the base connected. A new spy counts only
            // the return caused by the refusal, which also shows the settings dialog once.
            QSignalSpy idle(rig.machine->stateIdle, &QState::entered);
            emit rig.startWindow.riskRefused();
            QVERIFY(waitFor(idle));
            QVERIFY(rig.in(rig.machine->stateMainWinShown));
            QCOMPARE(rig.settingsDialog.shown, 1);
            // Start Session from the refused state checks again.
            QSignalSpy checking(rig.machine->stateCheckingBase, &QState::entered);
            rig.startWindow.startSession.trigger();
            QVERIFY(waitFor(checking));
        }
    }

    void baseLostDuringPollingAndBack()
    {
        MachineRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        QVERIFY(rig.openClass());
        QVERIFY(rig.startQuestion());
        // A baseline for later: if the count is unchanged after the reconnection, no second
        // frequency check took place.
        const int sounded = rig.log.count(QStringLiteral("soundFrequencies 0"));

        QSignalSpy searching(rig.machine->stateSearchingBase, &QState::entered);
        emit rig.source.bridge->baseDisconnectedSignal();
        QVERIFY(waitFor(searching));
        // Losing the base moves the base region only; the toolbar stays up.
        QVERIFY(rig.in(rig.machine->stateToolBarShown));
        QCOMPARE(rig.process.questionOrder.size(), 1); // the question is kept
        QVERIFY(!rig.actions.actions[0]->isEnabled());

        // With the class session open the machine goes straight back to the
        // ready state, without a new frequency check.
        QSignalSpy free(rig.machine->stateFrequenciesFree, &QState::entered);
        emit rig.source.bridge->baseOpeningSignal();
        emit rig.source.bridge->baseIsOpenSignal();
        QVERIFY(waitFor(free));
        QCOMPARE(rig.log.count(QStringLiteral("soundFrequencies 0")), sounded);
        QVERIFY(rig.in(rig.machine->stateToolBarShown));
        QVERIFY(rig.startQuestion());
        QVERIFY(rig.stopQuestion());
        // The question kept when the base was lost plus the one just stopped make two.
        QCOMPARE(rig.process.questionOrder.size(), 2);
    }

    // Crosses regions: every region but the base region starts over.
    void failedClassSession()
    {
        MachineRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        QVERIFY(rig.openClass());
        // The toolbar is minimized first, so that finding it normal afterwards proves a reset and
        // not merely an untouched initial state.
        rig.actions.actions[12]->trigger();
        QTRY_VERIFY(rig.in(rig.machine->stateToolbarMinimized));

        QSignalSpy mainWindow(rig.machine->stateMainWinShown, &QState::entered);
        QSignalSpy toolbarLeft(rig.machine->stateToolBarShown, &QState::exited);
        emit rig.controller->createCourseSessionFailed();
        QVERIFY(waitFor(mainWindow));
        QCOMPARE(toolbarLeft.count(), 1);
        // Idle rather than searching: the base is still connected, so its region does not fall
        // back to its initial state.
        QVERIFY(rig.in(rig.machine->stateIdle));
        QVERIFY(rig.in(rig.machine->stateToolbarNormal));
        QVERIFY(rig.in(rig.machine->stateChartHidden));
        QVERIFY(rig.in(rig.machine->stateEKeyAddSecondsToTimer));
        QVERIFY(!rig.toolbar->getDisplayWin());
        QVERIFY(rig.startWindow.isVisible());
    }

    void quitWhilePolling()
    {
        MachineRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        QVERIFY(rig.openClass());
        QVERIFY(rig.startQuestion());
        // QStateMachine emits finished() when it reaches a top-level final state, and stopped()
        // when stop() is called. Waiting for finished() therefore proves that the quit action took
        // the machine through its own final state.
        QSignalSpy finished(&rig.machine->machine, &QStateMachine::finished);
        QSignalSpy toolbarLeft(rig.machine->stateToolBarShown, &QState::exited);
        rig.actions.actions[13]->trigger();
        QVERIFY(waitFor(finished));
        QCOMPARE(toolbarLeft.count(), 1);
        // Stored, and written once more as the toolbar went.
        QCOMPARE(rig.exporter.calls.size(), 2);
        // No stopQuestion() was called, so the one stored question is the one that quitting cut
        // short.
        QCOMPARE(rig.exporter.calls.at(0).storedQuestions, 1);
        QVERIFY(!rig.exporter.calls.at(0).toolbarExit);
        QVERIFY(rig.exporter.calls.at(1).toolbarExit);
        QCOMPARE(rig.exporter.calls.at(1).storedQuestions, 1);
        QVERIFY(rig.log.contains(QStringLiteral("stopRFActivity 0")));
        QVERIFY(!rig.machine->machine.isRunning());
    }

    // The window and timer actions reach their slots only while the
    // machine runs.
    void actionsRoutedToWindows()
    {
        MachineRig rig;
        RecordingPageKeys keys;
        rig.parts.sendKeys = &keys;
        rig.settings->setTimer(60);
        rig.timer.retrieveSettings();
        QVERIFY(rig.start());
        // Read after the start as the base value. Action 7 twice and action 8 once leave one step
        // more: plus step, plus step, minus step.
        const int wished = rig.timer.getWishedDuration();

        rig.actions.actions[11]->trigger();
        rig.actions.actions[7]->trigger();
        rig.actions.actions[7]->trigger();
        rig.actions.actions[8]->trigger();
        rig.actions.actions[6]->trigger();
        rig.actions.actions[5]->trigger();
        rig.actions.actions[20]->trigger();
        QTRY_COMPARE(rig.settingsDialog.shown, 1);
        QTRY_COMPARE(rig.timer.getWishedDuration(), wished + rig.timer.getStep());
        QTRY_COMPARE(keys.keys, (QStringList{QStringLiteral("PgUp"), QStringLiteral("PgDown")}));
        QCOMPARE(rig.startWindow.aboutShown, 1);

        QSignalSpy stopped(&rig.machine->machine, &QStateMachine::stopped);
        // stop() takes effect through the event loop, so the spy must see stopped() before the
        // actions are tried again.
        rig.machine->machine.stop();
        QVERIFY(waitFor(stopped));
        rig.actions.actions[11]->trigger();
        rig.actions.actions[7]->trigger();
        // Gives any queued call the chance to arrive; without it the unchanged values below could
        // just mean that nothing had been delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(rig.settingsDialog.shown, 1);
        QCOMPARE(rig.timer.getWishedDuration(), wished + rig.timer.getStep());
    }

    // The instructor takes the whole time off right after the start, while
    // Start & Stop is still locked against a double click: the question
    // ends all the same, once the lock lifts.
    void countdownEndingWhileStartStopIsLocked()
    {
        MachineRig rig;
        rig.settings->setTimer(60);
        rig.timer.retrieveSettings();
        // Connects the timer side to the actions for this test, so that the end of the countdown
        // can end the question without a click.
        SignalsTriggerActions wiring(&rig.actions, rig.source.bridge, &rig.events, &rig.timer, nullptr,
                                     nullptr);
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        QVERIFY(rig.openClass());
        QSignalSpy ended(rig.machine->stateQuestionEnded, &QState::entered);
        QVERIFY(rig.startQuestion());
        // Whether the lock still holds depends on how fast the run is. A slow run gets a warning
        // instead of a failure, and the remaining checks still apply.
        if (rig.actions.actions[0]->isEnabled())
            qWarning("the lock had lifted already; the locked case is not exercised");
        // Takes off exactly what is left: with 60 on the clock this is sub(60), which leaves zero.
        rig.timer.sub(uint(rig.timer.getTime()));
        // A longer limit is passed here because the question can end only after the lock lifts.
        QVERIFY(waitFor(ended, 10000));
        QVERIFY(rig.timer.isCountdownOver());
        QCOMPARE(rig.process.questionOrder.size(), 1);
        QCOMPARE(rig.actions.actions[0]->text(), rig.actions.startText);
    }

    // No base is connected: the chart and toolbar regions react to their actions whatever the base
    // region is doing.
    void chartAndToolbarSize()
    {
        MachineRig rig;
        QVERIFY(rig.start());
        rig.actions.actions[2]->trigger();
        QTRY_VERIFY(rig.in(rig.machine->stateChartShown));
        QCOMPARE(rig.actions.actions[2]->text(), rig.actions.hideChartText);
        QVERIFY(rig.actions.actions[10]->isEnabled());
        QCOMPARE(rig.toolbar->voteControl()->getToolTipShowHideCharts(), rig.actions.hideChartToolTip);
        // This was false at the start. With a chart up, the E key state now waits for the end of
        // polling, which is why stopping a question in classMeetingRoad() leads to selecting
        // answers.
        QVERIFY(rig.machine->stateEKeyAddSecondsToTimer->isOnPollingVotesStoppedTransition());
        rig.actions.actions[2]->trigger();
        QTRY_VERIFY(rig.in(rig.machine->stateChartHidden));
        QCOMPARE(rig.actions.actions[2]->text(), rig.actions.showChartText);

        rig.actions.actions[12]->trigger();
        QTRY_VERIFY(rig.toolbar->property("minimized").toBool());
        // The same action toggles, so the second trigger must wait until the first has taken
        // effect.
        rig.actions.actions[12]->trigger();
        QTRY_VERIFY(!rig.toolbar->property("minimized").toBool());
    }

    void notBuiltWithoutItsCoreParts()
    {
        MachineRig rig;
        rig.parts.baseEvents = nullptr;
        // A separate machine is built straight from the altered parts, and rig.start() is not
        // called. Without baseEvents it must report itself as not built and must not be running.
        StateMachine machine(rig.parts);
        QVERIFY(!machine.isBuilt());
        QVERIFY(!machine.machine.isRunning());
    }
};

// Both Q_OBJECT classes are defined in this .cpp, so the generated moc code has to be included
// below them.
QTEST_MAIN(TestStateMachine)
#include "tst_statemachine.moc"
