// The engine's delays and its timer event loop.
#include "engine/device/sleeperboost.h"
#include "engine/reports/eventloop.h"
#include "enginedevicefixture.h"

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The sleep tests build an EngineFolder before the SleeperBoost, because the polling cycle comes
// from the configuration when the sleeper is constructed. Sleeps are checked by a lower bound,
// refused counts by an upper one, and interruption by what the sleeping thread reports.
class TestTiming : public QObject
{
    Q_OBJECT

private slots:
    void sleepsAtLeastTheirDelay_data();
    void sleepsAtLeastTheirDelay();
    void countsThatGiveNoSleep_data();
    void countsThatGiveNoSleep();
    void sleepsAreInterruptionPoints_data();
    void sleepsAreInterruptionPoints();
    void pollingCycleFromConfiguration_data();
    void pollingCycleFromConfiguration();
    void eventLoopRunsHandlersAndStaysUpWhenIdle();
};

using SleepCall = std::function<void(SleeperBoost &)>;
// QTest stores column values by their meta type, so the callable must be declared as one before it
// can be a column.
Q_DECLARE_METATYPE(SleepCall)

void TestTiming::sleepsAtLeastTheirDelay_data()
{
    QTest::addColumn<SleepCall>("call");
    QTest::addColumn<int>("atLeastMs");
    QTest::newRow("shortest") << SleepCall([](SleeperBoost &s) { s.sleepShortest(); }) << 10;
    QTest::newRow("short") << SleepCall([](SleeperBoost &s) { s.sleepShort(); }) << 40;
    QTest::newRow("medium") << SleepCall([](SleeperBoost &s) { s.sleepMedium(); }) << 100;
    QTest::newRow("one second") << SleepCall([](SleeperBoost &s) { s.sleepOneSecond(); }) << 1000;
    QTest::newRow("25 m") << SleepCall([](SleeperBoost &s) { s.sleep(25, 'm'); }) << 25;
    QTest::newRow("1 s") << SleepCall([](SleeperBoost &s) { s.sleep(1, 's'); }) << 1000;
    // 2500 microseconds come to 2 whole milliseconds, so the row asks for no more than that.
    QTest::newRow("2500 u is 2 ms") << SleepCall([](SleeperBoost &s) { s.sleep(2500, 'u'); }) << 2;
    QTest::newRow("polling cycle 500") << SleepCall([](SleeperBoost &s) { s.sleepPollingCycle(); }) << 500;
}

void TestTiming::sleepsAtLeastTheirDelay()
{
    QFETCH(SleepCall, call);
    QFETCH(int, atLeastMs);
    // Only the polling cycle row depends on this value. The fallback of 2000 would pass its lower
    // bound too; the exact number is compared in pollingCycleFromConfiguration().
    EngineFolder folder("<NIMB>\n<votePollingCycle>500</votePollingCycle>\n</NIMB>\n");
    SleeperBoost sleeper;
    const auto start = Clock::now();
    call(sleeper);
    // There is no upper bound, as a busy machine may wake the thread late.
    QVERIFY(Clock::now() - start >= milliseconds(atLeastMs));
}

void TestTiming::countsThatGiveNoSleep_data()
{
    QTest::addColumn<unsigned int>("count");
    QTest::addColumn<char>("unit");
    // Each would sleep for hours if the count were taken as it is.
    QTest::newRow("unknown unit") << 100000000u << 'x';
    // Units are matched by case: taken as 'm', 100000000 ms would be almost 28 hours.
    QTest::newRow("upper-case unit") << 100000000u << 'M';
    // As a signed 32-bit number 0x80000000 is -2147483648, and 0xFFFFFFFF in the next row is -1. A
    // wait of negative length is over at once.
    QTest::newRow("seconds of 2^31 are negative") << 0x80000000u << 's';
    QTest::newRow("seconds of 2^32 - 1 are negative") << 0xFFFFFFFFu << 's';
}

void TestTiming::countsThatGiveNoSleep()
{
    QFETCH(unsigned int, count);
    QFETCH(char, unit);
    EngineFolder folder;
    SleeperBoost sleeper;
    const auto start = Clock::now();
    sleeper.sleep(count, unit);
    // Ten seconds leave room for a slow machine and are still far below the hours a wrongly
    // accepted count would take.
    QVERIFY(Clock::now() - start < std::chrono::seconds(10));
}

void TestTiming::sleepsAreInterruptionPoints_data()
{
    QTest::addColumn<SleepCall>("call");
    QTest::newRow("two seconds") << SleepCall([](SleeperBoost &s) { s.sleepTwoSeconds(); });
    QTest::newRow("polling cycle") << SleepCall([](SleeperBoost &s) { s.sleepPollingCycle(); });
    QTest::newRow("an hour in ms") << SleepCall([](SleeperBoost &s) { s.sleep(3600000, 'm'); });
}

void TestTiming::sleepsAreInterruptionPoints()
{
    QFETCH(SleepCall, call);
    EngineFolder folder;
    SleeperBoost sleeper;
    std::atomic<int> outcome{0}; // 1 slept through, 2 interrupted
    // Interruption is a feature of boost::thread; std::thread has no such request.
    boost::thread thread([&] {
        try {
            call(sleeper);
            outcome = 1;
        } catch (const boost::thread_interrupted &) {
            // Caught here to record it: Boost would otherwise end the thread quietly and leave
            // outcome at 0.
            outcome = 2;
        }
    });
    // The request may arrive before the sleep has begun. It then stays pending and takes effect at
    // the next interruption point, so the two threads need no handshake.
    thread.interrupt();
    QVERIFY(thread.try_join_for(boost::chrono::seconds(30)));
    // The join alone proves little for the two-second rows, which would end in time anyway; the
    // value 2 shows that the sleep was cut short.
    QCOMPARE(outcome.load(), 2);
}

void TestTiming::pollingCycleFromConfiguration_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("cycle");
    QTest::newRow("500") << QByteArray("500") << 500u;
    QTest::newRow("60000") << QByteArray("60000") << 60000u;
    QTest::newRow("1234") << QByteArray("1234") << 1234u;
    // 400 and 60001 lie outside the accepted range, while 500 and 60000 above are taken as they
    // are. Refused values give 2000 and are not moved to the nearest limit.
    QTest::newRow("400") << QByteArray("400") << 2000u;
    QTest::newRow("60001") << QByteArray("60001") << 2000u;
    QTest::newRow("not a number") << QByteArray("fast") << 2000u;
    QTest::newRow("negative") << QByteArray("-700") << 2000u;
    // A null text stands for a configuration without the element, see the isNull() test below.
    QTest::newRow("missing") << QByteArray() << 2000u;
}

void TestTiming::pollingCycleFromConfiguration()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, cycle);
    EngineFolder folder(text.isNull()
                            ? QByteArray()
                            : "<NIMB>\n<votePollingCycle>" + text + "</votePollingCycle>\n</NIMB>\n");
    SleeperBoost sleeper;
    // Read once, when the sleeper is built.
    EngineFolder::writeGlobalConfig("<NIMB>\n<votePollingCycle>777</votePollingCycle>\n</NIMB>\n");
    // 777 would be accepted, so a sleeper reading the file again would return it here.
    QCOMPARE(sleeper.getPollingCycle(), cycle);
}

void TestTiming::eventLoopRunsHandlersAndStaysUpWhenIdle()
{
    EngineFolder folder;
    EventLoop loop;
    std::atomic<bool> returned{false};
    boost::thread thread([&] {
        loop.run();
        returned = true;
    });

    std::atomic<bool> ranOnLoopThread{false};
    // Posted after the thread object is constructed, so the handler can compare its own ID with
    // thread.get_id().
    boost::asio::post(loop.getIoService(),
                      [&] { ranOnLoopThread = boost::this_thread::get_id() == thread.get_id(); });
    QVERIFY(waitFor([&] { return ranOnLoopThread.load(); }));

    // A timer armed on the idle service fires there; the service is still up
    // afterwards, with nothing left to do.
    std::atomic<bool> fired{false};
    boost::asio::steady_timer timer(loop.getIoService(), milliseconds(20));
    // A cancelled wait also calls the handler, with an error; only a real expiry sets the flag.
    timer.async_wait([&](const boost::system::error_code &error) { fired = !error; });
    QVERIFY(waitFor([&] { return fired.load(); }));
    std::atomic<bool> ranAgain{false};
    boost::asio::post(loop.getIoService(), [&] { ranAgain = true; });
    QVERIFY(waitFor([&] { return ranAgain.load(); }));
    QVERIFY(!returned.load());

    // An idle loop does not return by itself, so it must be stopped before the join. The flag
    // checked last is set only after run() has returned.
    loop.getIoService().stop();
    QVERIFY(thread.try_join_for(boost::chrono::seconds(10)));
    QVERIFY(returned.load());
}

QTEST_GUILESS_MAIN(TestTiming)
#include "tst_timing.moc"
