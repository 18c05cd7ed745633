// The web-voting service's base state and presence loop: the events each
// base call raises (or none without a bridge), and the connector on a
// thread of the test over scripted presence answers, with sleeps that pass
// at once until the one that waits for the interruption.
#include "engine/device/isleeper.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "eventrecorder.h"
#include "support/logcapture.h"
#include "support/scriptedprotocolwebclicker.h"
#include "webvoting/connectwebbase.h"
#include "webvoting/webbasemanagement.h"

#include <QtTest>

#include <atomic>
#include <boost/thread/thread.hpp>

namespace {

// Instant sleeps, each an interruption point; the sleep numbered waitAt
// waits until the thread is interrupted.
class InstantSleeper : public ISleeper
{
public:
    explicit InstantSleeper(int waitAt) : waitAt(waitAt) {}

    void sleepShortest() override { pass('s'); }
    void sleepShort() override { pass('s'); }
    void sleepMedium() override { pass('m'); }
    void sleepOneSecond() override { pass('1'); }
    void sleepTwoSeconds() override { pass('2'); }
    void sleep(unsigned int, char) override { pass('s'); }

    // 'm' for 100 ms, '1' for one second, in order; written by the loop's
    // thread before it waits, read once it waits.
    std::string kinds;
    std::atomic<bool> waiting{false};

private:
    void pass(char kind)
    {
        kinds += kind;
        if (int(kinds.size()) == waitAt) {
            waiting = true;
            boost::this_thread::sleep_for(boost::chrono::minutes(5));
        }
        boost::this_thread::interruption_point();
    }
    int waitAt;
};

// Runs body on a boost thread until the sleeper waits, then interrupts it.
bool runUntilWaiting(InstantSleeper &sleeper, const std::function<void()> &body)
{
    boost::thread thread(body);
    const bool waited = QTest::qWaitFor([&] { return sleeper.waiting.load(); }, 10000);
    thread.interrupt();
    return thread.try_join_for(boost::chrono::seconds(10)) && waited;
}

} // namespace

class TestConnectWebBase : public QObject
{
    Q_OBJECT

private slots:
    // P basePluggedIn, R resetBaseOpen, D baseDisconnected, F basePingFailed,
    // Q frequenciesAreFree; B blockUntilBaseConnected, O baseOpening,
    // I baseIsOpen, C an instructor command, X frequenciesAreOccupied raise
    // nothing.
    void baseCalls_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("open");
        QTest::newRow("plugged in") << "P" << QStringList{"opening", "open"} << true;
        QTest::newRow("reset") << "PR" << QStringList{"opening", "open", "disconnected"} << false;
        QTest::newRow("disconnected") << "PD" << QStringList{"opening", "open", "disconnected"} << false;
        QTest::newRow("ping failed keeps the state")
            << "PF" << QStringList{"opening", "open", "pingFailed"} << true;
        QTest::newRow("frequencies free") << "Q" << QStringList{"free"} << false;
        QTest::newRow("the silent calls") << "BOICX" << QStringList{} << false;
        QTest::newRow("silent while open") << "PBOICX" << QStringList{"opening", "open"} << true;
    }
    void baseCalls()
    {
        QFETCH(QString, calls);
        BaseManagementEventsQt events;
        EventRecorder recorder(&events, Qt::DirectConnection);
        WebBaseManagement management(&events);
        WebBaseManagement silent(nullptr);
        for (WebBaseManagement *m : {&management, &silent}) {
            for (const QChar call : calls) {
                switch (call.toLatin1()) {
                case 'P':
                    m->basePluggedIn();
                    break;
                case 'R':
                    m->resetBaseOpen();
                    break;
                case 'D':
                    m->baseDisconnected();
                    break;
                case 'F':
                    m->basePingFailed();
                    break;
                case 'Q':
                    m->frequenciesAreFree();
                    break;
                case 'B':
                    m->blockUntilBaseConnected();
                    break;
                case 'O':
                    m->baseOpening();
                    break;
                case 'I':
                    m->baseIsOpen();
                    break;
                case 'C':
                    m->instructorRemoteCommandReceived("1A2B3C", "start");
                    break;
                case 'X':
                    m->frequenciesAreOccupied("in use");
                    break;
                }
            }
            QTEST(m->isBaseOpen(), "open");
        }
        QTEST(recorder.names, "events");
    }

    // Three watches that each end in a failed test, with the service found
    // again between them: two ping failures passed over, then the
    // disconnection; the count starts again after it.
    void presenceLoop()
    {
        BaseManagementEventsQt events;
        EventRecorder recorder(&events);
        WebBaseManagement management(&events);
        ScriptedProtocolWebClicker protocol;
        // Found, watched once, lost; then found and lost at once, three times;
        // found again and watched.
        protocol.scriptPings("TTF"
                             "TF"
                             "TF"
                             "TF"
                             "TT",
                             false);
        InstantSleeper sleeper(6);
        ConnectWebBase connector(&protocol, &sleeper, &management);
        LogCapture log;
        QVERIFY(runUntilWaiting(sleeper, [&] { connector.connectLoop(); }));
        QCOMPARE(protocol.pings(), 11);
        QCOMPARE(QString::fromStdString(sleeper.kinds), QString("1mmmm1"));
        const QStringList found{"opening", "open"};
        const QStringList expected = found + QStringList{"pingFailed"} + found + QStringList{"pingFailed"} +
                                     found + QStringList{"pingFailed", "disconnected"} + found +
                                     QStringList{"pingFailed"} + found;
        QTRY_COMPARE(recorder.names, expected);
        QCOMPARE(log.count({"web base disconnected: Not forwarding event"}), 3);
        QCOMPARE(log.lines().count("Debug: web base disconnected"), 1);
        QVERIFY(connector.testBaseIsPresent());
    }

    // A service that never answers: a test every 100 ms, a ping failure for
    // each retry from the third on, and never open.
    void serviceNeverAnswers()
    {
        BaseManagementEventsQt events;
        EventRecorder recorder(&events);
        WebBaseManagement management(&events);
        ScriptedProtocolWebClicker protocol;
        protocol.scriptPings("", false);
        InstantSleeper sleeper(6);
        ConnectWebBase connector(&protocol, &sleeper, &management);
        QVERIFY(runUntilWaiting(sleeper, [&] { connector.connectOnce(); }));
        QCOMPARE(QString::fromStdString(sleeper.kinds), QString("mmmmmm"));
        QCOMPARE(protocol.pings(), 6);
        QTRY_COMPARE(recorder.names.size(), 4);
        QCOMPARE(recorder.names, QStringList({"pingFailed", "pingFailed", "pingFailed", "pingFailed"}));
        QVERIFY(!connector.testBaseIsPresent());
    }

    // The loop without a bridge only moves the flag.
    void loopWithoutEvents()
    {
        WebBaseManagement management(nullptr);
        ScriptedProtocolWebClicker protocol;
        protocol.scriptPings("TF"
                             "TF"
                             "TF"
                             "T",
                             true);
        InstantSleeper sleeper(5);
        ConnectWebBase connector(&protocol, &sleeper, &management);
        QVERIFY(runUntilWaiting(sleeper, [&] { connector.connectLoop(); }));
        QVERIFY(management.isBaseOpen());
        management.baseDisconnected();
        QVERIFY(!connector.testBaseIsPresent());
    }

    // The facade's failures and the frequency check reach one base state from
    // two threads at once.
    void disconnectionsFromTwoThreads()
    {
        BaseManagementEventsQt events;
        EventRecorder recorder(&events);
        WebBaseManagement management(&events);
        const int rounds = 300;
        boost::thread worker([&] {
            for (int i = 0; i < rounds; ++i)
                management.baseDisconnected();
        });
        for (int i = 0; i < rounds; ++i) {
            management.baseDisconnected();
            QVERIFY(!management.isBaseOpen());
        }
        QVERIFY(worker.try_join_for(boost::chrono::seconds(20)));
        QTRY_COMPARE(recorder.names.size(), 2 * rounds);
        QCOMPARE(recorder.names.count("disconnected"), 2 * rounds);
    }
};

QTEST_GUILESS_MAIN(TestConnectWebBase)
#include "tst_connectwebbase.moc"
