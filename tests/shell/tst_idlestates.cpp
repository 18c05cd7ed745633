// The start-window state and the ready state in the application's state
// machine: the hand-over to the self-paced results window and the chaining
// of a run over all demographic questions.

#include "polling/machinerig.h"
#include "shell/startwindow/statemainwinshown.h"
#include "shell/startwindow/statesomefreq.h"

#include <QDialog>
#include <QtTest>

// The self-paced results window: a dialog that counts how often it was
// opened.
class ProgressWindowDouble : public QDialog, public ISppProgressWindow
{
    Q_OBJECT
public:
    int opened = 0;
    ISppProgress *progress() override { return nullptr; }
    void resetProgress() override {}
    bool isWindowVisible() override { return isVisible(); }
    void hideWindow() override { hide(); }
    void closeWarningBox() override {}
    bool isWarningEnabled() override { return false; }
    void displayProgressWindow() override
    {
        ++opened;
        show();
    }
    void setMessageBoxOpen(bool) override {}
};

// The two shell states; the rest are the machine's stand-ins.
class ShellStates : public IHigherStates
{
public:
    QState *createChartShown(QState *) override { return nullptr; }
    QState *createSomeFreq(QState *parent) override
    {
        return new StateSomeFreq(rig->controller.get(), rig->settings.get(), rig->toolbar.get(),
                                 &rig->actions, parent);
    }
    QState *createRollCall(QState *) override { return nullptr; }
    QState *createMainWinShown(QState *parent) override
    {
        return new StateMainWinShown(&rig->startWindow, rig->controller.get(), rig->toolbar.get(), progress,
                                     parent);
    }
    QState *createUpdater(QState *) override { return nullptr; }
    QState *createGradebookWinShown(QState *) override { return nullptr; }

    MachineRig *rig = nullptr;
    ISppProgressWindow *progress = nullptr;
};

struct ShellRig
{
    explicit ShellRig(bool withProgressWindow = true)
    {
        states.rig = &rig;
        states.progress = withProgressWindow ? &progressWindow : nullptr;
        rig.parts.higherStates = &states;
        rig.parts.sppProgress = states.progress;
    }
    ShellStates states;
    ProgressWindowDouble progressWindow;
    MachineRig rig;
};

class TestIdleStates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false")); }

    void startWindowAfterSelfPacedSession_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("alreadyOpen");
        QTest::addColumn<bool>("startWindowShown");
        QTest::addColumn<int>("opened");
        QTest::newRow("flag clear") << false << false << true << 0;
        QTest::newRow("flag set") << true << false << false << 1;
        QTest::newRow("flag set, results already open") << true << true << false << 1;
    }

    // Leaving the toolbar enters the start-window state again.
    void startWindowAfterSelfPacedSession()
    {
        QFETCH(bool, flag);
        QFETCH(bool, alreadyOpen);
        QFETCH(bool, startWindowShown);
        QFETCH(int, opened);
        ShellRig shell;
        MachineRig &rig = shell.rig;
        QVERIFY(rig.start());
        QVERIFY(qobject_cast<StateMainWinShown *>(rig.machine->stateMainWinShown));
        QVERIFY(rig.connectBase());
        QVERIFY(rig.openClass());
        if (alreadyOpen)
            shell.progressWindow.displayProgressWindow();
        rig.controller->setShowProgressAfterEnd(flag);

        QSignalSpy mainWindow(rig.machine->stateMainWinShown, &QState::entered);
        rig.actions.actions[17]->trigger();
        QVERIFY(waitFor(mainWindow));
        QCOMPARE(rig.startWindow.isVisible(), startWindowShown);
        QCOMPARE(shell.progressWindow.opened, opened);
        QVERIFY(!rig.controller->getShowProgressAfterEnd());
        QCOMPARE(shell.progressWindow.isVisible(), flag);

        // Closing the results window brings the start window back.
        shell.progressWindow.reject();
        QVERIFY(rig.startWindow.isVisible());
    }

    // With the toolbar up, closing the results window leaves the start
    // window hidden.
    void resultsClosedWhileToolbarShown()
    {
        ShellRig shell;
        MachineRig &rig = shell.rig;
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        QVERIFY(rig.openClass());
        QVERIFY(rig.toolbar->isVisible());
        QVERIFY(!rig.startWindow.isVisible());
        shell.progressWindow.displayProgressWindow();
        shell.progressWindow.reject();
        QVERIFY(!rig.startWindow.isVisible());
    }

    // Without a results window to hand over to, the start window stays.
    void noResultsWindow()
    {
        ShellRig shell(false);
        MachineRig &rig = shell.rig;
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        QVERIFY(rig.openClass());
        rig.controller->setShowProgressAfterEnd(true);
        QSignalSpy mainWindow(rig.machine->stateMainWinShown, &QState::entered);
        rig.actions.actions[17]->trigger();
        QVERIFY(waitFor(mainWindow));
        QVERIFY(rig.startWindow.isVisible());
        QVERIFY(!rig.controller->getShowProgressAfterEnd());
    }

    // A current demographic question outside a run is not started by
    // coming back to the ready state.
    void readyStateStartsNothingOutsideARun()
    {
        ShellRig shell;
        MachineRig &rig = shell.rig;
        rig.demographics.select(3);
        QVERIFY(rig.start());
        QVERIFY(qobject_cast<StateSomeFreq *>(rig.machine->stateSomeFreq));
        QVERIFY(rig.connectBase());
        QVERIFY(rig.openClass());
        rig.toolbar->demographicsRun()->setIndex(2);
        QSignalSpy polling(rig.machine->statePollingVotes, &QState::entered);
        QSignalSpy free(rig.machine->stateFrequenciesFree, &QState::entered);
        rig.actions.actions[18]->trigger(); // check the frequencies again
        QTRY_VERIFY(rig.in(rig.machine->stateListenBase));
        emit rig.source.bridge->frequenciesAreFreeSignal();
        QVERIFY(waitFor(free));
        QCoreApplication::processEvents();
        QCOMPARE(polling.count(), 0);
        QVERIFY(rig.in(rig.machine->stateFrequenciesFree));
    }

    // Polling all demographic questions: each stop leads back to the ready
    // state, which starts the next one, until the run is through.
    void runOverAllDemographicQuestions()
    {
        ShellRig shell;
        MachineRig &rig = shell.rig;
        rig.demographics.select(3);
        QVERIFY(rig.start());
        QVERIFY(rig.connectBase());
        QVERIFY(rig.openClass());

        QSignalSpy polling(rig.machine->statePollingVotes, &QState::entered);
        QSignalSpy ended(rig.machine->stateQuestionEnded, &QState::entered);
        rig.toolbar->startAllDemographicsPolling();
        QVERIFY(waitFor(polling));
        for (int question = 1; question <= 3; ++question) {
            QCOMPARE(polling.count(), question);
            QCOMPARE(rig.parameters->getDemographicsIndex(), question);
            QVERIFY(rig.stopQuestion());
            if (question < 3)
                QTRY_COMPARE(polling.count(), question + 1);
        }
        QCoreApplication::processEvents();
        QCOMPARE(polling.count(), 3);
        QVERIFY(rig.in(rig.machine->stateQuestionEnded));
        DemographicsQuestion current;
        bool runAll = false;
        int count = 0;
        QCOMPARE(rig.toolbar->getCurrentDemographicsQuestion(current, runAll, count), 0);
    }
};

QTEST_MAIN(TestIdleStates)
#include "tst_idlestates.moc"
