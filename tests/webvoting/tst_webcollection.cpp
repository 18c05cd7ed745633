// The web vote source's sessions and vote collection through the real
// Controller and session stack, its collector on its own thread against
// the scripted protocol: the three fetches after a question stops, late
// answers for earlier questions, answers without a student, the web session's end, the network and
// frequency checks, and a source destroyed while it collects.
#include "engine/vote/ivoteelement.h"
#include "engine/vote/totalanswers.h"
#include "websourcerig.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Poll = ScriptedProtocolWebClicker::Poll;

// A question's vote session in the rig's stack, numbered for the source.
IVoteSession *newQuestion(WebSourceRig &rig, int number)
{
    const unsigned int id = rig.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
    IVoteSession *session = rig.stack->getVoteSessionById(id);
    session->setBaseQuestionNumber(number, rig.source->getSourceId());
    return session;
}

QString answerOf(IVoteSession *session, const QString &student)
{
    return session->getTotalAnswers()->getAnswerOfRemote(student);
}

} // namespace

class TestWebCollection : public QObject
{
    Q_OBJECT

private slots:
    // One question: its answers reach the tally while it runs; once it
    // stops the collector fetches exactly three more times and releases the
    // session, so a waiting stack clear returns.
    void questionRoad()
    {
        WebSourceRig rig;
        rig.enableCourse();
        rig.listCourse("W-77");
        // An answer without a student is no vote.
        rig.protocol.script("FetchVotes", {ScriptedProtocolWebClicker::votesReply(
                                              {{"1", "A", "s1"}, {"1", "D", ""}, {"1", "B", "s2"}})});
        rig.protocol.setReply("FetchVotes", ScriptedProtocolWebClicker::votesReply(
                                                {{"1", "A", "s1"}, {"1", "C", "s2"}, {"1", "E", ""}}));
        ErrResp err;
        rig.controller.openSession(err);
        const int id = rig.source->getSourceId();
        QCOMPARE(rig.stack->getSourceSession(id), QString("W-77"));
        QCOMPARE(rig.protocol.calls().back().arguments, std::vector<std::string>{"Course"});

        rig.protocol.closeGate("FetchVotes", 3);
        rig.controller.startVoteSession(nullptr);
        IVoteSession *session = rig.stack->getCurrentVoteSession();
        QCOMPARE(rig.source->questionNumber(), 1);
        QCOMPARE(rig.parameters->serviceSessionText, QString("W-77"));
        QVERIFY(rig.protocol.waitAtGate(10000));
        QCOMPARE(answerOf(session, "s1"), QString("A"));
        QCOMPARE(answerOf(session, "s2"), QString("C"));
        QCOMPARE(session->getVotes().size(), 3);
        for (IVoteElement *vote : session->getVotes())
            QVERIFY(!vote->getClickerID().empty());
        QCOMPARE(rig.protocol.calls().back().arguments, std::vector<std::string>{"W-77"});
        QCOMPARE(rig.protocol.calls().back().email, QByteArray("ada@example.edu").toBase64().toStdString());

        rig.controller.stopVoteSession();
        QCOMPARE(session->getVoteStatus(), IVoteSessionMutators::Stopping);
        QCOMPARE(rig.protocol.count("stopPolling"), 1);
        QCOMPARE(rig.source->questionNumber(), -1);
        rig.protocol.openGate();
        QVERIFY(rig.stack->waitUnusage());
        QCOMPARE(rig.protocol.count("FetchVotes"), 6);
        QCOMPARE(rig.stack->getUsageCount(), 0);
        QCOMPARE(rig.source->intakeCount(), 1);

        // The next session forgets the intakes.
        rig.controller.openSession(err);
        QCOMPARE(rig.source->intakeCount(), 0);
    }

    void startWithoutWebSession()
    {
        WebSourceRig rig;
        IVoteSession *session = newQuestion(rig, 1);
        SessionsParameters parameters;
        QVERIFY(!rig.source->startVotes(session, rig.source->getSourceId(), &parameters));
        QCOMPARE(session->getVoteStatus(), IVoteSessionMutators::NotStarted);
        QVERIFY(parameters.serviceSessionText.isEmpty());
        QVERIFY(rig.protocol.calls().empty());
        QCOMPARE(rig.source->intakeCount(), 0);
        // Nor may a course that is not a web course open one.
        ErrResp err;
        QCOMPARE(rig.source->openSession("Course", QString(), QUuid(), err), std::string());
        QVERIFY(rig.protocol.calls().empty());
    }

    // Answers for any question of the web session whose intake is filed
    // reach it; "IdX" that is no number is question 0; unknown numbers are
    // dropped. Stopping question 0 or none is refused.
    void answersByQuestion()
    {
        WebSourceRig rig;
        rig.enableCourse();
        rig.listCourse("W-5");
        ErrResp err;
        QCOMPARE(rig.source->openSession("Course", QString(), QUuid(), err), std::string("W-5"));
        const int id = rig.source->getSourceId();
        SessionsParameters parameters;

        IVoteSession *first = newQuestion(rig, 1);
        rig.protocol.closeGate("FetchVotes", 1);
        QVERIFY(rig.source->startVotes(first, id, &parameters));
        QCOMPARE(first->getVoteStatus(), IVoteSessionMutators::Running);
        QVERIFY(rig.protocol.waitAtGate(10000));
        QVERIFY(rig.source->stopVotes(first, id, &parameters));
        QCOMPARE(rig.protocol.calls().back().arguments, (std::vector<std::string>{"1", "W-5"}));
        first->setVoteStatus(IVoteSessionMutators::Stopping);
        rig.protocol.openGate();
        QVERIFY(rig.stack->waitUnusage());
        QCOMPARE(rig.protocol.count("FetchVotes"), 4);

        rig.protocol.setReply("FetchVotes",
                              ScriptedProtocolWebClicker::votesReply(
                                  {{"1", "D", "late"}, {"x", "E", "zero"}, {"7", "B", "nobody"}}));
        IVoteSession *zero = newQuestion(rig, 0);
        QVERIFY(rig.source->startVotes(zero, id, &parameters));
        QTRY_COMPARE(answerOf(first, "late"), QString("D"));
        QTRY_COMPARE(answerOf(zero, "zero"), QString("E"));
        QCOMPARE(answerOf(first, "nobody") + answerOf(zero, "nobody"), QString());
        QCOMPARE(answerOf(zero, "late"), QString());

        const int stops = rig.protocol.count("stopPolling");
        QVERIFY(!rig.source->stopVotes(zero, id, &parameters));
        QCOMPARE(rig.source->questionNumber(), -1);
        QVERIFY(!rig.source->stopVotes(zero, id, &parameters));
        QCOMPARE(rig.protocol.count("stopPolling"), stops);
        zero->setVoteStatus(IVoteSessionMutators::Stopping);
        QVERIFY(rig.stack->waitUnusage());
        // Both intakes stay filed until the next session.
        QCOMPARE(rig.source->intakeCount(), 2);
    }

    void sessionEnds()
    {
        WebSourceRig rig;
        rig.enableCourse();
        rig.listCourse("W-9");
        // A web course the service does not list opens no session.
        rig.protocol.script("fetchCourseList",
                            {ScriptedProtocolWebClicker::courseListReply({{"Other", "1", "E", "", ""}})});
        ErrResp err;
        QCOMPARE(rig.source->openSession("Course", QString(), QUuid(), err), std::string());
        QCOMPARE(rig.protocol.count("startSession"), 0);

        rig.source->openSession("Course", QString(), QUuid(), err);
        rig.source->closeSession(err);
        QVERIFY(rig.source->webSessionId().isEmpty());
        QCOMPARE(rig.protocol.count("closeSession"), 1);
        rig.source->closeSession(err);
        QCOMPARE(rig.protocol.count("closeSession"), 1);

        // The check opens a session and closes it again.
        QVERIFY(rig.controller.checkZuSession());
        QCOMPARE(rig.protocol.count("startSession"), 2);
        QCOMPARE(rig.protocol.count("closeSession"), 2);
        QVERIFY(rig.source->webSessionId().isEmpty());

        // A course the service does not list: false, and an open session's
        // ID is dropped.
        rig.source->openSession("Course", QString(), QUuid(), err);
        QCOMPARE(rig.source->webSessionId(), QString("W-9"));
        rig.protocol.setReply("fetchCourseList",
                              ScriptedProtocolWebClicker::courseListReply({{"Other", "1", "E", "", ""}}));
        QVERIFY(!rig.controller.checkZuSession());
        QVERIFY(rig.source->webSessionId().isEmpty());
        QCOMPARE(rig.protocol.count("startSession"), 3);

        // Not a web course: nothing is asked.
        QFile::remove(WebConfigManager::filePath());
        const size_t calls = rig.protocol.calls().size();
        QVERIFY(!rig.source->checkZuSession("Course"));
        QCOMPARE(rig.protocol.calls().size(), calls);
    }

    void networkCheck()
    {
        WebSourceRig rig;
        rig.protocol.scriptPings("TF", false);
        QVERIFY(rig.source->checkNetworkConnectionWithServer("Course", false));
        QCOMPARE(rig.protocol.pings(), 0);
        QVERIFY(rig.source->checkNetworkConnectionWithServer("Course", true));
        rig.enableCourse();
        QVERIFY(!rig.source->checkNetworkConnectionWithServer("Course", false));
        QCOMPARE(rig.protocol.pings(), 2);
    }

    // The service has no radio: the check ends free, on real timers.
    void frequencyCheck()
    {
        WebSourceRig rig;
        QSignalSpy free(&rig.events, &BaseManagementQtSignals::frequenciesAreFreeSignal);
        rig.source->soundFrequencies(0, 'A', 'B', false, false);
        rig.source->soundFrequencies(0, 'A', 'B', false, true);
        QCOMPARE(free.count(), 0);
        QVERIFY(free.wait(5000));
        QCoreApplication::processEvents();
        QCOMPARE(free.count(), 1);

        QElapsedTimer clock;
        clock.start();
        rig.source->soundFrequencies(2, 'A', 'B', false, true);
        QVERIFY(free.wait(10000));
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(free.count(), 2);
    }

    // The collector of a question still running is interrupted and joined:
    // no fetch after the source is gone, and the session released.
    void destroyedWhileCollecting()
    {
        WebSourceRig rig;
        rig.enableCourse();
        rig.listCourse("W-3");
        rig.protocol.setReply("FetchVotes", ScriptedProtocolWebClicker::votesReply({{"1", "A", "s1"}}));
        ErrResp err;
        rig.source->openSession("Course", QString(), QUuid(), err);
        SessionsParameters parameters;
        IVoteSession *session = newQuestion(rig, 1);
        QVERIFY(rig.source->startVotes(session, rig.source->getSourceId(), &parameters));
        QTRY_VERIFY(rig.protocol.count("FetchVotes") >= 2);
        QCOMPARE(rig.stack->getUsageCount(), 1);
        rig.source.reset();
        const int fetches = rig.protocol.count("FetchVotes");
        QCOMPARE(rig.stack->getUsageCount(), 0);
        QCOMPARE(answerOf(session, "s1"), QString("A"));
        QCOMPARE(rig.protocol.count("FetchVotes"), fetches);
    }
};

QTEST_MAIN(TestWebCollection)
#include "tst_webcollection.moc"
