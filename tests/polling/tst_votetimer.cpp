/*
 * Checks how a vote timer reads, adjusts, ends and picks its duration, in both its modes: counting
 * down from a duration, or counting up when the duration is 0. Most tests build a timer, put a
 * hand-moved clock in it, start it, advance the clock and compare the readings. The countdown
 * itself is a QTimer child of the vote timer, so the tests look that child up to see whether a
 * countdown is running and for how long. The table-driven tests take their rows from the slot of
 * the same name ending in _data. Tests that need the stored timer setting write it to a temporary
 * polling folder and have the timer read it again.
 */
#include "polling/votetimer/votetimer.h"
#include "pollingfixture.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The timer reads a clock the test moves by hand, so no reading depends on
// how fast the machine runs; only the real countdown timer's timeout is
// waited for.
struct ManualClock
{
    // Milliseconds. The tests only use differences from this starting value, so the value itself
    // does not matter.
    qint64 now = 1000000;
    VoteTimer::Clock function()
    {
        // The lambda captures this object's address, so moving now on is seen by the timer at its
        // next reading. The clock must outlive the timer and must not be copied in between, which
        // is why each test declares it first.
        return [this] { return now; };
    }
};

// Returns null when no countdown is running, and the tests use that as the sign of counting up, of
// being inactive or of having ended. It relies on the timer having at most one QTimer as a direct
// child.
static QTimer *countdownOf(VoteTimer &timer)
{
    return timer.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

class TestVoteTimer : public QObject
{
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void countdownFromTheTimerSettingEmitsStopped();
    void adjusting_data();
    void adjusting();
    void takingAllTheTimeLeftEndsTheQuestionAtOnce();
    void startAndStopMisuseIsIgnored();
    void restartBeginsAFreshCountdown();
    void durationSources_data();
    void durationSources();
    void rollCallCountsUpAndGivesTheDurationBack();
};

void TestVoteTimer::reading_data()
{
    // Duration 0 selects counting up. The expected time is in whole seconds, and the text is the
    // same value as minutes and seconds.
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("started");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("inactive countdown") << 90 << false << qint64(0) << false << 90 << "01:30";
    // 90000 - 30400 = 59600 ms are left, and the part second is dropped, giving 59 rather than 60.
    QTest::newRow("countdown 30.4 s in") << 90 << true << qint64(30400) << false << 59 << "00:59";
    QTest::newRow("countdown at start") << 90 << true << qint64(0) << false << 90 << "01:30";
    // Five seconds past the end the reading stays at 0 and does not go negative. The manual clock
    // can get there because the real QTimer has not fired yet.
    QTest::newRow("countdown overdue") << 90 << true << qint64(95000) << false << 0 << "00:00";
    // A stopped countdown reads 0 even with 78 s left, whereas a stopped count up keeps the time
    // it reached.
    QTest::newRow("countdown stopped") << 90 << true << qint64(12000) << true << 0 << "00:00";
    QTest::newRow("count up 75 s") << 0 << true << qint64(75900) << false << 75 << "01:15";
    // Minutes run past 59, as there is no hours field: 3600 s reads 60:00.
    QTest::newRow("count up an hour") << 0 << true << qint64(3600000) << false << 3600 << "60:00";
    QTest::newRow("count up stopped") << 0 << true << qint64(42500) << true << 42 << "00:42";
    QTest::newRow("inactive count up") << 0 << false << qint64(0) << false << 0 << "00:00";
}

void TestVoteTimer::reading()
{
    QFETCH(int, duration);
    QFETCH(bool, started);
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, stopped);
    QFETCH(int, time);
    QFETCH(QString, text);

    ManualClock clock;
    VoteTimer timer(duration, 20);
    // Set before start(), so that the start and the later readings are taken from the same clock.
    timer.setClock(clock.function());
    QSignalSpy startedSpy(&timer, &VoteTimer::started);
    if (started) {
        timer.start();
        QCOMPARE(startedSpy.count(), 1);
        QCOMPARE(timer.getMode(), duration ? int(VoteTimer::Countdown) : int(VoteTimer::CountUp));
    }
    clock.now += elapsedMs;
    if (stopped) {
        timer.stop();
        QCOMPARE(timer.getStatus(), int(VoteTimer::Stopped));
        // Stopping by hand also counts as the countdown being over. Counting up has no countdown,
        // so there it stays false.
        QCOMPARE(timer.isCountdownOver(), duration != 0);
        // The time really used, in whole seconds: 12000 ms gives 12 although getTime() reads 0,
        // and 42500 ms gives 42.
        QCOMPARE(timer.getActualDuration(), int(elapsedMs / 1000));
        // A later reading does not move on.
        clock.now += 5000;
    }
    QCOMPARE(timer.getTime(), time);
    QCOMPARE(timer.toString(), text);
}

void TestVoteTimer::countdownFromTheTimerSettingEmitsStopped()
{
    PollingTestFolder folder;
    // No manual clock here: this test runs a real countdown, so the setting is the shortest whole
    // second. It must also win over the 60 given to the constructor.
    folder.settings->setTimer(1);
    VoteTimer timer(60, 20);
    timer.setSettings(folder.settings.get());
    timer.retrieveSettings();
    QCOMPARE(timer.getInitialDuration(), 1);

    QSignalSpy stopped(&timer, &VoteTimer::stopped);
    timer.start();
    QCOMPARE(countdownOf(timer)->interval(), 1000);
    // Returns as soon as the signal arrives. The 30 s are only a limit for a slow machine.
    QVERIFY(stopped.wait(30000));
    QCOMPARE(stopped.count(), 1);
    QVERIFY(timer.isCountdownOver());
    QCOMPARE(timer.getTime(), 0);
    // The child must be gone once the countdown has ended, not merely inactive, since its presence
    // is what the other checks go by.
    QVERIFY(!countdownOf(timer));

    // Counting up, nothing ends the question.
    folder.settings->setTimer(0);
    timer.retrieveSettings();
    timer.start();
    QCOMPARE(timer.getMode(), int(VoteTimer::CountUp));
    QVERIFY(!countdownOf(timer));
    // While counting up, neither call may give the question a duration, as that would turn it into
    // a countdown.
    timer.add();
    timer.sub();
    QCOMPARE(timer.getWishedDuration(), 0);
    QVERIFY(!countdownOf(timer));
}

void TestVoteTimer::adjusting_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("demographics");
    QTest::addColumn<bool>("started");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("operation");
    // -1 calls add() or sub() without an argument, which uses the step of 20 given to the
    // constructor.
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("wished");
    QTest::addColumn<int>("interval"); // of the running countdown, -1 when none
    QTest::addColumn<int>("time");

    // 10 of 60 s are used, so 50 are left and the step makes it 70. The wished duration counts
    // from the start of the question: 60 + 20 = 80.
    QTest::newRow("add step after 10 s of 60")
        << 60 << false << true << qint64(10000) << "add" << -1 << 80 << 70000 << 70;
    QTest::newRow("add 0 means the step")
        << 60 << false << true << qint64(10000) << "add" << 0 << 80 << 70000 << 70;
    // The interval is in whole seconds and the reading is not rounded up: 65000 - 10500 = 54500 ms
    // are left, which gives an interval of 55000 and a reading of 54.
    QTest::newRow("add 5") << 60 << false << true << qint64(10500) << "add" << 5 << 65 << 55000 << 54;
    QTest::newRow("sub step with 40 left")
        << 60 << false << true << qint64(20000) << "sub" << -1 << 40 << 20000 << 20;
    // Only 15 s are left to take, so the wished duration stops at the 75 s already used instead of
    // falling to 60, and the interval becomes 0.
    QTest::newRow("sub 30 with 15 left")
        << 90 << false << true << qint64(75000) << "sub" << 30 << 75 << 0 << 0;
    QTest::newRow("inactive add") << 60 << false << false << qint64(0) << "add" << -1 << 80 << -1 << 80;
    // Before the start the duration is cut off at 0: 10 - 20 does not go negative.
    QTest::newRow("inactive sub below zero")
        << 10 << false << false << qint64(0) << "sub" << -1 << 0 << -1 << 0;
    // A demographic duration is not allowed to reach 0 this way: 20 - 20 would, so the call leaves
    // it at 20. The next row, 30 - 20 = 10, goes through.
    QTest::newRow("demographic sub to zero kept")
        << 20 << true << false << qint64(0) << "sub" << -1 << 20 << -1 << 20;
    QTest::newRow("demographic sub above zero")
        << 30 << true << false << qint64(0) << "sub" << -1 << 10 << -1 << 10;
    QTest::newRow("count up add") << 0 << false << true << qint64(5000) << "add" << -1 << 0 << -1 << 5;
    QTest::newRow("count up sub") << 0 << false << true << qint64(5000) << "sub" << 7 << 0 << -1 << 5;
}

void TestVoteTimer::adjusting()
{
    QFETCH(int, duration);
    QFETCH(bool, demographics);
    QFETCH(bool, started);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, operation);
    QFETCH(int, amount);
    QFETCH(int, wished);
    QFETCH(int, interval);
    QFETCH(int, time);

    ManualClock clock;
    // Built with 0 so that the duration can only come from the retrieve call below. Which of the
    // two calls is used also decides whether the demographic rule applies.
    VoteTimer timer(0, 20);
    timer.setClock(clock.function());
    if (demographics)
        timer.retrieveDemographicsDuration(duration);
    else
        timer.retrieveSppDuration(duration);
    if (started)
        timer.start();
    clock.now += elapsedMs;

    if (operation == QLatin1String("add"))
        amount < 0 ? timer.add() : timer.add(uint(amount));
    else
        amount < 0 ? timer.sub() : timer.sub(uint(amount));

    QCOMPARE(timer.getWishedDuration(), wished);
    QTimer *countdown = countdownOf(timer);
    QCOMPARE(countdown ? countdown->interval() : -1, interval);
    if (countdown)
        QVERIFY(countdown->isActive());
    QCOMPARE(timer.getTime(), time);
    // Adjusting changes the wished duration only; the initial one stays as retrieved.
    QCOMPARE(timer.getInitialDuration(), duration);
}

void TestVoteTimer::takingAllTheTimeLeftEndsTheQuestionAtOnce()
{
    ManualClock clock;
    VoteTimer timer(90, 20);
    timer.setClock(clock.function());
    QSignalSpy stopped(&timer, &VoteTimer::stopped);
    timer.start();
    clock.now += 75000;
    // 15 s are left and the step is 20, so everything left is taken. The countdown is then due at
    // once, but its signal arrives through the event loop, hence the wait below.
    timer.sub();
    QCOMPARE(timer.getWishedDuration(), 75);
    QVERIFY(stopped.wait(30000));
    QCOMPARE(stopped.count(), 1);
    QVERIFY(timer.isCountdownOver());
}

void TestVoteTimer::startAndStopMisuseIsIgnored()
{
    ManualClock clock;
    VoteTimer timer(60, 20);
    timer.setClock(clock.function());
    QSignalSpy started(&timer, &VoteTimer::started);
    QSignalSpy stopped(&timer, &VoteTimer::stopped);

    const char *stopWarning = "Trying to stop VoteTimer while status is not Started";
    // The expected warning has to be announced before the call that logs it. The test also fails
    // if the warning never comes, so this checks that the misuse is reported.
    QTest::ignoreMessage(QtWarningMsg, stopWarning);
    timer.stop(); // not started
    QCOMPARE(timer.getStatus(), int(VoteTimer::Inactive));

    timer.start();
    clock.now += 10000;
    QTest::ignoreMessage(QtWarningMsg, "Trying to start VoteTimer while status is not Inactive");
    timer.start(); // already started: the running countdown goes on
    QCOMPARE(started.count(), 1);
    // 60 - 10 = 50: a second start that was acted on would read 60 again.
    QCOMPARE(timer.getTime(), 50);

    timer.stop();
    QCOMPARE(stopped.count(), 0); // stop() itself emits nothing
    QTest::ignoreMessage(QtWarningMsg, stopWarning);
    timer.stop();
    QCOMPARE(timer.getStatus(), int(VoteTimer::Stopped));

    // The countdown's own end always reports, even after a manual stop.
    QTest::ignoreMessage(QtWarningMsg, stopWarning);
    // Called directly, as if the countdown had run out after the manual stop. The status is
    // already Stopped, so the warning comes again, but the signal must still be sent.
    timer.internalStop();
    QCOMPARE(stopped.count(), 1);
}

void TestVoteTimer::restartBeginsAFreshCountdown()
{
    ManualClock clock;
    VoteTimer timer(60, 20);
    timer.setClock(clock.function());
    timer.start();
    clock.now += 30000;
    // Two steps bring the wished duration from 60 to 100. None of this may carry over to the next
    // question.
    timer.add();
    timer.add();
    timer.stop();
    QCOMPARE(timer.getTime(), 0);

    // Taking away all the time between questions does not turn the next
    // question into a stopwatch.
    for (int i = 0; i < 6; ++i)
        timer.sub();
    // Six steps take away 120 s, more than the 100 reached above, so the duration ends at 0, the
    // value that would otherwise mean counting up.
    QCOMPARE(timer.getWishedDuration(), 0);

    timer.start();
    QCOMPARE(timer.getMode(), int(VoteTimer::Countdown));
    QCOMPARE(timer.getWishedDuration(), 60);
    QCOMPARE(timer.getTime(), 60);
    QCOMPARE(countdownOf(timer)->interval(), 60000);
    clock.now += 1000;
    QCOMPARE(timer.toString(), QStringLiteral("00:59"));
}

void TestVoteTimer::durationSources_data()
{
    // Each step: an operation and its argument; then the durations in force.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("mode");

    const int down = VoteTimer::Countdown, up = VoteTimer::CountUp;
    QTest::newRow("settings") << QStringList{"setting 45", "settings"} << 45 << down;
    QTest::newRow("settings 0 counts up") << QStringList{"setting 0", "settings"} << 0 << up;
    // "setting" only changes the stored value and "settings" makes the timer read it. A self-paced
    // duration holds against that reading until "spp -1" ends it, and then the stored 45 applies.
    QTest::newRow("self-paced keeps its duration")
        << QStringList{"spp 300", "setting 45", "settings"} << 300 << down;
    QTest::newRow("self-paced end takes the setting")
        << QStringList{"spp 300", "setting 45", "settings", "spp -1"} << 45 << down;
    // Having no limit holds in the same way: the stored value is still the 20 set at the beginning
    // of the test, yet the timer stays at 0.
    QTest::newRow("self-paced no limit") << QStringList{"spp 300", "sppNoLimit", "settings"} << 0 << up;
    QTest::newRow("demographic run") << QStringList{"demographics 75"} << 75 << down;
    QTest::newRow("demographic run of 0 counts up") << QStringList{"demographics 0"} << 0 << up;
    QTest::newRow("demographic end takes the setting")
        << QStringList{"setting 30", "demographics 75", "demographics -1"} << 30 << down;
    // Unlike a self-paced duration, a demographic one gives way as soon as the settings are read.
    QTest::newRow("demographic run follows settings")
        << QStringList{"demographics 75", "setting 30", "settings"} << 30 << down;
    QTest::newRow("self-paced clears demographic")
        << QStringList{"demographics 75", "spp 200", "setting 30", "settings"} << 200 << down;
}

void TestVoteTimer::durationSources()
{
    QFETCH(QStringList, steps);
    QFETCH(int, duration);
    QFETCH(int, mode);

    PollingTestFolder folder;
    folder.settings->setTimer(20);
    VoteTimer timer(20, 20);
    timer.setSettings(folder.settings.get());
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char(' '));
        // value() yields an empty string for steps without an argument, which converts to 0.
        // Indexing the list would be out of range there.
        const int value = parts.value(1).toInt();
        if (parts[0] == QLatin1String("setting"))
            folder.settings->setTimer(unsigned(value));
        else if (parts[0] == QLatin1String("settings"))
            timer.retrieveSettings();
        else if (parts[0] == QLatin1String("spp"))
            timer.retrieveSppDuration(value);
        else if (parts[0] == QLatin1String("sppNoLimit"))
            timer.retrieveSppNoTimeLimit();
        else if (parts[0] == QLatin1String("demographics"))
            timer.retrieveDemographicsDuration(value);
        else
            QFAIL(qPrintable(step));
    }
    QCOMPARE(timer.getInitialDuration(), duration);
    QCOMPARE(timer.getWishedDuration(), duration);
    QCOMPARE(timer.getMode(), mode);
    timer.start();
    QCOMPARE(timer.getMode(), mode);
    // The mode must match what really runs: a countdown child exists exactly when the mode is
    // Countdown.
    QCOMPARE(countdownOf(timer) != nullptr, mode == VoteTimer::Countdown);
}

void TestVoteTimer::rollCallCountsUpAndGivesTheDurationBack()
{
    PollingTestFolder folder;
    folder.settings->setTimer(45);
    ManualClock clock;
    VoteTimer timer(45, 20);
    timer.setClock(clock.function());
    timer.setSettings(folder.settings.get());

    timer.retrieveRollCallNoTimeLimit();
    QVERIFY(timer.isRollCallOverride());
    // The course's setting itself is left alone.
    QCOMPARE(folder.settings->getTimer(), 45u);
    // Reading the settings must not bring the 45 back while the roll call override is on.
    timer.retrieveSettings();
    timer.start();
    QCOMPARE(timer.getMode(), int(VoteTimer::CountUp));
    QVERIFY(!countdownOf(timer));
    clock.now += 125000;
    // 125000 ms is 125 s, which is 2 minutes and 5 seconds.
    QCOMPARE(timer.toString(), QStringLiteral("02:05"));
    timer.stop();

    // A settings change made during roll call applies once it ends.
    folder.settings->setTimer(50);
    timer.retrieveSettings();
    QCOMPARE(timer.getInitialDuration(), 0);
    timer.restoreAfterRollCall();
    QVERIFY(!timer.isRollCallOverride());
    QCOMPARE(timer.getInitialDuration(), 50);
    QCOMPARE(timer.getMode(), int(VoteTimer::Countdown));
    timer.restoreAfterRollCall(); // a second end changes nothing
    QCOMPARE(timer.getInitialDuration(), 50);

    // A self-paced duration in force before roll call comes back as it was.
    timer.retrieveSppDuration(300);
    timer.retrieveRollCallNoTimeLimit();
    QCOMPARE(timer.getInitialDuration(), 0);
    timer.restoreAfterRollCall();
    QCOMPARE(timer.getInitialDuration(), 300);
    timer.retrieveSettings();
    // The stored setting is 50 by now, so 300 shows that the self-paced duration is back in force
    // and not just its number.
    QCOMPARE(timer.getInitialDuration(), 300);
}

// Signals and timers need an event loop but no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestVoteTimer)
#include "tst_votetimer.moc"
