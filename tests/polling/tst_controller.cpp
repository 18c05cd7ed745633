/*
 * Runs the Controller over test vote sources that write their calls to one shared log, and
 * compares that log, the Controller's signals and the session stack with what is expected. A call
 * on the Controller fans out to the sources, each log line naming the source by its id, while
 * changes of a question's state show in the stack and in the vote event signals. A stop leaves a
 * question in Stopping and a later timer finishes it, so tests that need the finish wait on a
 * signal spy, which lets events run. Tests with a matching data function run once for each of its
 * rows, and each run builds a fresh Rig.
 */
#include "core/ballotixsettings.h"
#include "engine/vote/totalanswers.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "sessions/meetingfixture.h"
#include "support/testfiles.h"
#include "support/testvotesource.h"

#include <QAction>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The session stack, its processor and a Controller over test vote sources
// of the given base types, registered in that order.
struct Rig : MeetingFixture
{
    // Builds one source for each number in the list, so {0, 3} gives two sources with ids 0 and 1.
    // The numbers are base types, not ids. Without an argument there is a single source of type 0,
    // the type these tests treat as a station.
    explicit Rig(const QList<int> &types = {0})
        : actions(variables.get()), parameters(new SessionsParameters),
          controller(settings.get(), stack.get(), parameters, nullptr, nullptr, &actions, nullptr),
          process(stack.get())
    {
        process.setExporter(&exporter);
        for (int type : types) {
            // The source is stored first and registered from the vector, so its index here is also
            // the id the Controller gives it. Tests rely on this when they read "stopVotes 1" as
            // the source at index 1.
            sources.emplace_back(new TestVoteSource(type, &log));
            controller.addBaseInterface(sources.back().get());
        }
    }
    // Takes the registration index. An index outside the list throws from at() instead of reading
    // past the end.
    TestVoteSource &source(int i) { return *sources.at(size_t(i)); }
    IVoteSession *current() { return stack->currentSession; }

    // Every signal of the Controller emitted from here on, by name.
    void spyAllSignals()
    {
        // Starting at methodOffset() leaves out what QObject itself declares, such as destroyed,
        // so only the Controller's own signals are watched.
        const QMetaObject *meta = controller.metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // Signals with parameters are passed over too, so emitted() says nothing about them.
            // rollCallTimerOverrideSignal, which carries a bool, needs a spy of its own.
            if (method.methodType() != QMetaMethod::Signal || method.parameterCount() != 0)
                continue;
            // The "2" is the mark that the SIGNAL() macro puts before a signature. The text form
            // of the QSignalSpy constructor expects it and would not connect without it.
            const QByteArray signature = QByteArray("2") + method.methodSignature();
            spies.emplace_back(new QSignalSpy(&controller, signature.constData()));
            spyNames << QString::fromLatin1(method.name());
        }
    }
    // Gives one entry for each emission, so a signal sent twice appears twice and a doubled relay
    // fails the comparison. The names are sorted: the order of emission is not checked, and a list
    // compared with this one must be sorted as well.
    QStringList emitted() const
    {
        QStringList names;
        for (size_t i = 0; i < spies.size(); ++i) {
            for (int n = 0; n < spies[i]->count(); ++n)
                names << spyNames.at(int(i));
        }
        names.sort();
        return names;
    }

    // The sources get the address of this log, and the Controller that of the action list below.
    // Members are built in the order declared here and destroyed in reverse, so both must stay
    // above the members that use them.
    QStringList log;
    ActionList actions;
    SessionsParameters *parameters; // owned by the Controller
    Controller controller;
    RecordingExporter exporter;
    VoteSessionStackProcess process;
    // Held by pointer so that the addresses handed to the Controller stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<TestVoteSource>> sources;
    // Runs in step with spyNames: the spy at an index counts the signal named at the same index.
    // Being declared after the Controller, the spies are gone before the object they watch.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QStringList spyNames;
};

// Picks the log lines of one operation, in the order they were written. The space added to the
// name makes it match as a whole word: "run" finds "run 0" but would not find "runAll 0". A line
// that holds nothing after the operation is not found.
QStringList ops(const QStringList &log, const QString &operation)
{
    QStringList found;
    for (const QString &line : log) {
        if (line.startsWith(operation + ' '))
            found << line;
    }
    return found;
}

} // namespace

// Qt Test calls the private slots as tests. All of them share one object of this class, so state
// belongs in the Rig that a test makes for itself and not in members here.
class TestController : public QObject
{
    Q_OBJECT
private slots:
    void sourceIdsInRegistrationOrder()
    {
        // Types and ids differ on purpose at the end of the list: the last source has type 7 but
        // must get id 4, which shows that ids come from the order of registration.
        Rig rig({0, 1, 2, 3, 7});
        for (int i = 0; i < 5; ++i)
            QCOMPARE(rig.source(i).getSourceId(), i);
        QCOMPARE(rig.controller.getSources().keys(), (QList<int>{0, 1, 2, 3, 4}));
        // An unknown base type takes part in every-source operations only.
        rig.controller.reInitBases();
        QCOMPARE(ops(rig.log, "reInit").size(), 5);
        rig.log.clear();
        rig.controller.startRollCall();
        // Five sources are registered, yet the roll call starts just the one of type 0.
        QCOMPARE(ops(rig.log, "startVotes"), QStringList{"startVotes 0"});
    }

    // One question with a test source: open, start, votes, stop, Stopping,
    // then Finished and the engine's vote-stopped signal, then stored.
    void questionRoad()
    {
        Rig rig;
        // What the source answers to openSession becomes its session id on the stack. Starting a
        // question later copies it into the question's own session, where it is checked again as
        // "7".
        rig.source(0).sessionReply = "7";
        ErrResp err;
        // The error object goes in with old contents, so the check after the call proves that
        // openSession resets each field and does not merely leave a fresh object alone.
        err.bErr = true;
        err.errStr = "old";
        rig.controller.openSession(err);
        QVERIFY(!err.bErr && err.httpStatus == -1 && err.errCode == -1 && err.errStr.isEmpty());
        QCOMPARE(rig.stack->getSourceSession(0), QString("7"));

        // The three spies follow the phases of one question: started comes within the start call,
        // stopping within the stop call, and stopped only after the delay.
        QSignalSpy started(&rig.events, &VoteEventsQtSignals::voteStartedSignal);
        QSignalSpy stopping(&rig.events, &VoteEventsQtSignals::voteStoppingSignal);
        QSignalSpy stopped(&rig.events, &VoteEventsQtSignals::voteStoppedSignal);
        rig.controller.startVoteSession(nullptr);
        IVoteSession *session = rig.current();
        QVERIFY(session);
        QCOMPARE(session->getVoteStatus(), IVoteSessionMutators::Running);
        QCOMPARE(started.count(), 1);
        QCOMPARE(rig.source(0).lastSession, session);
        QCOMPARE(session->getQBaseSessionID(0), std::string("7"));
        QCOMPARE(session->getBaseQuestionNumber(0), 1);
        // The start also fills the shared parameters, which the Controller and the rig both point
        // to. The first question on an empty stack gets id 1 and the matching label.
        QCOMPARE(rig.parameters->voteSessionId, 1);
        QCOMPARE(rig.parameters->label, QString("Question 1"));

        // Keypad 11111111 votes B and then A. The later vote replaces the earlier one, but both
        // count as attempts.
        MeetingFixture::vote(session, "11111111", "B");
        MeetingFixture::vote(session, "11111111", "A");
        MeetingFixture::vote(session, "22222222", "C");
        rig.controller.stopVoteSession();
        QCOMPARE(session->getVoteStatus(), IVoteSessionMutators::Stopping);
        QCOMPARE(stopping.count(), 1);
        QCOMPARE(ops(rig.log, "stopVotes"), QStringList{"stopVotes 0"});
        // The finish is due on a timer, so it cannot have happened before this wait runs the event
        // loop. The 10000 ms are an upper limit; the wait returns as soon as the signal arrives.
        QVERIFY(stopped.wait(10000));
        QCOMPARE(session->getVoteStatus(), IVoteSessionMutators::Finished);

        rig.process.storeData(QString());
        QCOMPARE(rig.process.remoteAnswers.value(1).value("11111111").attempts, 2u);
        // From the three votes the stored result has two attempts for 11111111 and a distribution
        // of one A and one C. B is absent because the change of mind took it out.
        QCOMPARE(rig.process.answerDistributions.value(1), (QMap<QString, unsigned>{{"A", 1}, {"C", 1}}));
        QCOMPARE(rig.exporter.calls.size(), 1);
    }

    void atMostThreeSourcesTakePart()
    {
        // Four sources, one more than can take part, with a station in the last place so that the
        // limit and the choice by type can be told apart.
        Rig rig({0, 3, 3, 0});
        rig.controller.startVoteSession(nullptr);
        QCOMPARE(ops(rig.log, "startVotes"), (QStringList{"startVotes 0", "startVotes 1", "startVotes 2"}));
        rig.controller.stopVoteSession();
        // The stop goes to all four, including the fourth, which was never started. A source must
        // therefore accept a stop without a start before it.
        QCOMPARE(ops(rig.log, "stopVotes"),
                 (QStringList{"stopVotes 0", "stopVotes 1", "stopVotes 2", "stopVotes 3"}));
        rig.log.clear();
        rig.controller.continueSetupSppVoteSession(nullptr, nullptr);
        QCOMPARE(ops(rig.log, "startVotes"), QStringList{"startVotes 0"}); // stations among the first three
    }

    void stopWithoutSessionDoesNothing()
    {
        // With no question yet, a stop must neither reach the source nor create a session on the
        // stack as a side effect.
        Rig rig;
        rig.controller.stopVoteSession();
        QVERIFY(rig.log.isEmpty());
        QVERIFY(!rig.stack->hasCurrentSession());
    }

    void startStopsTheRunningQuestionFirst()
    {
        Rig rig;
        rig.controller.startVoteSession(nullptr);
        IVoteSession *first = rig.current();
        rig.controller.startVoteSession(nullptr);
        // Still Stopping and not Finished, because no event loop has run since the second start
        // and the delayed finish has had no chance to fire.
        QCOMPARE(first->getVoteStatus(), IVoteSessionMutators::Stopping);
        // The order matters here: the source has to be told to stop the old question before it is
        // told to start the new one. The whole log is compared, so an extra call would fail too.
        QCOMPARE(rig.log, (QStringList{"startVotes 0", "stopVotes 0", "startVotes 0"}));
        QCOMPARE(rig.stack->getLastVoteSessionID(), 2u);
    }

    // A timer of 0 counts up and any other value in these rows counts down from it. The label
    // follows the session number for an ordinary question and the demographic index for a
    // demographic one.
    void parameters_data()
    {
        QTest::addColumn<unsigned>("timer");
        QTest::addColumn<bool>("demographic");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("label");
        QTest::newRow("no countdown") << 0u << false << 103 << "Up" << 103 << "Question 2";
        QTest::newRow("countdown") << 90u << false << 104 << "Down" << 104 << "Question 2";
        // Type 103 is requested, but a demographic question runs in mode 102 whatever the type
        // says. Its label takes the index 4 set in the test, while its session id is still 2.
        QTest::newRow("demographic is multiple choice") << 0u << true << 103 << "Up" << 102 << "Question 4";
    }
    void parameters()
    {
        QFETCH(unsigned, timer);
        QFETCH(bool, demographic);
        QFETCH(int, type);
        QFETCH(QString, direction);
        QFETCH(int, mode);
        QFETCH(QString, label);
        Rig rig;
        rig.settings->setTimer(timer);
        rig.settings->setNumSig(5);
        // Puts one session on the stack, so that the question under test becomes number 2 and its
        // label cannot match by accident the one of an empty stack.
        rig.stack->newVoteSession(IVoteConstants::MC, false, false, 0); // question 1 before
        rig.parameters->questionType = type;
        rig.parameters->demographics = demographic;
        // A demographic index left over must not number an ordinary question.
        rig.parameters->demographicsIndex = 4;
        // Values left from an earlier question. The start must put back 1 in each place and -1 as
        // the last value, or the old options would carry over into the new question.
        rig.parameters->optionValues = {{7, 7, 7, 7, 7}};
        rig.parameters->lastOptionValue = 7;
        rig.controller.startVoteSession(nullptr);
        QCOMPARE(rig.parameters->timerDirection, direction);
        QCOMPARE(rig.parameters->duration, int(timer));
        QCOMPARE(int(rig.current()->getVoteMode()), mode);
        QCOMPARE(rig.current()->isDemographics(), demographic);
        QCOMPARE(rig.parameters->label, label);
        QCOMPARE(rig.parameters->voteSessionId, 2);
        QCOMPARE(rig.parameters->numericSignificantFigures, 5);
        QCOMPARE(rig.parameters->optionValues, (std::array<int, 5>{{1, 1, 1, 1, 1}}));
        QCOMPARE(rig.parameters->lastOptionValue, -1);
    }

    // A source that throws while stopping ends the stop loop; the error log
    // has the line and the question is finished all the same.
    void exceptionInStop()
    {
        // The second source is there to show where the loop ends: it gets no stopVotes, since the
        // first one throws before its turn comes.
        Rig rig({0, 0});
        rig.source(0).throwing << "stopVotes";
        QSignalSpy stopped(&rig.events, &VoteEventsQtSignals::voteStoppedSignal);
        rig.controller.startVoteSession(nullptr);
        rig.controller.stopVoteSession();
        QCOMPARE(ops(rig.log, "stopVotes"), QStringList{"stopVotes 0"});
        // The signal still arrives, so the finish does not depend on the stop loop having run to
        // its end.
        QVERIFY(stopped.wait(10000));
        QVERIFY(rig.current()->isVoteFinished());
        // The log is searched for the line instead of being compared as a whole, as other entries
        // may stand in it. The name is relative, so it is read from the working folder.
        const QByteArray errors = TestFiles::readAll("errorlog.txt");
        QVERIFY2(errors.contains("Critical: Controller::stopVoteSession(): caught an exception for "),
                 errors.constData());
    }

    // A stop followed within the delay by a new start: the delayed finish
    // ends the stopped question, never the one that runs now.
    void delayedFinishEndsTheStoppedSession()
    {
        Rig rig;
        QSignalSpy stopped(&rig.events, &VoteEventsQtSignals::voteStoppedSignal);
        rig.controller.startVoteSession(nullptr);
        IVoteSession *first = rig.current();
        rig.controller.stopVoteSession();
        rig.controller.startVoteSession(nullptr);
        IVoteSession *second = rig.current();
        QVERIFY(first != second);
        // Started after both finishes were scheduled, precise like them and
        // with the same delay: it fires after them.
        QTimer after;
        after.setSingleShot(true);
        after.setTimerType(Qt::PreciseTimer);
        QSignalSpy done(&after, &QTimer::timeout);
        after.start(Controller::finishDelay);
        QVERIFY(done.wait(10000));
        QVERIFY(first->isVoteFinished());
        QCOMPARE(second->getVoteStatus(), IVoteSessionMutators::Running);
        // One stopped signal, for the first question. The second is still running when the last
        // timer fires, so it must not have sent one.
        QCOMPARE(stopped.count(), 1);
    }

    // An online source still collects after a stop: the question is
    // finished at the bound counted from the stop request, however long the
    // sources' stops take, and the collection is cut short.
    void finishBoundCountsFromTheStop()
    {
        Rig rig({0, 2});
        // The limit lies 500 ms past the ordinary delay, so a finish at the ordinary time would
        // come too early and fail the lower bound below.
        const int bound = Controller::finishDelay + 500;
        rig.controller.setFinalFetchLimit(bound);
        // Nothing in the test sets this back to false, so the question cannot end because the
        // collection is done; only the limit can end it.
        rig.source(1).collecting = true;
        // A station slow to stop.
        rig.source(0).onStop = [] { QThread::msleep(400); };
        QSignalSpy stopped(&rig.events, &VoteEventsQtSignals::voteStoppedSignal);
        rig.controller.startVoteSession(nullptr);
        QElapsedTimer sinceStop;
        // Started just before the stop request and not after it, because the 400 ms that the first
        // source sleeps are part of what is measured.
        sinceStop.start();
        rig.controller.stopVoteSession();
        QVERIFY(stopped.wait(10000));
        const qint64 finished = sinceStop.elapsed();
        // The upper margin of 300 ms is smaller than the 400 ms sleep. If the limit were counted
        // from the end of the stops, the finish would come at about bound + 400 and fail here.
        QVERIFY2(finished >= bound && finished < bound + 300,
                 qPrintable(QStringLiteral("finished after %1 ms").arg(finished)));
        QCOMPARE(ops(rig.log, "cutCollectionShort"), QStringList{"cutCollectionShort 1"});
    }

    // A source that runs another fan-out from inside a stop (a nested event
    // loop does this) leaves the outer loop intact.
    void nestedFanOut()
    {
        Rig rig({0, 0, 0});
        // Each hook runs inside the stop loop and walks over all sources again. The first two
        // sources start a different operation each, so two nested loops happen during one outer
        // loop.
        rig.source(0).onStop = [&rig] { rig.controller.printToScreenDevice("nested", 1); };
        rig.source(1).onStop = [&rig] { rig.controller.reInitBases(); };
        rig.controller.startVoteSession(nullptr);
        rig.controller.stopVoteSession();
        // Each source is stopped once and in order. If the loops shared one position, the nested
        // one would leave it at the end and sources 1 and 2 would miss their stop.
        QCOMPARE(ops(rig.log, "stopVotes"), (QStringList{"stopVotes 0", "stopVotes 1", "stopVotes 2"}));
        QCOMPARE(ops(rig.log, "reInit").size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rig.source(i).texts, QStringList{"1:nested"});
    }

    // Roll call counts up without touching the course's Timer setting, which
    // stays as it was however the roll call ends.
    void rollCallLeavesTheTimerSetting_data()
    {
        QTest::addColumn<unsigned>("timer");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("90, stopped") << 90u << true;
        QTest::newRow("0, stopped") << 0u << true;
        QTest::newRow("90, ended by a question") << 90u << false;
    }
    void rollCallLeavesTheTimerSetting()
    {
        QFETCH(unsigned, timer);
        QFETCH(bool, stopped);
        // The second source has a type that takes no part in roll call, so the start and stop
        // lines below name source 0 alone.
        Rig rig({0, 3});
        rig.settings->setTimer(timer);
        QSignalSpy override(&rig.controller, &Controller::rollCallTimerOverrideSignal);
        QSignalSpy finished(&rig.events, &VoteEventsQtSignals::voteStoppedSignal);
        rig.controller.startRollCall();
        QCOMPARE(rig.settings->getTimer(), timer);
        QCOMPARE(override.count(), 1);
        // The roll call asks for counting up through this signal, true at its start and false at
        // its stop, instead of writing 0 into the setting.
        QCOMPARE(override.first().first().toBool(), true);
        QCOMPARE(ops(rig.log, "startVotes"), QStringList{"startVotes 0"});
        IVoteSession *rollCall = rig.current();
        // The roll call is the current session but is not listed among the questions, so it does
        // not use up a question number.
        QVERIFY(rig.stack->voteSessions.isEmpty());
        if (stopped) {
            rig.controller.stopRollCall();
            QCOMPARE(override.last().first().toBool(), false);
            QCOMPARE(ops(rig.log, "stopVotes"), QStringList{"stopVotes 0"});
            // The finish is delayed for a roll call as well, so the session may be asked for its
            // state only after this wait.
            QVERIFY(finished.wait(15000));
            QVERIFY(rollCall->isVoteFinished());
        } else {
            // Here nobody stops the roll call; the start of a question ends it. The setting must
            // come through this way too.
            rig.controller.startVoteSession(nullptr);
        }
        QCOMPARE(rig.settings->getTimer(), timer);
        rig.stack->closeRollCallSession();
    }

    void captureBaseCode()
    {
        // Base code capture concerns the station alone, so the second source must show no capture
        // line.
        Rig rig({0, 3});
        rig.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        IVoteSession *question = rig.current();
        rig.controller.startCaptureBaseCode();
        // The capture gets a session of its own, which keeps its answers out of the question that
        // was current before.
        QVERIFY(rig.current() != question);
        QCOMPARE(ops(rig.log, "startCaptureBaseCode"), QStringList{"startCaptureBaseCode 0"});
        rig.controller.stopCaptureBaseCode();
        QCOMPARE(ops(rig.log, "stopCaptureBaseCode"), QStringList{"stopCaptureBaseCode 0"});
        QCOMPARE(ops(rig.log, "reInit").size(), 2);
        QCOMPARE(rig.current(), question); // the newest session is current again
    }

    void openSessionHandsOnTheResumedUuid()
    {
        Rig rig({0, 3});
        const QUuid resumed = QUuid::createUuid();
        // The resumed flag is what makes openSession pass the stack's id to the sources. The id
        // alone is not enough, as the second open further down shows.
        rig.stack->stackUuid = resumed;
        rig.stack->setResumed(true);
        // The second source answers with JSON, and its "id" is different from the resumed one.
        // That makes it visible that the stack takes over the id from the answer.
        rig.source(1).sessionReply =
            QStringLiteral("{\"id\":\"%1\"}").arg(QUuid::createUuid().toString()).toStdString();
        ErrResp err;
        rig.controller.openSession(err);
        QCOMPARE(rig.source(0).lastResumeUuid, resumed);
        QCOMPARE(rig.source(1).lastResumeUuid, resumed);
        // The flag serves one open only. It is cleared by the call, so the next open sends a null
        // id and begins a new session.
        QVERIFY(!rig.stack->isResumed());
        QCOMPARE(
            rig.stack->getStackUuid(),
            QUuid::fromString(QJsonDocument::fromJson(QByteArray::fromStdString(rig.source(1).sessionReply))
                                  .object()
                                  .value("id")
                                  .toString()));
        rig.log.clear();
        rig.controller.openSession(err);
        QVERIFY(rig.source(0).lastResumeUuid.isNull());
        // While a self-paced start is pending only stations open.
        rig.log.clear();
        // Setting the self-paced parameters is enough to mark a start as pending; no self-paced
        // session has been started here.
        rig.controller.setSppParameters(5, 0, "key", 60);
        rig.controller.openSession(err);
        QCOMPARE(ops(rig.log, "openSession"), QStringList{"openSession 0"});
    }

    void selfPacedQuizIdWraps()
    {
        Rig rig;
        // The first increment gives 0 and not 1. The 255 increments of the loop then lead to 255,
        // and one more goes back to 0, so the ids run from 0 to 255.
        rig.controller.incrementSppCounter();
        QCOMPARE(rig.controller.getSppQuizId(), 0);
        for (int i = 1; i < 256; ++i)
            rig.controller.incrementSppCounter();
        QCOMPARE(rig.controller.getSppQuizId(), 255);
        rig.controller.incrementSppCounter();
        QCOMPARE(rig.controller.getSppQuizId(), 0);
        QSignalSpy duration(&rig.controller, &Controller::sppDurationUpdatedSignal);
        rig.controller.updateSppDuration(120);
        QCOMPARE(duration.takeFirst().first().toInt(), 120);
    }

    void selfPacedStart()
    {
        Rig rig({0, 3});
        QSignalSpy start(rig.actions.actions[0], &QAction::triggered);
        // This does not start voting by itself. It sets the question type and triggers the first
        // action, and the start proper is made below by separate calls.
        rig.controller.startSppPolling();
        QCOMPARE(rig.parameters->questionType, 106);
        QCOMPARE(start.count(), 1);
        // The first argument is the number of questions, which the stack reports as 4 after the
        // start.
        rig.controller.setSppParameters(4, 0, "key", 60);
        rig.controller.incrementSppCounter();
        // First of two steps: the session and its first question exist and count as running, but
        // the sources have not been told. continueSetupSppVoteSession does that, so it must come
        // second.
        rig.controller.startSppVoteSession(nullptr, nullptr);
        QVERIFY(rig.stack->isSppSession());
        QCOMPARE(rig.stack->getNumOfQuestions(), 4u);
        QCOMPARE(rig.parameters->label, QString("Question 1"));
        QCOMPARE(rig.current()->getVoteStatus(), IVoteSessionMutators::Running);
        QVERIFY(ops(rig.log, "startVotes").isEmpty()); // started once the charts exist
        rig.controller.continueSetupSppVoteSession(nullptr, nullptr);
        QCOMPARE(ops(rig.log, "startVotes"), QStringList{"startVotes 0"});
        // The delayed finish of a quiz closes the toolbar.
        QSignalSpy close(rig.actions.actions[17], &QAction::triggered);
        rig.controller.stopVoteSession();
        QVERIFY(close.wait(10000));
        QVERIFY(rig.current()->isVoteFinished());
    }

    // The relay of base states: flags, states set before, the slot that
    // fires, and the signals that follow.
    void relay_data()
    {
        // The flags say whether web and cloud are enabled. The "before" slots bring up a state
        // whose signals are not counted, and "signalsEmitted" is the complete list expected from
        // the slot, apart from signals with parameters.
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QStringList>("signalsEmitted");
        const QStringList none;
        QTest::newRow("station found") << false << false << none << "remoteBaseFound"
                                       << QStringList{"oneBaseFound", "remoteBaseFoundSignal"};
        // With web enabled the station's own signal still goes out, but the combined oneBase
        // signal does not, since the station no longer speaks for the whole.
        QTest::newRow("station found, web")
            << true << false << none << "remoteBaseFound" << QStringList{"remoteBaseFoundSignal"};
        QTest::newRow("station found, cloud up") << false << true << QStringList{"nimbBaseConnected"}
                                                 << "remoteBaseFound" << QStringList{"remoteBaseFoundSignal"};
        QTest::newRow("station found, cloud down") << false << true << none << "remoteBaseFound"
                                                   << QStringList{"oneBaseFound", "remoteBaseFoundSignal"};
        // A connection also announces the base as found, so a listener that waits for oneBaseFound
        // gets it even if no separate found report came first.
        QTest::newRow("station connected")
            << false << false << none << "remoteBaseConnected"
            << QStringList{"oneBaseConnected", "oneBaseFound", "remoteBaseConnectedSignal"};
        QTest::newRow("station connected, web")
            << true << false << none << "remoteBaseConnected" << QStringList{"remoteBaseConnectedSignal"};
        QTest::newRow("station disconnected")
            << false << false << none << "remoteBaseDisconnected"
            << QStringList{"oneBaseDisconnected", "remoteBaseDisconnectedSignal"};
        QTest::newRow("station disconnected, web") << true << false << none << "remoteBaseDisconnected"
                                                   << QStringList{"remoteBaseDisconnectedSignal"};
        QTest::newRow("station disconnected, cloud") << false << true << none << "remoteBaseDisconnected"
                                                     << QStringList{"remoteBaseDisconnectedSignal"};
        QTest::newRow("frequencies free")
            << true << true << none << "remoteBaseFrequenciesFree"
            << QStringList{"oneBaseFrequenciesFree", "remoteBaseFrequenciesFreeSignal"};
        QTest::newRow("frequencies occupied")
            << false << false << none << "remoteBaseFrequenciesOccupied"
            << QStringList{"oneBaseFrequenciesOccupied", "remoteBaseFrequenciesOccupiedSignal"};
        QTest::newRow("firmware") << false << false << none << "remoteBaseFirmwareNotSupported"
                                  << QStringList{"oneBaseFirmwareNotSupported",
                                                 "remoteBaseFirmwareNotSupportedSignal"};
        // While web is off, its reports are dropped. The same slot with web on gives two signals
        // in the next row.
        QTest::newRow("web found, off") << false << false << none << "webBaseFound" << none;
        QTest::newRow("web found") << true << false << none << "webBaseFound"
                                   << QStringList{"oneBaseFound", "webBaseFoundSignal"};
        // The web source announces its connection through the station's signal name. Its found and
        // disconnected reports have names of their own.
        QTest::newRow("web connected") << true << false << none << "webBaseConnected"
                                       << QStringList{"oneBaseConnected", "remoteBaseConnectedSignal"};
        QTest::newRow("web disconnected") << true << false << none << "webBaseDisconnected"
                                          << QStringList{"oneBaseDisconnected", "webBaseDisconnectedSignal"};
        QTest::newRow("web frequencies free")
            << true << false << none << "webBaseFrequenciesFree"
            << QStringList{"oneBaseFrequenciesFree", "remoteBaseFrequenciesFreeSignal"};
        QTest::newRow("web session cancelled, off")
            << false << false << none << "webBaseConnectionErrorSessionCancelled" << none;
        QTest::newRow("web session cancelled")
            << true << false << none << "webBaseConnectionErrorSessionCancelled"
            << QStringList{"zuServerConnectionErrorSessionCancelled"};
        QTest::newRow("cloud found, station down")
            << false << true << none << "nimbBaseFound" << QStringList{"nimbBaseFoundSignal", "oneBaseFound"};
        QTest::newRow("cloud found, station up") << false << true << QStringList{"remoteBaseConnected"}
                                                 << "nimbBaseFound" << QStringList{"nimbBaseFoundSignal"};
        QTest::newRow("cloud connected, off")
            << false << false << none << "nimbBaseConnected" << QStringList{"nimbBaseConnectedSignal"};
        QTest::newRow("cloud connected, station down")
            << false << true << none << "nimbBaseConnected"
            << QStringList{"nimbBaseConnectedSignal", "oneBaseConnected"};
        // With the station already up, the cloud does not send oneBaseConnected again. The
        // station's connected signal is repeated in its place.
        QTest::newRow("cloud connected, station up")
            << false << true << QStringList{"remoteBaseConnected"} << "nimbBaseConnected"
            << QStringList{"nimbBaseConnectedSignal", "remoteBaseConnectedSignal"};
        QTest::newRow("cloud disconnected, station down")
            << false << true << none << "nimbBaseDisconnected"
            << QStringList{"nimbBaseDisconnectedSignal", "oneBaseDisconnected"};
        // Losing the cloud while the station is up gives no oneBaseDisconnected, because one base
        // is still there.
        QTest::newRow("cloud disconnected, station up")
            << false << true << QStringList{"remoteBaseConnected"} << "nimbBaseDisconnected"
            << QStringList{"nimbBaseDisconnectedSignal"};
        // Unlike the cancelled web session above, this one is passed on with both flags off. Both
        // arrive under the same signal name.
        QTest::newRow("cloud session cancelled")
            << false << false << none << "nimbBaseConnectionErrorSessionCancelled"
            << QStringList{"zuServerConnectionErrorSessionCancelled"};
        QTest::newRow("cloud course session failed")
            << false << false << none << "nimbBaseErrorCreateCourseSession"
            << QStringList{"createCourseSessionFailed"};
        QTest::newRow("checks passed") << false << false << none << "passBaseFirmwareAndNetworkChecking"
                                       << QStringList{"checkBaseFirmwareAndNetworkPassed"};
    }
    void relay()
    {
        QFETCH(bool, web);
        QFETCH(bool, cloud);
        QFETCH(QStringList, before);
        QFETCH(QString, slot);
        QFETCH(QStringList, signalsEmitted);
        Rig rig({0, 1, 2});
        rig.controller.setZuEnabled(web);
        rig.controller.setNimbEnabled(cloud);
        for (const QString &name : before)
            QVERIFY(QMetaObject::invokeMethod(&rig.controller, name.toLatin1().constData()));
        // The spies start only now. Setting a flag and running the "before" slots can emit signals
        // too, and these would otherwise be counted.
        rig.spyAllSignals();
        // The slot is called by the name in the row. A name that does not exist makes invokeMethod
        // return false, so a misspelt row fails instead of passing with an empty list.
        QVERIFY(QMetaObject::invokeMethod(&rig.controller, slot.toLatin1().constData()));
        signalsEmitted.sort();
        QCOMPARE(rig.emitted(), signalsEmitted);
    }

    // The sources' own bridges reach the relay.
    void bridgesAreConnected()
    {
        Rig rig({0, 1, 2});
        // Needed for the web part, since a web base found while web is off emits nothing. The
        // cloud's connected signal is sent even with its flag off.
        rig.controller.setZuEnabled(true);
        QSignalSpy web(&rig.controller, &Controller::webBaseFoundSignal);
        QSignalSpy station(&rig.controller, &Controller::remoteBaseFrequenciesOccupiedSignal);
        QSignalSpy cloud(&rig.controller, &Controller::nimbBaseConnectedSignal);
        rig.source(1).bridge->baseOpening();
        rig.source(0).bridge->frequenciesAreOccupied();
        rig.source(2).bridge->baseIsOpen();
        QCOMPARE(web.count(), 1);
        QCOMPARE(station.count(), 1);
        QCOMPARE(cloud.count(), 1);
    }

    void stationLossStopsPolling_data()
    {
        // Losing the station ends polling through the start and stop action, but only when web is
        // off; with web enabled the question goes on.
        QTest::addColumn<bool>("web");
        QTest::addColumn<int>("starts");
        QTest::newRow("station only") << false << 1;
        QTest::newRow("web enabled") << true << 0;
    }
    void stationLossStopsPolling()
    {
        QFETCH(bool, web);
        QFETCH(int, starts);
        Rig rig;
        rig.controller.setZuEnabled(web);
        rig.controller.startVoteSession(nullptr);
        QSignalSpy startStop(rig.actions.actions[0], &QAction::triggered);
        rig.controller.remoteBaseDisconnected();
        QCOMPARE(startStop.count(), starts);
        // The state is set directly so that the second loss meets a finished question. The count
        // must then stay where it was, at 1 or 0.
        rig.current()->setVoteStatus(IVoteSessionMutators::Finished);
        rig.controller.remoteBaseDisconnected(); // nothing runs: no trigger
        QCOMPARE(startStop.count(), starts);
    }

    void courseFlags_data()
    {
        // Setting a course flag makes the Controller announce again where things stand for the
        // sources that now count. A connection reported before the flag was set is remembered, as
        // the first row shows.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("signalsEmitted");
        const QStringList none;
        QTest::newRow("web, web up") << QStringList{"webBaseConnected"} << "web"
                                     << QStringList{"oneBaseConnected", "oneBaseFound"};
        // The station is up, but with web enabled only the web source counts, so the result is a
        // disconnect.
        QTest::newRow("web, web down")
            << QStringList{"remoteBaseConnected"} << "web" << QStringList{"oneBaseDisconnected"};
        QTest::newRow("cloud, cloud up")
            << QStringList{"nimbBaseConnected"} << "cloud" << QStringList{"oneBaseConnected", "oneBaseFound"};
        // For the cloud the station does count as a base, so no disconnect is sent; but nothing
        // new has connected either, so nothing is emitted.
        QTest::newRow("cloud, only station up") << QStringList{"remoteBaseConnected"} << "cloud" << none;
        QTest::newRow("cloud, nothing up") << none << "cloud" << QStringList{"oneBaseDisconnected"};
        QTest::newRow("none, station up") << QStringList{"remoteBaseConnected"} << "none"
                                          << QStringList{"oneBaseConnected", "oneBaseFound"};
    }
    void courseFlags()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, flag);
        QFETCH(QStringList, signalsEmitted);
        Rig rig({0, 1, 2});
        for (const QString &name : before)
            QVERIFY(QMetaObject::invokeMethod(&rig.controller, name.toLatin1().constData()));
        rig.spyAllSignals();
        // The "none" case still calls a setter, with false. The call itself brings on the
        // announcement, even though no flag was turned on before it.
        if (flag == "web")
            rig.controller.setZuEnabled(true);
        else if (flag == "cloud")
            rig.controller.setNimbEnabled(true);
        else
            rig.controller.setZuEnabled(false);
        signalsEmitted.sort();
        QCOMPARE(rig.emitted(), signalsEmitted);
    }

    void openConnectionsRunsEverySource()
    {
        Rig rig({0, 3});
        rig.spyAllSignals();
        rig.controller.openConnections();
        QCOMPARE(ops(rig.log, "run"), (QStringList{"run 0", "run 1"}));
        // The sources were run but have not reported a connection, so the only news is that no
        // base is connected.
        QCOMPARE(rig.emitted(), QStringList{"oneBaseDisconnected"});
    }

    void parseErrorResponse_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("desc");
        // The result is true when there is no error. It turns false either through an "error"
        // object in the reply or through the flag already set in the error argument.
        QTest::newRow("error") << "{\"error\":{\"code\":5,\"desc\":\"bad\"}}" << false << false << 5 << "bad";
        QTest::newRow("error without fields") << "{\"error\":{}}" << false << false << 0 << "";
        QTest::newRow("no error") << "{\"ok\":1}" << false << true << 0 << "";
        QTest::newRow("no error, flag set") << "{\"ok\":1}" << true << false << 0 << "";
        // Text that cannot be parsed counts as a reply without an error.
        QTest::newRow("not json") << "oops" << false << true << 0 << "";
    }
    void parseErrorResponse()
    {
        QFETCH(QString, reply);
        QFETCH(bool, flag);
        QFETCH(bool, result);
        QFETCH(int, code);
        QFETCH(QString, desc);
        Rig rig;
        // Leftovers of an earlier error. The rows that expect 0 and an empty text show that they
        // are reset even when the reply holds no error.
        rig.controller.lastErrorCode = 9;
        rig.controller.lastErrorDescription = "old";
        ErrResp err;
        err.bErr = flag;
        QCOMPARE(rig.controller.parseErrorResponse(reply, err), result);
        QCOMPARE(rig.controller.lastErrorCode, code);
        QCOMPARE(rig.controller.lastErrorDescription, desc);
    }

    void networkChecks_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("checks");
        // Up to three checks are made and the first success ends them. Two failures still give
        // true on the third check, while 100 failures give false after three.
        QTest::newRow("first answers") << 0 << true << 1;
        QTest::newRow("third answers") << 2 << true << 3;
        QTest::newRow("never answers") << 100 << false << 3;
    }
    void networkChecks()
    {
        QFETCH(int, failures);
        QFETCH(bool, result);
        QFETCH(int, checks);
        Rig station;
        // A missing source is not a failure: with nothing to check, the answer is true. The last
        // line of the test shows the same for the cloud.
        QVERIFY(station.controller.checkNetworkConnectionWithZuServer(false)); // no web source
        QVERIFY(station.controller.checkZuSession());
        Rig rig({0, 1});
        rig.source(1).networkFailures = failures;
        QCOMPARE(rig.controller.checkNetworkConnectionWithZuServer(true), result);
        QCOMPARE(rig.source(1).networkChecks, checks);
        QVERIFY(rig.controller.checkNetworkConnectionWithNimbServer(true));
    }

    void frequencyCheck_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<unsigned>("firmware");
        QTest::addColumn<bool>("firmwareIsZero");
        QTest::addColumn<bool>("scanTimeUsed");
        QTest::newRow("station without firmware") << QList<int>{0} << 0u << true << true;
        QTest::newRow("station with firmware") << QList<int>{0, 3} << 12u << false << true;
        // The source does report firmware 12, but it is not a station. The version therefore
        // counts as zero and no scan time is handed out.
        QTest::newRow("no station") << QList<int>{3} << 12u << true << false;
    }
    void frequencyCheck()
    {
        QFETCH(QList<int>, types);
        QFETCH(unsigned, firmware);
        QFETCH(bool, firmwareIsZero);
        QFETCH(bool, scanTimeUsed);
        Rig rig(types);
        // All sources get the same version, whatever their type, so the last row can show that a
        // version from a source other than a station is ignored.
        for (auto &source : rig.sources)
            source->firmware = firmware;
        rig.controller.soundFrequencies('A', 'B', true);
        const unsigned scanTime = scanTimeUsed ? rig.settings->getScanTime() : 0u;
        for (auto &source : rig.sources) {
            QCOMPARE(source->lastFirmwareIsZero, firmwareIsZero);
            QCOMPARE(source->lastScanTime, scanTime);
            QVERIFY(source->lastScan);
        }
        QCOMPARE(rig.controller.getBaseFirmwareVersion(), types.contains(0) ? int(firmware) : 0);
    }

    void settingsPushedToEverySource()
    {
        Rig rig({0, 3});
        rig.settings->setInstructorRemote("1A2B3C4D");
        // Drops whatever the change of the remote may have logged, so that the comparison sees the
        // push alone.
        rig.log.clear();
        rig.settings->emitSettingsUpdated(false, true);
        const QString f1 = rig.settings->getFrequency(1), f2 = rig.settings->getFrequency(2);
        const QString welcome = rig.settings->getWelcomeMessage();
        QStringList expected;
        // The push goes source by source: all three calls for source 0, then the three for source
        // 1. The full log is compared, so a changed order of calls fails here.
        for (int id : {0, 1})
            expected << QString("setInstructorRemoteId 1A2B3C4D %1").arg(id)
                     << QString("changeFrequencies %1%2 1A2B3C4D %3").arg(f1, f2).arg(id)
                     << QString("setWelcomeMessage %1 %2").arg(welcome).arg(id);
        QCOMPARE(rig.log, expected);
    }

    // The password of a log-in goes to the service and is not kept for the
    // keep-alive request.
    void keepAliveKeepsNoPassword()
    {
        Rig rig({0, 2});
        ErrResp err;
        rig.controller.login("me@example.org", "secret", err);
        QCOMPARE(rig.source(1).lastPassword, QString("secret"));
        rig.controller.sendKeepConnectionAliveRequest();
        QCOMPARE(ops(rig.log, "keepConnectionAlive"), QStringList{"keepConnectionAlive 1"});
        QCOMPARE(rig.source(1).lastEmail, QString("me@example.org"));
        // The request overwrites the password noted at the log-in, so an empty value here is what
        // the keep-alive request itself passed on.
        QVERIFY(rig.source(1).lastPassword.isEmpty());
    }

    void closeSessionFinishesAndClosesEverySource()
    {
        Rig rig({0, 3});
        rig.controller.startVoteSession(nullptr);
        rig.controller.closeSession();
        // No wait is needed: closing finishes the question at once and does not leave it to the
        // delayed finish that an ordinary stop uses.
        QVERIFY(rig.current()->isVoteFinished());
        QCOMPARE(ops(rig.log, "closeSession"), (QStringList{"closeSession 0", "closeSession 1"}));
        QCOMPARE(ops(rig.log, "stopVotes").size(), 2);
    }

    void screenshotsReachCloudSourcesOnly()
    {
        // Two cloud sources among other types, one within the first three and one after them.
        Rig rig({0, 2, 3, 2});
        rig.controller.startVoteSession(nullptr);
        rig.controller.sendScreenshot(nullptr);
        QCOMPARE(ops(rig.log, "sendScreenshot"), QStringList{"sendScreenshot 1"}); // the fourth takes no part
    }
};

// Creates the application object, which the timers and event loops used above need, and runs the
// tests.
QTEST_MAIN(TestController)
#include "tst_controller.moc"
