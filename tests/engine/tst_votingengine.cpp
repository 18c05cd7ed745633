// The voting engine end to end: emulator -> station library -> device layer
// -> reader -> queue -> parser -> vote session -> Qt signal on the GUI thread.
#include "engine/reports/basemanagement.h"
#include "engine/reports/connectbase.h"
#include "engine/vote/totalanswers.h"
#include "enginerig.h"
#include "support/testfiles.h"

#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace {

// Which base signals arrived, by name, in order.
class BaseSignalLog : public QObject
{
public:
    explicit BaseSignalLog(BaseManagementEventsQt *bridge)
    {
        track(bridge, &BaseManagementQtSignals::baseOpeningSignal, "opening");
        track(bridge, &BaseManagementQtSignals::baseIsOpenSignal, "open");
        track(bridge, &BaseManagementQtSignals::baseDisconnectedSignal, "disconnected");
        track(bridge, &BaseManagementQtSignals::frequenciesAreFreeSignal, "free");
        track(bridge, &BaseManagementQtSignals::frequenciesAreOccupiedSignal, "occupied");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandStartStopSelectSignal, "startStop");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandShowResultsSignal, "showResults");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandNextSignal, "next");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandPrevSignal, "prev");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandSelectAnswerSignal, "select");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandUpSignal, "up");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandDownSignal, "down");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandLeftSignal, "left");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandRightSignal, "right");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandUnrecognizedSignal, "unrecognized");
        track(bridge, &BaseManagementQtSignals::instructorRemoteCommandReceivedSignal, "received");
    }
    QStringList names;
    int count(const QString &name) const { return names.count(name); }
    QStringList without(const QString &name) const
    {
        QStringList out;
        for (const QString &n : names)
            if (n != name)
                out << n;
        return out;
    }

private:
    template <typename Signal> void track(BaseManagementEventsQt *bridge, Signal signal, const char *name)
    {
        const QString n = QString::fromLatin1(name);
        connect(bridge, signal, this, [this, n] { names << n; });
    }
};

// Holds the first announced vote until let go; std waits are no
// interruption points of the engine's threads.
class BlockingVoteEvents : public CountingVoteEvents
{
public:
    void voteAnswerReceived(QString, bool, int, int) override
    {
        std::unique_lock<std::mutex> guard(mutex);
        held = true;
        changed.notify_all();
        changed.wait(guard, [this] { return released; });
    }
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, std::chrono::seconds(10), [this] { return held; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
};

} // namespace

class TestVotingEngine : public QObject
{
    Q_OBJECT

private slots:
    void plugUnplugReplugReappliesTheSettings();
    void manyRemotesVoteThroughTheSource();
    void instructorKeysBecomeCommands_data();
    void instructorKeysBecomeCommands();
    void frequencyCheck_data();
    void frequencyCheck();
    void frequenciesWithoutCheckAreFreeAtOnce();
    void startVotesAnswersWhatTheStationDid();
    void aStationThatCannotBeOpenedBacksOff();
    void sessionsDeletedAfterReInitWhileVotesFlow();
    void shutDownWhileVotesFlow();
    void aStuckThreadDoesNotHoldTheShutDown();
    void lcdTextTellsWhetherTheStationShowedIt();
    void aProgramRunningTheEngineExitsCleanly();
};

void TestVotingEngine::plugUnplugReplugReappliesTheSettings()
{
    EngineRig rig;
    BaseSignalLog log(&rig.bridge);
    rig.source->run();
    QTRY_COMPARE_WITH_TIMEOUT(log.count("open"), 1, 10000);
    QCOMPARE(log.names.mid(0, 2), QStringList({"opening", "open"}));

    auto applied = [&] {
        const EmulatedStation::State s = rig.device->state();
        return s.room[0] == 'B' && s.room[1] == 'C' && s.instructorSet &&
               s.instructor == EngineRig::instructorRemote() && s.lcd[0] == "Ballotix System " &&
               s.lcd[1] == "    USB Base    ";
    };
    QTRY_VERIFY_WITH_TIMEOUT(applied(), 5000);

    rig.emulator.unplug(rig.device);
    QTRY_VERIFY_WITH_TIMEOUT(log.count("disconnected") >= 1, 5000);

    rig.device->clearWireLog();
    rig.emulator.replug(rig.device);
    QTRY_COMPARE_WITH_TIMEOUT(log.count("open"), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(applied(), 5000);
    // From the unplug's first notice: under load a second notice of the same
    // unplug can arrive after the reopening has begun.
    const QStringList tail = log.names.mid(log.names.indexOf("disconnected"));
    QCOMPARE(tail.count("opening"), 1);
    QCOMPARE(tail.last(), QStringLiteral("open"));
    // The reopening sent them again: room code, instructor remote, login and
    // both LCD lines are on the wire after the replug.
    std::set<uint8_t> sent;
    for (const WireRecord &r : rig.device->wireLog())
        sent.insert(r.command());
    for (uint8_t command : {0x10, 0x1E, 0x16, 0x13, 0x14})
        QVERIFY2(sent.count(command), qPrintable(QString::number(command, 16)));
}

void TestVotingEngine::manyRemotesVoteThroughTheSource()
{
    EngineRig rig;
    QVERIFY(runUntilOpen(rig));

    std::unique_ptr<VoteSession> session = rig.makeSession(IVoteConstants::MC);
    QVERIFY(rig.source->startVotes(session.get(), 0, nullptr));
    QTRY_VERIFY(rig.device->state().voting);

    int offThread = 0;
    QueuedCounter received(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal);
    QString firstRemote;
    QObject::connect(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal, &received,
                     [&](const QString &clickerID) {
                         offThread += QThread::currentThread() != qApp->thread() ? 1 : 0;
                         if (firstRemote.isEmpty())
                             firstRemote = clickerID;
                     });

    // 200 remotes vote; every fourth changes its mind afterwards.
    const char keys[] = "ABCDE";
    std::vector<std::pair<RemoteId, char>> votes;
    std::map<QString, char> finalAnswer;
    for (int n = 0; n < 200; ++n) {
        votes.push_back({studentRemote(n), keys[n % 5]});
        finalAnswer[remoteText(studentRemote(n))] = keys[n % 5];
    }
    for (int n = 0; n < 200; n += 4) {
        votes.push_back({studentRemote(n), keys[(n + 2) % 5]});
        finalAnswer[remoteText(studentRemote(n))] = keys[(n + 2) % 5];
    }
    VoteSender(rig.device).send(votes);

    QTRY_COMPARE_WITH_TIMEOUT(received.count(), int(votes.size()), 15000);
    QCOMPARE(offThread, 0);
    QCOMPARE(firstRemote, remoteText(studentRemote(0)));

    std::map<QString, int> expected;
    for (const auto &entry : finalAnswer)
        ++expected[QString(QLatin1Char(entry.second))];
    const QMap<QString, int> tally = session->getTotalAnswers()->getVisualizedDataSource(nullptr);
    for (const auto &entry : expected)
        QCOMPARE(tally.value(entry.first), entry.second);
    QCOMPARE(session->getTotalAnswers()->getTotalVotes(), 200);
    for (const auto &entry : finalAnswer)
        QCOMPARE(session->getTotalAnswers()->getAnswerOfRemote(entry.first),
                 QString(QLatin1Char(entry.second)));

    // After reInit the session is no longer current: a late vote is dropped.
    rig.source->reInit();
    VoteSender(rig.device).send({{studentRemote(999), 'A'}});
    QueuedCounter quiet(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal);
    QVERIFY(!quiet.wait(300));
    QCOMPARE(session->getTotalAnswers()->getTotalVotes(), 200);
    rig.shutDown(); // before the session goes
}

void TestVotingEngine::instructorKeysBecomeCommands_data()
{
    QTest::addColumn<QString>("keys");        // one key per character
    QTest::addColumn<QList<int>>("delaysMs"); // when each is pressed, from the first, on the engine's clock
    QTest::addColumn<QStringList>("commands");

    QTest::newRow("each letter its command")
        << "ABCDE" << QList<int>{0, 0, 0, 0, 0}
        << QStringList{"startStop", "showResults", "next", "prev", "select"};
    QTest::newRow("repeat within the window dropped")
        << "AA" << QList<int>{0, 40} << QStringList{"startStop"};
    QTest::newRow("repeat well after the window kept")
        << "AA" << QList<int>{0, 700} << QStringList{"startStop", "startStop"};
    QTest::newRow("another key at once kept")
        << "AB" << QList<int>{0, 0} << QStringList{"startStop", "showResults"};
    QTest::newRow("F is unrecognized") << "F" << QList<int>{0} << QStringList{"unrecognized"};
}

void TestVotingEngine::instructorKeysBecomeCommands()
{
    QFETCH(QString, keys);
    QFETCH(QList<int>, delaysMs);
    QFETCH(QStringList, commands);

    EngineRig rig;
    // The repeat window is judged on a clock the test sets for each key, so
    // a loaded machine's delays cannot move a key across it.
    std::atomic<int> pressedAtMs{0};
    const boost::posix_time::ptime start = boost::posix_time::time_from_string("2026-01-01 10:00:00.000");
    static_cast<BaseManagement *>(rig.api->getBaseManagement())->setClock([&pressedAtMs, start] {
        return start + boost::posix_time::milliseconds(pressedAtMs.load());
    });
    BaseSignalLog log(&rig.bridge);
    QVERIFY(runUntilOpen(rig));
    std::unique_ptr<VoteSession> session = rig.makeSession(IVoteConstants::MC);
    QVERIFY(rig.source->startVotes(session.get(), 0, nullptr));
    log.names.clear();

    uint8_t seq = 0;
    for (int i = 0; i < keys.size(); ++i) {
        ++seq;
        pressedAtMs = delaysMs.at(i);
        rig.device->send(
            VoteReport(seq).choice(EngineRig::instructorRemote(), keys.at(i).toLatin1(), seq).bytes(), 0);
        // One key at a time: the next is pressed once this one was judged.
        QTRY_COMPARE_WITH_TIMEOUT(log.count("received"), i + 1, 5000);
    }
    QTRY_COMPARE(log.without("received"), commands);
    // The instructor's keys never become votes.
    QCOMPARE(session->getTotalAnswers()->getTotalVotes(), 0);
    QCOMPARE(session->getVotes().size(), 0);
    rig.shutDown();
}

void TestVotingEngine::frequencyCheck_data()
{
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<QString>("signal");
    QTest::newRow("free") << false << "free";
    QTest::newRow("occupied") << true << "occupied";
}

void TestVotingEngine::frequencyCheck()
{
    QFETCH(bool, occupied);
    QFETCH(QString, signal);

    EngineRig rig;
    BaseSignalLog log(&rig.bridge);
    QVERIFY(runUntilOpen(rig));
    rig.device->setTimeScale(0.02);
    rig.device->setFrequencyOccupied(occupied);
    if (occupied) // another station's remotes are heard during the check
        rig.device->send(VoteReport(1).choice(studentRemote(1), 'A', 1).bytes(), 10);

    rig.source->soundFrequencies(3, 'B', 'C', false, true);
    QTRY_VERIFY_WITH_TIMEOUT(log.count("free") + log.count("occupied") == 1, 5000);
    QCOMPARE(log.count(signal), 1);
    QCOMPARE(rig.device->state().checksRun, 1);
}

void TestVotingEngine::frequenciesWithoutCheckAreFreeAtOnce()
{
    EngineRig rig;
    QVERIFY(runUntilOpen(rig));
    QueuedCounter free(&rig.bridge, &BaseManagementQtSignals::frequenciesAreFreeSignal);
    rig.source->soundFrequencies(3, 'B', 'C', false, false);
    QCOMPARE(free.count(), 1); // emitted on this thread, before the call returns
    QCOMPARE(rig.device->state().checksRun, 0);
}

void TestVotingEngine::startVotesAnswersWhatTheStationDid()
{
    EngineRig rig;
    QVERIFY(runUntilOpen(rig));
    std::unique_ptr<VoteSession> session = rig.makeSession(IVoteConstants::MC);

    rig.device->setAnswer(0x11, Answer::Refuse, 1);
    QVERIFY(!rig.source->startVotes(session.get(), 0, nullptr));
    QVERIFY(!rig.device->state().voting);
    QVERIFY(rig.source->startVotes(session.get(), 0, nullptr));
    QVERIFY(rig.device->state().voting);
    QVERIFY(rig.source->stopVotes(session.get(), 0, nullptr));
    QVERIFY(!rig.device->state().voting);
    // Without a session a multiple-choice stop is still sent.
    QVERIFY(rig.source->startVotes(session.get(), 0, nullptr));
    QVERIFY(rig.source->stopVotes(nullptr, 0, nullptr));
    QVERIFY(!rig.device->state().voting);
    QVERIFY(!rig.source->startVotes(nullptr, 0, nullptr));
    rig.shutDown();
}

void TestVotingEngine::aStationThatCannotBeOpenedBacksOff()
{
    EngineRig rig;
    auto *connector = static_cast<ConnectBase *>(rig.api->connectBase);
    connector->setRetryDelays(50, 200);
    // The station refuses the connection test of every opening.
    for (uint8_t c = 0; c < 0x40; ++c)
        rig.device->setAnswer(c, Answer::Refuse);
    QueuedCounter opening(&rig.bridge, &BaseManagementQtSignals::baseOpeningSignal);
    QueuedCounter open(&rig.bridge, &BaseManagementQtSignals::baseIsOpenSignal);
    QElapsedTimer timer;
    timer.start();
    rig.source->run();
    QTRY_VERIFY_WITH_TIMEOUT(opening.count() >= 5, 10000);
    QCOMPARE(open.count(), 0);
    // Five attempts with waits of 50, 100, 200 and 200 ms between them.
    QVERIFY(timer.elapsed() >= 50 + 100 + 200 + 200);
    QVERIFY(connector->failedOpeningsInARow() >= 4);

    // Once the station answers again it opens and the streak ends.
    for (uint8_t c = 0; c < 0x40; ++c)
        rig.device->setAnswer(c, Answer::Normal);
    QVERIFY(open.wait(10000));
    QCOMPARE(connector->failedOpeningsInARow(), 0);
}

void TestVotingEngine::sessionsDeletedAfterReInitWhileVotesFlow()
{
    EngineRig rig;
    QVERIFY(runUntilOpen(rig));
    QueuedCounter received(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal);
    for (int n = 0; n < 300; ++n) {
        const uint8_t seq = uint8_t(n + 1);
        rig.device->send(VoteReport(seq).choice(studentRemote(n), 'B', seq).bytes(), n);
    }
    // Each session is deleted as soon as reInit returns, while the parser
    // keeps adding votes: none may reach a deleted session.
    // Until votes have reached the sessions, not for a span of time: a
    // loaded machine makes fewer sessions in the same time.
    for (unsigned sessions = 1; (received.count() == 0 || sessions <= 20) && sessions < 1000000; ++sessions) {
        std::unique_ptr<VoteSession> session = rig.makeSession(IVoteConstants::MC, sessions);
        rig.api->startCaptureBaseCode(session.get(), 0); // current, nothing sent
        QCoreApplication::processEvents();
        rig.source->reInit();
    }
    QVERIFY(received.count() > 0);
}

void TestVotingEngine::shutDownWhileVotesFlow()
{
    EngineRig rig;
    QVERIFY(runUntilOpen(rig));
    std::unique_ptr<VoteSession> session = rig.makeSession(IVoteConstants::MC);
    QVERIFY(rig.source->startVotes(session.get(), 0, nullptr));

    QueuedCounter received(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal);
    // Votes keep arriving, spread over the next seconds, while the engine ends.
    for (int n = 0; n < 100; ++n) {
        const uint8_t seq = uint8_t(n + 1);
        rig.device->send(VoteReport(seq).choice(studentRemote(n), 'A', seq).bytes(), n * 20);
    }
    QTRY_VERIFY(received.count() >= 5);

    // Stopped means joined: not one engine thread is left when stop()
    // returns (a detached thread could still be running).
    QVERIFY(rig.api->threadsRunning() >= 5);
    rig.api->stop();
    QCOMPARE(rig.api->threadsRunning(), 0);
    QVERIFY(!rig.api->isRunning());
    rig.shutDown();
    QVERIFY(!rig.device->state().voting); // the station saw the stop
    QCOMPARE(rig.device->openHandles(), 0);
}

void TestVotingEngine::aStuckThreadDoesNotHoldTheShutDown()
{
    EngineRig rig;
    QVERIFY(runUntilOpen(rig));
    // The parser thread is held inside the vote announcement, where no
    // interruption point is: it cannot end until the test lets it go.
    BlockingVoteEvents blocking;
    VoteSession session(1, IVoteConstants::MC, false, false, 1, &blocking, rig.settings.get(), &rig.stack);
    session.setVoteStatus(IVoteSessionMutators::Running);
    QVERIFY(rig.source->startVotes(&session, 0, nullptr));
    rig.device->send(VoteReport(1).choice(studentRemote(1), 'A', 1).bytes(), 0);
    // Whatever happens below, nothing is left waiting on the objects of
    // this test when they go.
    const auto letGo = qScopeGuard([&] {
        blocking.release();
        rig.shutDown();
    });
    QVERIFY(blocking.waitUntilHeld());

    rig.api->setStopTimeout(std::chrono::milliseconds(1000));
    rig.api->stop();
    QVERIFY(!rig.api->isRunning());
    QVERIFY(rig.api->threadsRunning() >= 1);
    const QByteArray log = TestFiles::readAll(rig.folder.filePath(QStringLiteral("errorlog.txt")));
    QVERIFY2(log.contains("Critical: BallotixAPI::stop(): the input-report parser thread did not end within "
                          "1000 ms; the shut-down goes on without it\r\n\n"),
             log.constData());

    // Let go, it reaches its interruption point and ends; the engine then
    // closes down as usual.
    blocking.release();
    QTRY_COMPARE_WITH_TIMEOUT(rig.api->threadsRunning(), 0, 10000);
    rig.shutDown();
    QCOMPARE(rig.device->openHandles(), 0);
}

void TestVotingEngine::lcdTextTellsWhetherTheStationShowedIt()
{
    EngineRig rig;
    QVERIFY(runUntilOpen(rig));
    QVERIFY(rig.source->printToScreenDevice(QStringLiteral("Votes: 12"), 1));
    rig.device->setWriteFailure(true);
    QVERIFY(!rig.source->printToScreenDevice(QStringLiteral("Votes: 13"), 1));
    rig.device->setWriteFailure(false);
    QVERIFY(rig.source->printToScreenDevice(QStringLiteral("Votes: 14"), 2));
    rig.shutDown();
}

void TestVotingEngine::aProgramRunningTheEngineExitsCleanly()
{
    QTemporaryDir lockDir;
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), lockDir.path());
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(BALLOTIX_SHUTDOWN_HELPER), QStringList());
    QVERIFY(helper.waitForStarted());
    QVERIFY2(helper.waitForFinished(30000), "the program did not end");
    const QString out = QString::fromLocal8Bit(helper.readAllStandardOutput());
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QVERIFY2(helper.exitCode() == 0, qPrintable(out + helper.readAllStandardError()));
    QVERIFY2(out.contains(QStringLiteral("voting=0 handles=0")), qPrintable(out));
}

QTEST_MAIN(TestVotingEngine)
#include "tst_votingengine.moc"
