/*
 * Plays polling questions through the toolbar's state machine and checks what is stored, exported
 * and shown when they end by Start & Stop, countdown, quit or a lost base. Each test builds its
 * own QuestionRunRig, starts it, and in most cases opens a class session and starts a question
 * before it triggers toolbar actions or emits remote and base signals on the source's bridge.
 * Results are read from the log of source calls, the questions held by process and the exporter's
 * recorded calls. State changes come through the event loop, so tests spy on entered signals and
 * wait instead of checking straight after a trigger.
 */
#include "polling/questionrunrig.h"
#include "polling/recordingbeacons.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Keeps the order of the log. The space after the name means that an operation whose name merely
// begins with the same letters is not counted, and that an entry logged without an argument is not
// found.
QStringList ops(const QStringList &log, const QString &operation)
{
    QStringList found;
    for (const QString &line : log) {
        if (line.startsWith(operation + ' '))
            found << line;
    }
    return found;
}

// Waits until the file exists and is complete (the writer is a worker).
bool waitForFile(Screenshot *screenshot, const QString &path)
{
    // Without this wait the check below would race with the worker. An empty file counts as
    // missing, since it may have been created but not yet filled.
    screenshot->waitForWrites();
    return QFileInfo(path).isFile() && QFileInfo(path).size() > 0;
}

} // namespace

// The toolbar actions are addressed by index: 0 starts and stops a question, 2 shows the chart, 10
// selects the next answer, 13 quits and 17 closes the toolbar.
class TestQuestionRun : public QObject
{
    Q_OBJECT
private slots:
    void questionFromStartToStop();
    void countdownEndsTheQuestion();
    void doublePressAtTheStartKeepsPolling();
    void classSessionOpensAndCloses();
    void quitWhilePollingStoresTheQuestion();
    void baseLostWhilePollingStoresTheQuestion();
    void selfPacedRunStoppedByALostBaseIsStored();
    void selfPacedQuizIsStoredBeforeTheToolbarCloses();
    void eKeyAddsSecondsWhilePollingAndSelectsAfter();
    void remoteKeysPageThePresentation();
    void startKeyGoesOnlyThroughAnEnabledAction();
    void unwritableImagesFolderWarnsAndTheClassGoesOn();
    void screenshotsAfterADemographicQuestion();
    void sessionFileIsRewrittenAfterEachQuestion();
    void eachQuestionStartStartsItsBeacon_data();
    void eachQuestionStartStartsItsBeacon();
};

// Start & Stop from idle: the question starts on the source, the start
// screenshot is written, the timer runs; Start & Stop again stops the
// sources, and once the engine has finished the session it is stored and the
// session file rewritten with it.
void TestQuestionRun::questionFromStartToStop()
{
    // Every test needs the same order: start the rig, open the class session, then start the
    // question. Settings that the question depends on are changed before that last step.
    QuestionRunRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    QVERIFY(rig.startQuestion());
    QCOMPARE(ops(rig.log, "startVotes"), QStringList{"startVotes 0"});
    QVERIFY(rig.stack->currentSession);
    QCOMPARE(rig.stack->currentSession->getVoteStatus(), IVoteSessionMutators::Running);
    QCOMPARE(rig.timer.getStatus(), int(VoteTimer::Started));
    // The picture's name is the session name followed by _Q and the question number, here
    // L2403141005 and 1.
    QVERIFY(waitForFile(rig.screenshot.get(), rig.imagesPath("L2403141005_Q1.jpg")));
    // The tests expect layout mode 4 while polling, 5 once stopped, 0 back in idle and 8 after the
    // toolbar has closed.
    QTRY_COMPARE(rig.toolbar->layoutMode(), 4);

    // Armed only after the double-click time.
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    MeetingFixture::vote(rig.stack->currentSession, "11111111", "B");
    MeetingFixture::vote(rig.stack->currentSession, "22222222", "C");

    // Created before the trigger, because a spy sees only what is emitted during its lifetime.
    // Once the stopped state has been seen active, the entry into idle is still to come, so wait()
    // cannot miss it.
    QSignalSpy backToIdle(rig.idle, &QState::entered);
    rig.actions.actions[0]->trigger();
    QTRY_VERIFY(rig.stopped->active());
    QCOMPARE(rig.toolbar->layoutMode(), 5);
    QCOMPARE(rig.timer.getStatus(), int(VoteTimer::Stopped));
    QVERIFY(backToIdle.wait(10000));
    QCOMPARE(ops(rig.log, "stopVotes"), QStringList{"stopVotes 0"});
    QVERIFY(rig.process.hasQuestion(1));
    // One vote for B and one for C, so each answer has a count of 1; answers without votes have no
    // entry.
    QCOMPARE(rig.process.answerDistributions.value(1), (QMap<QString, unsigned>{{"B", 1}, {"C", 1}}));
    // Back in idle the export has already happened, once, and with the question stored: storing
    // has to come before the export or the file would lack it.
    QCOMPARE(rig.exporter.calls.size(), 1);
    QCOMPARE(rig.exporter.calls.first().storedQuestions, 1);
    QVERIFY(!rig.exporter.calls.first().toolbarExit);
    QCOMPARE(rig.toolbar->layoutMode(), 0);
}

// The countdown has to take the same path as the Start & Stop button: stopped state, storing, one
// export, idle.
void TestQuestionRun::countdownEndsTheQuestion()
{
    QuestionRunRig rig;
    rig.settings->setTimer(30);
    // Makes the timer read the 30 just stored; a non-zero time is what puts it into countdown
    // mode, as checked below.
    rig.timer.retrieveSettings();
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    QVERIFY(rig.startQuestion());
    QCOMPARE(rig.timer.getMode(), int(VoteTimer::Countdown));
    QSignalSpy backToIdle(rig.idle, &QState::entered);
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    // Taking away more than is left ends the countdown now.
    rig.timer.sub(600);
    QTRY_VERIFY(rig.stopped->active());
    QVERIFY(backToIdle.wait(10000));
    QVERIFY(rig.process.hasQuestion(1));
    QCOMPARE(rig.exporter.calls.size(), 1);
}

// A double press must not start and at once stop a question. The test leaves out the usual wait
// for the action to become enabled, so both presses fall into the locked time.
void TestQuestionRun::doublePressAtTheStartKeepsPolling()
{
    QuestionRunRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    QVERIFY(rig.startQuestion());
    // The second press of a double press comes while the action is locked.
    QVERIFY(!rig.actions.actions[0]->isEnabled());
    emit rig.source.bridge->instructorRemoteCommandStartStopSelectSignal();
    // QAction::trigger() does nothing on a disabled action, so neither the remote's key nor the
    // button may get through.
    rig.actions.actions[0]->trigger();
    // Gives a wrongly queued stop the chance to take effect before polling is checked.
    QCoreApplication::processEvents();
    QVERIFY(rig.polling->active());
    QCOMPARE(rig.stack->currentSession->getVoteStatus(), IVoteSessionMutators::Running);
}

// Showing the toolbar opens the class session on every source; leaving it
// closes the session, writes the file once more, saves the settings and
// gives the next meeting a new name.
void TestQuestionRun::classSessionOpensAndCloses()
{
    QuestionRunRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    QCOMPARE(ops(rig.log, "openSession"), QStringList{"openSession 0"});
    QVERIFY(rig.controller->isClassSessionOpen());
    QVERIFY(rig.toolbar->isVisible());
    QVERIFY(rig.toolbar->getDisplayWin());
    QCOMPARE(rig.controller->getSessionNumber(), 1);
    QVERIFY(rig.startQuestion());
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    QSignalSpy backToIdle(rig.idle, &QState::entered);
    rig.actions.actions[0]->trigger();
    QVERIFY(backToIdle.wait(10000));

    // Removed so that its presence further down proves that closing the class session wrote it,
    // and not an earlier step.
    QFile::remove(rig.coursePath + "/SessionData/config.csv");
    QSignalSpy closed(rig.startWindow, &QState::entered);
    rig.actions.actions[17]->trigger();
    // wait() reports only emissions that come after it is called. The count is checked first in
    // case the state was already entered while the trigger ran.
    QVERIFY(closed.count() > 0 || closed.wait(5000));
    QCOMPARE(ops(rig.log, "closeSession"), QStringList{"closeSession 0"});
    QCOMPARE(ops(rig.log, "reInit"), QStringList{"reInit 0"});
    QVERIFY(!rig.controller->isClassSessionOpen());
    // One export came with the question and one with the toolbar's exit. The last still counts one
    // stored question, so it ran before the vote sessions were cleared, which the checks at the
    // end find empty.
    QCOMPARE(rig.exporter.calls.size(), 2);
    QVERIFY(rig.exporter.calls.last().toolbarExit);
    QCOMPARE(rig.exporter.calls.last().storedQuestions, 1);
    QCOMPARE(rig.toolbar->layoutMode(), 8);
    QVERIFY(QFileInfo::exists(rig.coursePath + "/SessionData/config.csv"));
    // A name that stayed the same would make the next meeting write over the files of this one.
    QVERIFY(rig.settings->getSessionName() != QLatin1String("L2403141005"));
    QVERIFY(rig.settings->getSessionName().startsWith('L'));
    QVERIFY(rig.stack->voteSessions.isEmpty());
    QVERIFY(rig.process.questionOrder.isEmpty());
}

// Quitting must not lose the running question. The machine may finish only after the sources were
// stopped and the vote taken over.
void TestQuestionRun::quitWhilePollingStoresTheQuestion()
{
    QuestionRunRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    QVERIFY(rig.startQuestion());
    MeetingFixture::vote(rig.stack->currentSession, "11111111", "A");
    QSignalSpy finished(&rig.machine, &QStateMachine::finished);
    // Triggered without waiting for action 0 to be enabled: quitting has to work during the locked
    // time after a start as well.
    rig.actions.actions[13]->trigger();
    QVERIFY(finished.count() > 0 || finished.wait(5000));
    QCOMPARE(ops(rig.log, "stopVotes"), QStringList{"stopVotes 0"});
    QCOMPARE(ops(rig.log, "stopRFActivity"), QStringList{"stopRFActivity 0"});
    // Stored (and the file rewritten) with the question, then written once
    // more as the toolbar went.
    QCOMPARE(rig.exporter.calls.size(), 2);
    QCOMPARE(rig.exporter.calls.at(0).storedQuestions, 1);
    QVERIFY(!rig.exporter.calls.at(0).toolbarExit);
    QVERIFY(rig.exporter.calls.at(1).toolbarExit);
    QCOMPARE(rig.exporter.calls.at(1).storedQuestions, 1);
    // This flag lives outside the rig, so if it stayed set it would carry over into the next test.
    QVERIFY(!PollingFlags::pollingInProgress);
}

// Losing the base leaves polling for the search state without the user pressing stop. The question
// must be finished, stored and exported once on that way.
void TestQuestionRun::baseLostWhilePollingStoresTheQuestion()
{
    QuestionRunRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    QVERIFY(rig.startQuestion());
    MeetingFixture::vote(rig.stack->currentSession, "11111111", "D");
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    // Held separately, so that the check below looks at the session that was running and not at
    // whatever is current by then.
    IVoteSession *session = rig.stack->currentSession;
    QSignalSpy searching(rig.searching, &QState::entered);
    emit rig.source.bridge->baseDisconnectedSignal();
    QVERIFY(searching.count() > 0 || searching.wait(5000));
    QVERIFY(session->isVoteFinished());
    QVERIFY(rig.process.hasQuestion(1));
    QCOMPARE(rig.process.answerDistributions.value(1), (QMap<QString, unsigned>{{"D", 1}}));
    QCOMPARE(rig.exporter.calls.size(), 1);
    // The stop request queued on the way is answered without a second stop.
    QSignalSpy stoppedAgain(&rig.events, &VoteEventsQtSignals::voteStoppedSignal);
    // Runs the event loop briefly so that requests still in the queue are handled before the
    // counts are compared a second time.
    QTest::qWait(0);
    QCOMPARE(ops(rig.log, "stopVotes").size(), 1);
    QCOMPARE(rig.exporter.calls.size(), 1);
}

// A quiz asks for confirmation before it stops, and the base is lost while that question is open.
// The run has to end without an answer, and the box must not stay behind.
void TestQuestionRun::selfPacedRunStoppedByALostBaseIsStored()
{
    QuestionRunRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    // The quiz parameters and the question type are read when the question starts, so both are set
    // before startQuestion().
    rig.controller->setSppParameters(0, 1, QString(), 0);
    rig.parameters->questionType = IVoteConstants::AN_QUIZ;
    QVERIFY(rig.startQuestion());
    QVERIFY(rig.stack->currentSession);
    QCOMPARE(rig.stack->currentSession->getVoteMode(), IVoteConstants::AN_QUIZ);
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    // The remote's start key asks first: the box, polling goes on.
    rig.actions.actions[0]->trigger();
    QVERIFY(rig.polling->endSessionBox()->isVisible());
    QVERIFY(rig.polling->active());
    QSignalSpy searching(rig.searching, &QState::entered);
    emit rig.source.bridge->baseDisconnectedSignal();
    QVERIFY(searching.count() > 0 || searching.wait(5000));
    // Leaving the polling state takes the box along; its Yes would otherwise refer to a run that
    // has already ended.
    QVERIFY(!rig.polling->endSessionBox()->isVisible());
    QVERIFY(rig.stack->currentSession->isVoteFinished());
    QVERIFY(rig.process.selfPaced);
    QCOMPARE(rig.exporter.calls.size(), 1);
    QVERIFY(rig.exporter.calls.first().selfPaced);
}

// The engine's finish of a quiz triggers Close toolbar itself; the quiz is
// stored before the class session is cleared, whichever of the two the
// machine takes first.
void TestQuestionRun::selfPacedQuizIsStoredBeforeTheToolbarCloses()
{
    QuestionRunRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    rig.controller->setSppParameters(0, 1, QString(), 0);
    rig.parameters->questionType = IVoteConstants::AN_QUIZ;
    QVERIFY(rig.startQuestion());
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    MeetingFixture::vote(rig.stack->currentSession, "11111111", "AB", IVoteConstants::AN_QUIZ, 1, 1);
    rig.actions.actions[0]->trigger();
    // Set up before Yes is clicked, because the toolbar may close without any further action from
    // the test.
    QSignalSpy closed(rig.startWindow, &QState::entered);
    rig.polling->endSessionBox()->button(QMessageBox::Yes)->click();
    // The stopped state can be over between two looks of QTRY_VERIFY, so an already closed toolbar
    // is accepted as proof that it was passed.
    QTRY_VERIFY(rig.stopped->active() || closed.count() > 0);
    QVERIFY(closed.count() > 0 || closed.wait(10000));
    QVERIFY(!rig.exporter.calls.isEmpty());
    QVERIFY(rig.exporter.calls.first().selfPaced);
    // The toolbar's exit writes no file for a quiz.
    for (const SnapshotExporter::Call &call : qAsConst(rig.exporter.calls))
        QVERIFY(!call.toolbarExit);
    QTRY_VERIFY(rig.idle->active());
}

// One remote key has two meanings. While polling it adds time; in the answer selection and in idle
// it triggers action 10. The test goes through all of these and back to polling to show that the
// meaning changes each time.
void TestQuestionRun::eKeyAddsSecondsWhilePollingAndSelectsAfter()
{
    QuestionRunRig rig;
    rig.settings->setTimer(60);
    rig.timer.retrieveSettings();
    QSignalSpy selectNext(rig.actions.actions[10], &QAction::triggered);
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    // As the chart's entry would: stopping now leads to selecting answers.
    rig.addSeconds->setOnPollingVotesStoppedTransition(true);
    QVERIFY(rig.startQuestion());
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    emit rig.source.bridge->instructorRemoteCommandSelectAnswerSignal();
    // 60 seconds from the settings plus 20 for one press. The select action must stay untouched,
    // as the key may have just one effect at a time.
    QCOMPARE(rig.timer.getWishedDuration(), 80);
    QCOMPARE(selectNext.count(), 0);

    QSignalSpy backToIdle(rig.idle, &QState::entered);
    rig.actions.actions[0]->trigger();
    QTRY_VERIFY(rig.selectAnswer->active());
    emit rig.source.bridge->instructorRemoteCommandSelectAnswerSignal();
    QCOMPARE(selectNext.count(), 1);
    QVERIFY(backToIdle.wait(10000));
    // Remembered to show that in idle the key selects an answer and leaves the time alone.
    const int wished = rig.timer.getWishedDuration();
    emit rig.source.bridge->instructorRemoteCommandSelectAnswerSignal();
    QCOMPARE(selectNext.count(), 2);
    QCOMPARE(rig.timer.getWishedDuration(), wished);

    // Polling again: back to adding seconds.
    QVERIFY(rig.startQuestion());
    QVERIFY(rig.addSeconds->active());
    emit rig.source.bridge->instructorRemoteCommandSelectAnswerSignal();
    QCOMPARE(selectNext.count(), 2);
    // 80 again and not 100: the new question starts from the 60 in the settings, and the seconds
    // added to the first one are not carried over.
    QCOMPARE(rig.timer.getWishedDuration(), 80);
}

// The two Bis signals must give the same keys as their plain counterparts. Outside a class session
// nothing may be typed, since the key press would land in whatever program has the focus.
void TestQuestionRun::remoteKeysPageThePresentation()
{
    QuestionRunRig rig;
    QVERIFY(rig.start());
    // No class session: a remote key types into nothing.
    emit rig.source.bridge->instructorRemoteCommandNextSignal();
    QVERIFY(rig.keys.keys.isEmpty());
    QVERIFY(rig.openClassSession());
    emit rig.source.bridge->instructorRemoteCommandNextSignal();
    emit rig.source.bridge->instructorRemoteCommandPrevSignal();
    emit rig.source.bridge->instructorRemoteCommandNextBisSignal();
    emit rig.source.bridge->instructorRemoteCommandPrevBisSignal();
    QCOMPARE(rig.keys.keys, (QStringList{"PgDown", "PgUp", "PgDown", "PgUp"}));
    // While polling as well.
    QVERIFY(rig.startQuestion());
    emit rig.source.bridge->instructorRemoteCommandNextSignal();
    QCOMPARE(rig.keys.keys.last(), QString("PgDown"));
    // Four keys from idle and one from polling; a sixth would mean that two states answered the
    // same signal.
    QCOMPARE(rig.keys.keys.size(), 5);
}

// The remote's keys work by triggering the toolbar's actions, so a disabled action has to block
// the key too. Otherwise the remote could do what the toolbar currently forbids.
void TestQuestionRun::startKeyGoesOnlyThroughAnEnabledAction()
{
    QuestionRunRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    QSignalSpy chart(rig.actions.actions[2], &QAction::triggered);
    rig.actions.actions[0]->setEnabled(false);
    rig.actions.actions[2]->setEnabled(false);
    emit rig.source.bridge->instructorRemoteCommandStartStopSelectSignal();
    emit rig.source.bridge->instructorRemoteCommandShowResultsSignal();
    // Lets any transition that was queued by mistake run, so that the check for idle means
    // something.
    QCoreApplication::processEvents();
    QVERIFY(rig.idle->active());
    QCOMPARE(chart.count(), 0);
    rig.actions.actions[0]->setEnabled(true);
    rig.actions.actions[2]->setEnabled(true);
    QSignalSpy polling(rig.polling, &QState::entered);
    emit rig.source.bridge->instructorRemoteCommandStartStopSelectSignal();
    QVERIFY(polling.count() > 0 || polling.wait(5000));
    emit rig.source.bridge->instructorRemoteCommandShowResultsSignal();
    QCOMPARE(chart.count(), 1);
}

void TestQuestionRun::unwritableImagesFolderWarnsAndTheClassGoesOn()
{
    QuestionRunRig rig;
    // "Images" is a file: nothing can be written below it.
    QDir(rig.coursePath).rmdir("Images");
    QFile blocker(rig.coursePath + "/Images");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    QVERIFY(rig.startQuestion());
    rig.screenshot->waitForWrites();
    // The worker notices the failure and the box appears later through the event loop, so both its
    // existence and its visibility are awaited.
    QTRY_VERIFY(rig.screenshot->failureBox() && rig.screenshot->failureBox()->isVisible());
    QCOMPARE(rig.screenshot->failureBox()->text(), QString("Unable to save screenshot."));
    QVERIFY(rig.screenshot->failureBox()->informativeText().endsWith("/Images/L2403141005_Q1.jpg"));
    // A modal box would block the toolbar, and the instructor could not stop the question until it
    // was answered.
    QVERIFY(!rig.screenshot->failureBox()->isModal());
    QVERIFY(rig.polling->active());
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    QSignalSpy backToIdle(rig.idle, &QState::entered);
    rig.actions.actions[0]->trigger();
    QVERIFY(backToIdle.wait(10000));
    QVERIFY(rig.process.hasQuestion(1));
}

// A demographic question between two ordinary ones takes no number: the
// second ordinary question's pictures are named 2, its idx in the file.
void TestQuestionRun::screenshotsAfterADemographicQuestion()
{
    QuestionRunRig rig;
    // Puts two demographic questions on offer; index 0 stands for an ordinary question and 1 or 2
    // for one of these.
    rig.demographics.select(2);
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    QCOMPARE(rig.toolbar->getDemographicsQuestions().size(), 2);

    // A QVERIFY that fails in the lambda returns from the lambda alone; the test is marked as
    // failed but continues with the next call.
    auto runQuestion = [&rig] {
        QVERIFY(rig.startQuestion());
        QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
        QSignalSpy backToIdle(rig.idle, &QState::entered);
        rig.actions.actions[0]->trigger();
        QVERIFY(backToIdle.wait(10000));
    };
    runQuestion();
    rig.toolbar->demographicsRun()->setIndex(1);
    runQuestion();
    QVERIFY(rig.stack->getVoteSessionById(2)->isDemographics());
    // The index falls back to 0 by itself after the demographic question, so the third run is an
    // ordinary one without another setIndex().
    QCOMPARE(rig.toolbar->demographicsRun()->index(), 0);
    runQuestion();
    // Session IDs count every run, question numbers the ordinary ones alone: runs 1, 2, 3 have IDs
    // 1, 2, 3, but the third is question 2. Names built from the ID would give _Q3.
    QCOMPARE(rig.stack->getVoteSessionById(3)->getQuestionNumber(), 2u);
    rig.screenshot->waitForWrites();
    const QStringList pictures = QDir(rig.coursePath + "/Images").entryList(QDir::Files, QDir::Name);
    QCOMPARE(pictures, (QStringList{"L2403141005_Q1.jpg", "L2403141005_Q2.jpg"}));
}

// With the session exporter: the file holds each stopped question, and the
// toolbar's exit writes it once more, the quit-time question included.
void TestQuestionRun::sessionFileIsRewrittenAfterEachQuestion()
{
    // With true the rig writes real session files, so this test reads them from disk and does not
    // look at recorded calls.
    QuestionRunRig rig(true);
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    const QString file = rig.coursePath + "/SessionData/L2403141005.xml";
    // Returns an empty string when the file cannot be opened, which then fails the contains()
    // check and shows up as empty text in the message.
    auto readFile = [](const QString &path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    };
    QVERIFY(rig.startQuestion());
    QTRY_VERIFY(rig.actions.actions[0]->isEnabled());
    MeetingFixture::vote(rig.stack->currentSession, "11111111", "B");
    QSignalSpy backToIdle(rig.idle, &QState::entered);
    rig.actions.actions[0]->trigger();
    QVERIFY(backToIdle.wait(10000));
    const QString first = readFile(file);
    QVERIFY2(first.contains("11111111"), qPrintable(first));
    // The .xraw copy has to match the .xml byte for byte in content after each rewrite.
    QCOMPARE(readFile(rig.coursePath + "/SessionData/L2403141005.xraw"), first);

    // Quit while the second question runs: it is in the file as well.
    QVERIFY(rig.startQuestion());
    MeetingFixture::vote(rig.stack->currentSession, "22222222", "E");
    QSignalSpy finished(&rig.machine, &QStateMachine::finished);
    rig.actions.actions[13]->trigger();
    QVERIFY(finished.count() > 0 || finished.wait(5000));
    const QString last = readFile(file);
    // The first question must still be there: the file is written again as a whole, so an export
    // holding just the latest question would drop the earlier votes.
    QVERIFY2(last.contains("11111111") && last.contains("22222222"), qPrintable(last));
}

void TestQuestionRun::eachQuestionStartStartsItsBeacon_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("demographic");
    QTest::addColumn<bool>("runAll");
    QTest::addColumn<QString>("beacon");
    // %1 stands for the vote-session ID, which is known only after the question has started and is
    // filled in by the test.
    QTest::newRow("short answer") << int(IVoteConstants::AN) << 0 << false << "question %1 104 @1";
    QTest::newRow("self-paced") << int(IVoteConstants::AN_QUIZ) << 0 << false << "self-paced @1";
    QTest::newRow("one demographic") << int(IVoteConstants::MC) << 2 << false << "demographic 2 of 2 @1";
    QTest::newRow("all demographics") << int(IVoteConstants::MC) << 1 << true << "all demographics of 2 @1";
}

// The question's start starts one beacon of its kind, with the question's
// vote-session ID and vote mode where it is an ordinary question.
void TestQuestionRun::eachQuestionStartStartsItsBeacon()
{
    QFETCH(int, mode);
    QFETCH(int, demographic);
    QFETCH(bool, runAll);
    QFETCH(QString, beacon);
    QuestionRunRig rig;
    RecordingBeacons beacons(rig.controller.get());
    // Set before the rig starts, so the first question already reports to the recorder.
    rig.polling->setBeaconStarter(&beacons);
    rig.demographics.select(2);
    QVERIFY(rig.start());
    QVERIFY(rig.openClassSession());
    rig.controller->updateSessionNumber();
    if (mode == IVoteConstants::AN_QUIZ)
        rig.controller->setSppParameters(3, 1, QString(), 0);
    rig.parameters->questionType = mode;
    rig.toolbar->demographicsRun()->setIndex(demographic);
    rig.toolbar->demographicsRun()->setRunAll(runAll);
    QVERIFY(rig.startQuestion());
    // Comparing the whole list also proves that no second beacon was started. arg() is applied
    // only where %1 occurs, because QString warns about a missing place marker.
    QCOMPARE(beacons.calls,
             QStringList{beacon.contains("%1") ? beacon.arg(rig.parameters->voteSessionId) : beacon});
}

QTEST_MAIN(TestQuestionRun)
#include "tst_questionrun.moc"
