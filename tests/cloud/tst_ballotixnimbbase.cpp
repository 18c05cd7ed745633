// The cloud vote source against the cloud peer: which fetched answers become
// votes of the question's session, how many fetches a question makes, the
// stop (the end, then the final fetch; a stalled service), what a failed
// set-up leaves, a GUI request held while a collection runs, the frequency
// check, and the switch that keeps it out of the Controller.
#include "core/buildswitches.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivotesession.h"
#include "nimbbaserig.h"
#include "sessions/votesessionstackexporter.h"
#include "sessions/votesessionstackprocess.h"
#include "support/logcapture.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace nimbbase;

namespace {

QByteArray answer(const QString &user, const QString &raw, int type = 1)
{
    QJsonObject object{{"userId", user}, {"rawAnswer", raw}, {"answerDeviceType", "PHONE"}};
    if (type > 0)
        object.insert("questionType", type);
    return QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Compact);
}

QJsonObject answerObject(const QString &user, const QString &raw)
{
    return QJsonObject{{"userId", user}, {"rawAnswer", raw}, {"questionType", 1}};
}

QStringList votesOf(IVoteSession *session)
{
    QStringList votes;
    for (IVoteElement *vote : session->getVotes())
        votes << QString::fromStdString(vote->getClickerID() + "=" + vote->getAnswer());
    return votes;
}

// What the polling state does when a question ends: the stack goes to the
// course's session file once the vote session is finished.
struct StoredSession
{
    explicit StoredSession(NimbRig &rig)
        : rig(rig), process(&rig.stack), exporter(&rig.stack, &process, &rig.settings),
          stored(&rig.events, &VoteEventsQtSignals::voteStoppedSignal)
    {
        rig.settings.setSessionName(QStringLiteral("L2403141005"));
        process.setExporter(&exporter);
        rig.stack.setProcess(&process);
        QObject::connect(&rig.events, &VoteEventsQtSignals::voteStoppedSignal, &context,
                         [this] { process.storeData(QString()); });
    }

    // The file's votes as "id=answer"; phone students are "#" and their id.
    QStringList voters() const
    {
        const QString folder = rig.settings.getCurrentCoursePath() + QStringLiteral("/SessionData/");
        const QStringList files = QDir(folder).entryList({"*.xml"});
        if (files.size() != 1)
            return {QStringLiteral("files: %1").arg(files.size())};
        QDomDocument document;
        QFile file(folder + files.first());
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return {QStringLiteral("unreadable")};
        QStringList voters;
        const QDomNodeList votes = document.elementsByTagName(QStringLiteral("v"));
        for (int i = 0; i < votes.size(); ++i)
            voters << votes.at(i).toElement().attribute(QStringLiteral("id")) + QLatin1Char('=') +
                          votes.at(i).toElement().attribute(QStringLiteral("ans"));
        return voters;
    }

    NimbRig &rig;
    VoteSessionStackProcess process;
    VoteSessionStackExporter exporter;
    QSignalSpy stored;
    QObject context;
};

} // namespace

class TestBallotixNimbBase : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    NimbPeer cloud;

    int fetches() const { return cloud.peer->countRequests("GET", answersPath); }

    // The answers fetches and the ends of the questions, in the order the
    // peer took them: "fetch" or "end", and the question's place in the list.
    QStringList traffic(const QList<IVoteSession *> &questions) const
    {
        QStringList ids;
        for (IVoteSession *question : questions)
            ids << question->getUuid().toString(QUuid::WithoutBraces);
        const QString endPath = questionPath + QStringLiteral("end/");
        QStringList seen;
        for (const CloudPeerRequest &r : cloud.peer->requestsTo(QByteArray())) {
            if (r.path == answersPath && ids.contains(r.query.queryItemValue("questionId")))
                seen << QStringLiteral("fetch %1").arg(ids.indexOf(r.query.queryItemValue("questionId")));
            else if (r.path.startsWith(endPath) && ids.contains(r.path.mid(endPath.size())))
                seen << QStringLiteral("end %1").arg(ids.indexOf(r.path.mid(endPath.size())));
        }
        return seen;
    }

    // Opens the class session and starts one question of the given type.
    static IVoteSession *startQuestion(NimbRig &rig, int type = 102)
    {
        ErrResp err;
        rig.controller.openSession(err);
        if (err.bErr)
            return nullptr;
        rig.parameters->questionType = type;
        rig.controller.startVoteSession(nullptr);
        return rig.stack.currentSession;
    }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<WorkingFolder>();
        cloud.setUp();
        cloud.writeGlobalConfig();
    }

    void init()
    {
        cloud.peer->clearScripts();
        cloud.peer->setAnswers(CloudPeer::fixture("answers.json").toArray());
    }

    // Each row: the answers replies of the fetches in order; the votes the
    // question's session receives, as "remote=answer".
    void answers_data()
    {
        QTest::addColumn<int>("questionType");
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<QStringList>("votes");
        QTest::newRow("multiple choice upper-cased")
            << 102 << QList<QByteArray>{answer("u1", "b")} << QStringList{"U1=B"};
        QTest::newRow("short answer upper-cased")
            << 104 << QList<QByteArray>{answer("u1", "ab", 3)} << QStringList{"U1=AB"};
        QTest::newRow("numeric keeps its form")
            << 103 << QList<QByteArray>{answer("u1", "3.50", 2)} << QStringList{"U1=3.50"};
        QTest::newRow("user id upper-cased")
            << 102 << QList<QByteArray>{answer("ab12", "c")} << QStringList{"AB12=C"};
        QTest::newRow("no question type")
            << 102 << QList<QByteArray>{answer("u1", "d", 0)} << QStringList{"U1=D"};
        QTest::newRow("empty answer")
            << 102 << QList<QByteArray>{answer("u1", ""), "[{\"userId\":\"u2\"}]"} << QStringList();
        QTest::newRow("one answer fetched five times")
            << 102 << QVector<QByteArray>(5, answer("u1", "A")).toList() << QStringList{"U1=A"};
        QTest::newRow("A, B, A") << 102
                                 << QList<QByteArray>{answer("u1", "A"), answer("u1", "B"), answer("u1", "A")}
                                 << QStringList{"U1=A", "U1=B", "U1=A"};
        QTest::newRow("no JSON, the loop goes on")
            << 102 << QList<QByteArray>{"Exception thrown", "<html>busy</html>", answer("u1", "e")}
            << QStringList{"U1=E"};
    }
    void answers()
    {
        QFETCH(int, questionType);
        QFETCH(QList<QByteArray>, replies);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        // Later scripts are consulted first: the replies in order, then "[]".
        cloud.peer->script("GET", answersPath, {200, "[]"});
        for (int i = replies.size() - 1; i >= 0; --i)
            cloud.peer->script("GET", answersPath, {200, replies.at(i), 0, false, false, 1});
        const int before = fetches();
        LogCapture log;
        IVoteSession *question = startQuestion(rig, questionType);
        QVERIFY(question);
        QVERIFY(!rig.source->isNimbSessionReady());
        for (int i = 1; i <= replies.size(); ++i) {
            QVERIFY(rig.stepped->waitEntered(i));
            if (i < replies.size())
                rig.stepped->release();
        }
        rig.controller.stopVoteSession();
        rig.stepped->release();
        QTRY_VERIFY_WITH_TIMEOUT(rig.source->isNimbSessionReady(), 15000);
        // One more fetch after the stop.
        QCOMPARE(fetches() - before, replies.size() + 1);
        QTEST(votesOf(question), "votes");
        QCOMPARE(rig.stack.getUsageCount(), 0);
        // Neither the reply nor the students' ids as sent reach the log (the
        // vote session names its remotes, upper-cased, on its own).
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("rawAnswer")) && !line.contains(QLatin1String("userId")) &&
                         !line.contains(QLatin1String("u1")) && !line.contains(QLatin1String("ab12")),
                     qPrintable(line));
    }

    // A question stopped at once is ended in the service and fetched once
    // more (its first fetch, cut short by the stop, may not reach the
    // service); the next question starts only after that collection's last
    // fetch, so none of its fetches ask for the next question's answers.
    void stoppedAtOnceThenTheNext()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        rig.stepped->runFree();
        IVoteSession *first = startQuestion(rig);
        QVERIFY(first);
        rig.controller.stopVoteSession();
        rig.controller.startVoteSession(nullptr);
        IVoteSession *second = rig.stack.currentSession;
        QVERIFY(second != first);
        rig.controller.stopVoteSession();
        QTRY_VERIFY_WITH_TIMEOUT(rig.source->isNimbSessionReady(), 15000);

        QStringList created;
        for (const CloudPeerRequest &r : cloud.peer->requestsTo("PUT", questionPath))
            if (!r.path.contains(QLatin1String("/end/")))
                created << r.path.section('/', -1);
        QCOMPARE(first->getUuid().toString(QUuid::WithoutBraces), created.at(created.size() - 2));
        QCOMPARE(second->getUuid().toString(QUuid::WithoutBraces), created.last());
        QStringList seen = traffic({first, second});
        for (const QString &question : {QStringLiteral("0"), QStringLiteral("1")}) {
            while (!seen.isEmpty() && seen.first() == "fetch " + question)
                seen.removeFirst();
            QCOMPARE(seen.mid(0, 2), (QStringList{"end " + question, "fetch " + question}));
            seen = seen.mid(2);
        }
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(", ")));
    }

    // At the stop the question is ended in the service first, then fetched
    // once more: the answer the service took after the last polling fetch,
    // until the end (U3), reaches the session file before the question is
    // finished and stored. The stop comes during a slow polling fetch,
    // which the final one supersedes. An answer without a student becomes
    // no vote.
    void finalFetchFollowsTheEnd()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        StoredSession session(rig);
        const QJsonArray polled{answerObject("u1", "a"), answerObject("u2", "b")};
        cloud.peer->setAnswers(polled);
        cloud.peer->setAnswersAtEnd(QJsonArray(polled)
                                    << answerObject("u3", "c")
                                    << QJsonObject{{"userId", QJsonValue()}, {"rawAnswer", "a"}}
                                    << QJsonObject{{"rawAnswer", "b"}});
        IVoteSession *question = startQuestion(rig);
        QVERIFY(question);
        QVERIFY(rig.stepped->waitEntered(1));
        QCOMPARE(votesOf(question), (QStringList{"U1=A", "U2=B"}));
        cloud.peer->script("GET", answersPath, {200, QJsonDocument(polled).toJson(), 1000, false, false, 1});
        const int before = fetches();
        rig.stepped->release();
        QTRY_COMPARE_WITH_TIMEOUT(fetches(), before + 1, 10000);
        QElapsedTimer clock;
        clock.start();
        rig.controller.stopVoteSession();
        QVERIFY(session.stored.wait(Controller::finalFetchLimit + 5000));
        QVERIFY2(clock.elapsed() < Controller::finalFetchLimit, "finished by the bound, not by the fetch");
        QTRY_VERIFY_WITH_TIMEOUT(rig.source->isNimbSessionReady(), 15000);
        QCOMPARE(traffic({question}), (QStringList{"fetch 0", "fetch 0", "end 0", "fetch 0"}));
        QCOMPARE(votesOf(question), (QStringList{"U1=A", "U2=B", "U3=C"}));
        QCOMPARE(session.voters(), (QStringList{"#U1=A", "#U2=B", "#U3=C"}));
    }

    // A stop while the service stalls: the GUI thread waits for no reply
    // (the event loop keeps its pulse), a polling fetch under way is cut
    // short so that the end goes out at once, and the question is finished
    // by the bound, counted from the stop, with what has arrived. The
    // transport's own bound (10 s) is left as it is.
    void stopWithAStalledService_data()
    {
        QTest::addColumn<bool>("underWayStalls");
        QTest::addColumn<bool>("finalStalls");
        QTest::newRow("fetch under way stalls") << true << false;
        QTest::newRow("final fetch stalls") << false << true;
        QTest::newRow("both") << true << true;
    }
    void stopWithAStalledService()
    {
        QFETCH(bool, underWayStalls);
        QFETCH(bool, finalStalls);
        const int bound = 2500;
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        rig.controller.setFinalFetchLimit(bound);
        cloud.peer->setAnswers(QJsonArray{answerObject("u1", "a")});
        IVoteSession *question = startQuestion(rig);
        QVERIFY(question);
        QVERIFY(rig.stepped->waitEntered(1));
        cloud.peer->setAnswers(QJsonArray{answerObject("u1", "a"), answerObject("u2", "b")});
        if (underWayStalls || finalStalls)
            cloud.peer->script("GET", answersPath,
                               {200, "[]", 0, false, true, int(underWayStalls) + int(finalStalls)});
        if (underWayStalls) {
            const int before = fetches();
            rig.stepped->release();
            QTRY_COMPARE_WITH_TIMEOUT(fetches(), before + 1, 10000);
        }

        LogCapture log;
        qint64 finishedAt = -1;
        qint64 longestGap = 0;
        QElapsedTimer sinceStop;
        QElapsedTimer sinceTick;
        QTimer pulse;
        pulse.setInterval(20);
        connect(&pulse, &QTimer::timeout, this, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        connect(&rig.events, &VoteEventsQtSignals::voteStoppedSignal, this,
                [&] { finishedAt = sinceStop.elapsed(); });
        sinceStop.start();
        sinceTick.start();
        pulse.start();
        rig.controller.stopVoteSession();
        const qint64 stopCall = sinceStop.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(finishedAt >= 0, bound + 15000);
        pulse.stop();
        QVERIFY2(stopCall < 500, qPrintable(QStringLiteral("Stop took %1 ms").arg(stopCall)));
        QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("the event loop stood %1 ms").arg(longestGap)));
        QVERIFY2(finishedAt <= bound + 250,
                 qPrintable(QStringLiteral("finished after %1 ms").arg(finishedAt)));
        QVERIFY(question->isVoteFinished());
        // Ended in the service in every row, before the final fetch.
        const QStringList ended{"fetch 0", "end 0", "fetch 0"};
        QCOMPARE(traffic({question}), underWayStalls ? QStringList{"fetch 0"} + ended : ended);
        const QStringList arrived{"U1=A", "U2=B"};
        QCOMPARE(votesOf(question), finalStalls ? QStringList(arrived.mid(0, 1)) : arrived);
        bool cutLogged = false;
        for (const QString &line : log.lines())
            cutLogged = cutLogged || line.contains(QLatin1String("a fetch was cut short"));
        QCOMPARE(cutLogged, finalStalls);
        // The cut collection ends at once, its stalled replies or not.
        QTRY_VERIFY_WITH_TIMEOUT(rig.source->isNimbSessionReady(), 2000);
        QCOMPARE(rig.stack.getUsageCount(), 0);
        cloud.peer->releaseHeldSoon();
    }

    // Set-ups that fail leave no session: the error reaches the record the
    // polling state shows, and no question is made in the service.
    void failedSetUp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("appErrCode");
        QTest::addColumn<QString>("appErrDesc");
        QTest::newRow("service error")
            << 200 << QByteArray("{\"error\":{\"code\":3007,\"desc\":\"Course ended\"}}") << 3007
            << "Course ended";
        QTest::newRow("no id") << 200 << QByteArray("{}") << -1 << "";
        QTest::newRow("status 500") << 500 << QByteArray("failed") << -1 << "";
    }
    void failedSetUp()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        cloud.peer->script("GET", sessionPath, {status, reply, 0, false, false, 1});
        const int questions = cloud.peer->countRequests("PUT", questionPath);
        ErrResp err;
        rig.controller.openSession(err);
        QVERIFY(err.bErr);
        QTEST(err.appErrCode, "appErrCode");
        QTEST(err.appErrDesc, "appErrDesc");
        QVERIFY(rig.stack.getSourceSession(rig.source->getSourceId()).isEmpty());
        rig.controller.startVoteSession(nullptr);
        QVERIFY(rig.source->isNimbSessionReady());
        QCOMPARE(cloud.peer->countRequests("PUT", questionPath), questions);
    }

    void noSessionNoQuestion()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        rig.stack.newVoteSession(IVoteConstants::MC, false, false, 0);
        IVoteSession *session = rig.stack.currentSession;
        const int sourceId = rig.source->getSourceId();
        QVERIFY(!rig.source->startVotes(session, sourceId, rig.parameters));
        QVERIFY(rig.source->isNimbSessionReady());

        ErrResp err;
        const std::string id = rig.source->openSession("Physics 101", fixtureCourse, QUuid(), err);
        QVERIFY(!err.bErr);
        QCOMPARE(QUuid(QString::fromStdString(id)).toString(QUuid::WithoutBraces),
                 QString::fromStdString(id));
        QCOMPARE(cloud.peer->requestsTo("GET", sessionPath).last().path.section('/', -1),
                 QString::fromStdString(id));
        rig.source->closeSession(err);
        QVERIFY(!rig.source->stopVotes(session, sourceId, rig.parameters));
        QVERIFY(!rig.source->startVotes(session, sourceId, rig.parameters));
    }

    // The GUI thread asks for a course while a collection runs; the peer
    // holds that request until the collecting thread is due to fetch. The
    // protocol's lock lets one through at a time and both finish.
    void guiRequestDuringCollection()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        const int before = fetches();
        IVoteSession *question = startQuestion(rig);
        QVERIFY(question);
        QVERIFY(rig.stepped->waitEntered(1));
        QVERIFY(!rig.source->isNimbSessionReady());

        const QString infoPath = QStringLiteral("/sarvon/v6/course/info");
        const QByteArray course =
            QJsonDocument(
                CloudPeer::fixture("courses.json").toObject().value("courses").toArray().first().toObject())
                .toJson();
        cloud.peer->script("GET", infoPath, {200, course, 0, false, true, 1});
        const int infoBefore = cloud.peer->countRequests("GET", infoPath);
        // Relayed to this thread: the peer signals on its own.
        QObject relay;
        bool released = false;
        connect(
            cloud.peer, &CloudPeer::requestHandled, &relay,
            [&] {
                if (released || cloud.peer->countRequests("GET", infoPath) == infoBefore)
                    return;
                released = true;
                // The collection wakes for its next fetch, which waits for
                // this request; then the peer answers.
                rig.stepped->release();
                QTimer::singleShot(200, &relay, [this] { cloud.peer->releaseHeldSoon(); });
            },
            Qt::QueuedConnection);
        QStringList names;
        ErrResp err;
        const QList<WebServerCourse> courses = rig.source->askOneCourseInfo(fixtureCourse, names, false, err);
        QVERIFY(released);
        QVERIFY(!err.bErr);
        QCOMPARE(courses.size(), 1);
        QCOMPARE(courses.first().m_name, QStringLiteral("Physics 101"));

        QVERIFY(rig.stepped->waitEntered(2));
        QCOMPARE(fetches() - before, 2);
        rig.controller.stopVoteSession();
        rig.stepped->release();
        QTRY_VERIFY_WITH_TIMEOUT(rig.source->isNimbSessionReady(), 15000);
        QCOMPARE(fetches() - before, 3);
        // The fixture's phone answers, taken once.
        QCOMPARE(votesOf(question).size(), 2);
    }

    // Destroyed while its collection sleeps: the thread ends without its
    // final fetch, its vote sessions released, before the source is gone.
    void destroyedMidCollection()
    {
        NimbRig rig;
        QVERIFY(rig.enableCourse());
        const int before = fetches();
        QVERIFY(startQuestion(rig));
        QVERIFY(rig.stepped->waitEntered(1));
        QCOMPARE(rig.stack.getUsageCount(), 1);
        rig.stepped = nullptr;
        rig.source.reset();
        QCOMPARE(rig.stack.getUsageCount(), 0);
        QCOMPARE(fetches() - before, 1);
    }

    void soundFrequencies_data()
    {
        QTest::addColumn<unsigned>("seconds");
        QTest::addColumn<bool>("reportFree");
        QTest::addColumn<bool>("scan");
        QTest::newRow("0 s: at once") << 0u << true << false;
        QTest::newRow("10 s: after 11") << 10u << true << true;
        QTest::newRow("not asked to report") << 0u << false << true;
        QTest::newRow("not asked to report, no scan") << 10u << false << false;
    }
    void soundFrequencies()
    {
        QFETCH(unsigned, seconds);
        QFETCH(bool, reportFree);
        QFETCH(bool, scan);
        const int second = 20;
        NimbRig rig;
        rig.source->setSecondLength(second);
        QSignalSpy free(&rig.nimbEvents, &BaseManagementQtSignals::frequenciesAreFreeSignal);
        QElapsedTimer clock;
        clock.start();
        rig.source->soundFrequencies(seconds, 'A', 'B', reportFree, scan);
        if (!reportFree) {
            QVERIFY(!free.wait(int(seconds + 2) * second * 3));
            return;
        }
        if (seconds == 0) {
            QCOMPARE(free.count(), 1);
            return;
        }
        QCOMPARE(free.count(), 0);
        QVERIFY(free.wait(10000));
        QVERIFY2(clock.elapsed() >= qint64(seconds + 1) * second,
                 qPrintable(QString::number(clock.elapsed())));
    }

    // At the production value of the switch the source is built and left
    // out: a whole question through the Controller reaches no cloud service.
    void productionSwitch()
    {
        NimbRig rig(nullptr, nullptr, BuildSwitches::webAndCloudSources);
        QVERIFY(!rig.controller.hasSourceOfType(BallotixInterface::CloudPolling));
        NimbPeer::storeAccount();
        rig.settings.setCourseId(fixtureCourse);
        const int requests = cloud.peer->countRequests("GET") + cloud.peer->countRequests("PUT");
        QVERIFY(!rig.manager.isNimbCourseEnabled());
        ErrResp err;
        rig.controller.openSession(err);
        rig.controller.startVoteSession(nullptr);
        rig.controller.stopVoteSession();
        rig.controller.closeSession();
        QVERIFY(!err.bErr);
        QVERIFY(rig.source->isNimbSessionReady());
        QCOMPARE(cloud.peer->countRequests("GET") + cloud.peer->countRequests("PUT"), requests);
    }
};

QTEST_MAIN(TestBallotixNimbBase)
#include "tst_ballotixnimbbase.moc"
