// A class meeting with two vote sources in the Controller: the base station
// (the voting engine over the emulated station) and the cloud source
// (against the cloud peer, a short polling cycle). Phone answers and key
// presses reach the same question's tally and the same vote signals.
#include "engine/enginerig.h"
#include "engine/vote/totalanswers.h"
#include "nimbbaserig.h"

#include <QJsonArray>
#include <QtTest>

using namespace nimbbase;

namespace {

// Builds one entry for the peer's answer list. The tests pass ids and answers in lower case and
// expect the tally in upper case: "phone-1" with "b" is counted as PHONE-1 with B.
QJsonObject phoneAnswer(const QString &user, const QString &raw)
{
    return QJsonObject{{"userId", user}, {"rawAnswer", raw}, {"questionType", 1}};
}

} // namespace

// A single long test walks through one meeting: both sources are registered, a session is opened,
// two questions are asked and ended, and the session is closed. Each step depends on the state
// left by the one before, so the order cannot be changed freely.
class TestNimbBaseMeeting : public QObject
{
    Q_OBJECT

    NimbPeer cloud;

private slots:
    void initTestCase() { cloud.setUp(); }

    void phonesAndStationInOneTally()
    {
        EngineRig engine;
        // The engine's global file, with the cloud service beside it.
        cloud.writeGlobalConfig(WorkingFolder::sppOneMcQuestion(false));
        BallotixSettings *settings = engine.settings.get();
        const QString course = QDir::currentPath() + QStringLiteral("/Classes/Course");
        QDir().mkpath(course + QStringLiteral("/SessionData"));
        settings->setCurrentCoursePath(course);

        VoteSessionStack stack(&engine.voteEvents, settings);
        TagProtocol protocol;
        BallotixNimbManager manager(settings);
        NoSleep noSleep;
        NimbClickerAPI api(nullptr, &manager, &protocol, false, &noSleep);
        BaseManagementEventsQt nimbEvents;
        // Held by a unique_ptr so that the test can end this source explicitly, before the stack
        // goes out of scope.
        auto phones = std::make_unique<BallotixNimbBase>(&nimbEvents, &api, &manager, engine.variables.get(),
                                                         nullptr, nullptr, new ShortCycle);
        ActionList actions(engine.variables.get());
        Controller controller(settings, &stack, new SessionsParameters, nullptr, &manager, &actions);
        controller.addBaseInterface(engine.source.get());
        phones->registerWith(&controller, true);
        QCOMPARE(controller.getSources().size(), 2);

        // The account and the course id are stored before the session is opened, since the manager
        // must already report the course as enabled for the cloud source to take part.
        NimbPeer::storeAccount();
        settings->setCourseId(fixtureCourse);
        QVERIFY(manager.isNimbCourseEnabled());
        ErrResp err;
        controller.openSession(err);
        QVERIFY(!err.bErr);
        // The session id is the last part of the request path. The stack must have filed the same
        // id under the cloud source, and closing the session must use it again.
        const QString sessionId = cloud.peer->requestsTo("GET", sessionPath).last().path.section('/', -1);
        QCOMPARE(stack.getSourceSession(phones->getSourceId()), sessionId);
        QVERIFY(runUntilOpen(engine));

        QStringList received;
        connect(&engine.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal, this,
                [&](const QString &clickerID) { received << clickerID; });
        VoteSender keys(engine.device);
        const QString station7 = remoteText(studentRemote(7));

        // First question: one phone answer, one key press.
        cloud.peer->setAnswers(QJsonArray{phoneAnswer("phone-1", "b")});
        controller.startVoteSession(nullptr);
        IVoteSession *first = stack.currentSession;
        // The key press waits until the emulated station is voting, because starting the question
        // in the Controller does not mean that the station has begun.
        QTRY_VERIFY_WITH_TIMEOUT(engine.device->state().voting, 10000);
        keys.send({{studentRemote(7), 'A'}});
        QTRY_COMPARE_WITH_TIMEOUT(first->getTotalAnswers()->getTotalVotes(), 2, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 10000);
        // Compared as sets, because the two sources deliver independently and either answer may
        // arrive first.
        QCOMPARE(QSet<QString>(received.begin(), received.end()), (QSet<QString>{"PHONE-1", station7}));
        QCOMPARE(first->getTotalAnswers()->getAnswerOfRemote("PHONE-1"), QStringLiteral("B"));
        QCOMPARE(first->getTotalAnswers()->getAnswerOfRemote(station7), QStringLiteral("A"));
        controller.stopVoteSession();
        // The next question must not start until the cloud source has finished ending this one.
        QTRY_VERIFY_WITH_TIMEOUT(phones->isNimbSessionReady(), 15000);

        // Second question: the phones answer anew; the first keeps its two.
        received.clear();
        // The new list replaces the old one. phone-1 changes from B to C and phone-2 joins, so
        // with one key press the second tally reaches 3.
        cloud.peer->setAnswers(QJsonArray{phoneAnswer("phone-1", "c"), phoneAnswer("phone-2", "d")});
        controller.startVoteSession(nullptr);
        IVoteSession *second = stack.currentSession;
        QVERIFY(second != first);
        QTRY_VERIFY_WITH_TIMEOUT(engine.device->state().voting, 10000);
        keys.send({{studentRemote(8), 'E'}});
        QTRY_COMPARE_WITH_TIMEOUT(second->getTotalAnswers()->getTotalVotes(), 3, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, 10000);
        QCOMPARE(second->getTotalAnswers()->getAnswerOfRemote("PHONE-1"), QStringLiteral("C"));
        QCOMPARE(second->getTotalAnswers()->getAnswerOfRemote("PHONE-2"), QStringLiteral("D"));
        QCOMPARE(second->getTotalAnswers()->getAnswerOfRemote(remoteText(studentRemote(8))),
                 QStringLiteral("E"));
        // Checked after the second question has all its votes, so a late answer that landed in the
        // first tally would show as a third vote.
        QCOMPARE(first->getTotalAnswers()->getTotalVotes(), 2);
        controller.stopVoteSession();
        QTRY_VERIFY_WITH_TIMEOUT(phones->isNimbSessionReady(), 15000);

        // Each question was ended in the service, by its own id.
        QStringList ended;
        for (const CloudPeerRequest &r :
             cloud.peer->requestsTo("PUT", QStringLiteral("/sarvon/v7/question/end/")))
            ended << r.path.section('/', -1);
        // Only the last two requests are compared, so any earlier one does not matter. Their order
        // must match the order of the questions.
        QCOMPARE(ended.mid(ended.size() - 2),
                 (QStringList{first->getUuid().toString(QUuid::WithoutBraces),
                              second->getUuid().toString(QUuid::WithoutBraces)}));
        controller.closeSession();
        QCOMPARE(cloud.peer->requestsTo("PUT", QStringLiteral("/sarvon/v1/session/end/"))
                     .last()
                     .path.section('/', -1),
                 sessionId);
        QCOMPARE(stack.getUsageCount(), 0);
        // The engine and the cloud source end before the stack they feed.
        engine.shutDown();
        phones.reset();
    }
};

QTEST_MAIN(TestNimbBaseMeeting)
#include "tst_nimbbasemeeting.moc"
