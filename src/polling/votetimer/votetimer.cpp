/*
 * Times a question by arithmetic on a millisecond clock: start() records a start stamp and each
 * running reading is the difference from it, so nothing ticks while a question is open. In a
 * countdown a single-shot QTimer ends the question through internalStop(), which emits stopped();
 * a plain stop() stays silent. The retrieve methods choose the duration and set override flags, so
 * that a later retrieveSettings() leaves a self-paced or roll-call duration alone. add() and sub()
 * both end in reschedule(), which moves the running QTimer and wishedDuration together.
 */
#include "polling/votetimer/votetimer.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"

#include <QTimer>

#include <chrono>
#include <cmath>

namespace {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

VoteTimer::VoteTimer(int durationSeconds, int stepSeconds)
    : initialDuration(durationSeconds), wishedDuration(durationSeconds), step(stepSeconds),
      mode(durationSeconds != 0 ? Countdown : CountUp), clock(steadyMs)
{
}

VoteTimer::~VoteTimer() = default;

void VoteTimer::setSettings(BallotixSettings *value)
{
    settings = value;
}

void VoteTimer::setClock(Clock value)
{
    // An empty std::function would throw when elapsedMs() calls it, so an empty value brings back
    // the steady clock.
    clock = value ? std::move(value) : Clock(steadyMs);
}

qint64 VoteTimer::elapsedMs() const
{
    const qint64 elapsed = clock() - startMs;
    // A clock handed in through setClock() may stand before startMs; the elapsed time is then 0.
    return elapsed < 0 ? 0 : elapsed;
}

int VoteTimer::getTime() const
{
    if (status == Inactive) {
        BXWARNING << "VoteTimer read while inactive";
        return wishedDuration;
    }
    // Whole seconds only: 1999 ms shows 1. After a stop the frozen actualDuration is shown.
    if (mode == CountUp)
        return status == Started ? int(elapsedMs() / 1000) : actualDuration;
    // A stopped countdown reads 0 even when stop() came early; the time really used is in
    // actualDuration. While running, fractions are cut off: 30 wished and 1200 ms gone leave 28.8,
    // shown as 28.
    if (mode == Countdown) {
        if (status != Started)
            return 0;
        // A late timeout must not show a negative time.
        const int left = int(std::trunc(wishedDuration - elapsedMs() / 1000.0));
        return left < 0 ? 0 : left;
    }
    BXWARNING << "VoteTimer in unknown mode" << mode;
    return wishedDuration;
}

QString VoteTimer::toString() const
{
    const int t = getTime();
    // Minutes are not carried into hours: 125 gives "02:05" and 3725 gives "62:05".
    const int minutes = t / 60;
    const int seconds = t - 60 * minutes;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

void VoteTimer::start()
{
    // Only a running timer is refused; starting again from Stopped is the normal way to the next
    // question.
    if (status == Started) {
        BXWARNING << "Trying to start VoteTimer while status is not Inactive";
        return;
    }
    status = Started;
    // The initial duration decides: sub() between two questions must not turn
    // the next countdown into a stopwatch.
    mode = initialDuration != 0 ? Countdown : CountUp;
    actualDuration = 0;
    if (mode == Countdown) {
        // Drops what add() or sub() did to the last question: 30 extended to 45 starts at 30
        // again.
        wishedDuration = initialDuration;
        delete countdownTimer;
        countdownTimer = new QTimer(this);
        countdownTimer->setSingleShot(true);
        countdownTimer->setInterval(wishedDuration * 1000);
        connect(countdownTimer, &QTimer::timeout, this, &VoteTimer::internalStop);
        countdownTimer->start();
    }
    startedOn = QDateTime::currentDateTime();
    startMs = clock();
    // Emitted last, so a slot that calls getTime() already sees the new start stamp.
    emit started();
}

void VoteTimer::stop()
{
    if (status != Started) {
        BXWARNING << "Trying to stop VoteTimer while status is not Started";
        return;
    }
    status = Stopped;
    // Deleting the timer cancels its pending timeout, so a question stopped by hand is not ended a
    // second time.
    delete countdownTimer;
    countdownTimer = nullptr;
    stoppedOn = QDateTime::currentDateTime();
    actualDuration = int(elapsedMs() / 1000);
}

void VoteTimer::internalStop()
{
    stop();
    emit stopped();
}

void VoteTimer::add(uint seconds)
{
    reschedule(seconds == 0 ? step : int(seconds));
}

void VoteTimer::add()
{
    reschedule(step);
}

void VoteTimer::sub(uint seconds)
{
    reschedule(-(seconds == 0 ? step : int(seconds)));
}

void VoteTimer::sub()
{
    reschedule(-step);
}

void VoteTimer::reschedule(int change)
{
    // Counting up has no end that could be moved.
    if (mode != Countdown)
        return;
    if (status == Started && countdownTimer) {
        int remaining = wishedDuration - int(elapsedMs() / 1000);
        if (remaining < 0)
            remaining = 0;
        // Takes away no more than is left: with 30 wished, 22 gone and a change of -10, the 8
        // remaining make the change -8, and wishedDuration becomes 22, the time already used.
        if (change < 0 && remaining <= -change)
            change = -remaining;
        // A remainder of 0 ends the question at once.
        countdownTimer->start((remaining + change) * 1000);
    }
    const int wished = wishedDuration + change;
    // Under a demographics duration a result of 0 or less is dropped and the old value stays;
    // otherwise it is clamped to 0.
    if (demographicsOverride) {
        if (wished > 0)
            wishedDuration = wished;
    } else {
        wishedDuration = wished < 0 ? 0 : wished;
    }
}

void VoteTimer::inspect(QString where)
{
    const qint64 elapsed = status == Started ? elapsedMs() / 1000 : 0;
    BXDEBUG << where << "initialDuration=" << initialDuration << "wishedDuration=" << wishedDuration
            << "step=" << step << "status=" << status << "mode=" << mode << "startMs=" << startMs
            << "startedOn=" << startedOn << "stoppedOn=" << stoppedOn << "actualDuration=" << actualDuration
            << "elapsed=" << elapsed << "remaining=" << (wishedDuration - elapsed)
            << "sppOverride=" << sppOverride << "demographicsOverride=" << demographicsOverride
            << "rollCallOverride=" << rollCallOverride;
}

void VoteTimer::takeDuration(int seconds)
{
    initialDuration = seconds;
    wishedDuration = seconds;
    mode = seconds != 0 ? Countdown : CountUp;
}

void VoteTimer::takeTimerSetting()
{
    if (!settings) {
        BXDEBUG << "Warning, settings are not set!";
        return;
    }
    takeDuration(int(settings->getTimer()));
}

void VoteTimer::retrieveSettings()
{
    // Both overrides outrank the Timer setting until they are lifted.
    if (sppOverride || rollCallOverride)
        return;
    takeTimerSetting();
}

void VoteTimer::retrieveSppDuration(int seconds)
{
    demographicsOverride = false;
    // -1 means no duration of its own and returns to the Timer setting; 0 is a real value and
    // counts up.
    if (seconds != -1) {
        sppOverride = true;
        takeDuration(seconds);
    } else {
        sppOverride = false;
        takeTimerSetting();
    }
}

void VoteTimer::retrieveSppNoTimeLimit()
{
    sppOverride = true;
    demographicsOverride = false;
    takeDuration(0);
}

void VoteTimer::retrieveDemographicsDuration(int seconds)
{
    if (seconds != -1) {
        demographicsOverride = true;
        sppOverride = false;
        takeDuration(seconds);
    } else {
        demographicsOverride = false;
        sppOverride = false;
        takeTimerSetting();
    }
}

void VoteTimer::retrieveRollCallNoTimeLimit()
{
    // Saved on the first call only; a repeated call would overwrite the saved state with roll
    // call's own 0.
    if (!rollCallOverride) {
        beforeRollCall = {initialDuration, wishedDuration, mode, sppOverride, demographicsOverride};
        rollCallOverride = true;
    }
    takeDuration(0);
}

void VoteTimer::restoreAfterRollCall()
{
    if (!rollCallOverride)
        return;
    rollCallOverride = false;
    initialDuration = beforeRollCall.initialDuration;
    wishedDuration = beforeRollCall.wishedDuration;
    mode = beforeRollCall.mode;
    sppOverride = beforeRollCall.sppOverride;
    demographicsOverride = beforeRollCall.demographicsOverride;
    // With no override in force the Timer setting is read afresh; without settings the saved
    // values stand.
    if (!sppOverride && !demographicsOverride)
        takeTimerSetting();
}
