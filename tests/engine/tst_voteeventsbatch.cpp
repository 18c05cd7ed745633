// Votes from engine threads reach the GUI thread in batches: every one of
// them, in each thread's order, interleaved with the status callbacks as
// they were made, also while a receiver runs a local event loop.
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/voterun.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <future>
#include <thread>
#include <vector>

namespace {

QString voteLine(const QString &id, bool spp, int index)
{
    return QStringLiteral("vote %1 %2 %3").arg(id, spp ? "true" : "false").arg(index);
}

// What the GUI thread received, one text per signal.
class Journal : public QObject
{
public:
    explicit Journal(VoteEventsQt *bridge)
    {
        connect(bridge, &VoteEventsQtSignals::voteAnswerReceivedSignal, this,
                [this](QString id, bool spp, int index) { add(voteLine(id, spp, index)); });
        connect(bridge, &VoteEventsQtSignals::voteStartedSignal, this, [this] { add("started"); });
        connect(bridge, &VoteEventsQtSignals::voteStoppingSignal, this, [this] { add("stopping"); });
        connect(bridge, &VoteEventsQtSignals::voteStoppedSignal, this, [this] { add("stopped"); });
        connect(bridge, &VoteEventsQtSignals::registerRemoteSignal, this,
                [this](QString code, QString id) { add("register " + code + " " + id); });
        connect(bridge, &VoteEventsQtSignals::unregisterRemoteSignal, this,
                [this](QString id) { add("unregister " + id); });
        connect(bridge, &VoteEventsQtSignals::captureRemoteIDSignal, this,
                [this](QString code, QString id) { add("capture " + code + " " + id); });
    }

    void add(const QString &line)
    {
        if (QThread::currentThread() != thread())
            wrongThread = true;
        lines << line;
    }

    QStringList lines;
    bool wrongThread = false;
};

// Counts the bridge's posted drain events (every event but signals' own).
class DrainCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() >= QEvent::User)
            ++count;
        return false;
    }
    int count = 0;
};

QString remote(int thread, int n)
{
    return QStringLiteral("%1%2").arg(thread, 2, 10, QLatin1Char('0')).arg(n, 6, 10, QLatin1Char('0'));
}

} // namespace

class TestVoteEventsBatch : public QObject
{
    Q_OBJECT
private slots:
    // One engine thread: every callback kind, in the order made.
    void oneThreadKeepsTheOrderOfEveryCallback()
    {
        VoteEventsQt bridge;
        Journal journal(&bridge);
        QStringList expected;
        std::thread worker([&] {
            bridge.voteStarted();
            for (int n = 0; n < 300; ++n)
                bridge.voteAnswerReceived(remote(0, n), n % 2 == 1, n % 7);
            bridge.registerRemote("KQ", "12345670");
            bridge.voteAnswerReceived("ABCDEF89", false, 0);
            bridge.unregisterRemote("12345670");
            bridge.captureRemoteID("C", "ABCDEF89");
            bridge.voteStopping();
            bridge.voteStopped();
        });
        worker.join();
        expected << "started";
        for (int n = 0; n < 300; ++n)
            expected << voteLine(remote(0, n), n % 2 == 1, n % 7);
        expected << "register KQ 12345670"
                 << "vote ABCDEF89 false 0"
                 << "unregister 12345670"
                 << "capture C ABCDEF89"
                 << "stopping"
                 << "stopped";
        // Made on the worker, nothing delivered until the GUI thread runs.
        QVERIFY(journal.lines.isEmpty());
        QTRY_COMPARE(journal.lines.size(), expected.size());
        QCOMPARE(journal.lines, expected);
        QVERIFY(!journal.wrongThread);
    }

    // Several engine threads at once, while the GUI thread is draining: none
    // lost or doubled, each thread's votes in its own order.
    void severalThreadsLoseNothing()
    {
        VoteEventsQt bridge;
        Journal journal(&bridge);
        const int threads = 4;
        const int perThread = 5000;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&bridge, t] {
                for (int n = 0; n < perThread; ++n)
                    bridge.voteAnswerReceived(remote(t, n), false, 0);
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(journal.lines.size(), threads * perThread, 30000);
        for (std::thread &worker : workers)
            worker.join();
        QCoreApplication::processEvents();
        QCOMPARE(journal.lines.size(), threads * perThread);
        QVERIFY(!journal.wrongThread);
        std::vector<int> next(threads, 0);
        for (const QString &line : qAsConst(journal.lines)) {
            const QString id = line.section(' ', 1, 1);
            const int t = id.left(2).toInt();
            QVERIFY2(t >= 0 && t < threads, qPrintable(line));
            QCOMPARE(id, remote(t, next[size_t(t)]));
            ++next[size_t(t)];
        }
    }

    // A receiver that runs a local event loop (a message box, say) still
    // gets the votes that follow inside it, and none of them twice or out
    // of order once it returns.
    void localEventLoopInAReceiverKeepsTheOrder()
    {
        VoteEventsQt bridge;
        Journal journal(&bridge);
        std::thread worker;
        bool nestedSawLater = false;
        connect(&bridge, &VoteEventsQtSignals::voteAnswerReceivedSignal, this, [&](QString id) {
            if (id != remote(0, 2))
                return;
            // More votes arrive from the engine while this one is handled.
            worker = std::thread([&bridge] {
                for (int n = 10; n < 20; ++n)
                    bridge.voteAnswerReceived(remote(0, n), false, 0);
            });
            QEventLoop local;
            QTimer guard;
            guard.setSingleShot(true);
            connect(&guard, &QTimer::timeout, &local, &QEventLoop::quit);
            guard.start(30000);
            connect(&bridge, &VoteEventsQtSignals::voteAnswerReceivedSignal, &local, [&](QString later) {
                if (later == remote(0, 19)) {
                    nestedSawLater = true;
                    local.quit();
                }
            });
            local.exec();
        });
        std::thread first([&bridge] {
            for (int n = 0; n < 10; ++n)
                bridge.voteAnswerReceived(remote(0, n), false, 0);
        });
        first.join();
        QTRY_COMPARE_WITH_TIMEOUT(journal.lines.size(), 20, 30000);
        worker.join();
        QVERIFY(nestedSawLater);
        QStringList expected;
        for (int n = 0; n < 20; ++n)
            expected << voteLine(remote(0, n), false, 0);
        QCOMPARE(journal.lines, expected);
    }

    // Inside a run the GUI thread is woken only when the run releases: a
    // call the worker makes before releasing finds no vote delivered, and
    // the whole run then arrives in order with one wake-up. A run nested in
    // another releases nothing when it ends.
    void runWakesTheGuiThreadOnceWhenReleased()
    {
        VoteEventsQt bridge;
        Journal journal(&bridge);
        DrainCounter drains;
        bridge.installEventFilter(&drains);
        QObject guiSide;
        QList<int> seenBeforeRelease;
        // Waited for through the standard library, which the race checker
        // sees, rather than through a blocking Qt call, which it does not.
        auto askGuiThread = [&] {
            std::promise<void> asked;
            QMetaObject::invokeMethod(
                &guiSide,
                [&] {
                    seenBeforeRelease << journal.lines.size();
                    asked.set_value();
                },
                Qt::QueuedConnection);
            asked.get_future().wait();
        };
        std::thread worker([&] {
            VoteRun outer;
            {
                VoteRun inner;
                bridge.voteStarted();
                for (int n = 0; n < 200; ++n)
                    bridge.voteAnswerReceived(remote(0, n), false, 0);
            }
            // Runs on the GUI thread after every event posted so far.
            askGuiThread();
            for (int n = 200; n < 300; ++n)
                bridge.voteAnswerReceived(remote(0, n), false, 0);
            VoteRun::release();
            askGuiThread();
            bridge.voteStopped();
        });
        QTRY_COMPARE(journal.lines.size(), 302);
        worker.join();
        QCOMPARE(seenBeforeRelease, (QList<int>{0, 301}));
        QStringList expected{"started"};
        for (int n = 0; n < 300; ++n)
            expected << voteLine(remote(0, n), false, 0);
        expected << "stopped";
        QCOMPARE(journal.lines, expected);
        QCOMPARE(drains.count, 2);
    }

    // On the GUI thread itself a callback is delivered before it returns.
    void guiThreadCallbackIsDirect()
    {
        VoteEventsQt bridge;
        Journal journal(&bridge);
        bridge.voteAnswerReceived("12345670", true, 3);
        bridge.voteStopped();
        QCOMPARE(journal.lines, (QStringList{"vote 12345670 true 3", "stopped"}));
    }

    // A bridge destroyed with votes still queued takes them with it.
    void destroyedWithVotesQueued()
    {
        int received = 0;
        {
            VoteEventsQt bridge;
            connect(&bridge, &VoteEventsQtSignals::voteAnswerReceivedSignal, this, [&] { ++received; });
            std::thread worker([&bridge] {
                for (int n = 0; n < 100; ++n)
                    bridge.voteAnswerReceived(remote(0, n), false, 0);
            });
            worker.join();
        }
        QCoreApplication::processEvents();
        QCOMPARE(received, 0);
    }
};

QTEST_GUILESS_MAIN(TestVoteEventsBatch)
#include "tst_voteeventsbatch.moc"
