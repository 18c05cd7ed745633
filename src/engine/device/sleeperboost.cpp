/*
 * Turns the named pauses into calls of sleep, which converts a count and its unit to milliseconds
 * and blocks the calling thread through boost.
 */
#include "engine/device/sleeperboost.h"

#include "core/clsglobalsettingsxml.h"

#include <boost/chrono.hpp>
#include <boost/thread/thread.hpp>

namespace {

// boost's sleep_for runs on the steady clock and is an interruption point.
void sleepMilliseconds(int64_t ms)
{
    // A count of zero or less returns at once and so never reaches the interruption point.
    if (ms > 0)
        boost::this_thread::sleep_for(boost::chrono::milliseconds(ms));
}

} // namespace

// The first four values are milliseconds and the last two seconds; each must be passed to sleep
// with its matching unit letter.
SleeperBoost::SleeperBoost()
    : shortestDelay(10), shortDelay(40), mediumDelay(100),
      pollingCycle(static_cast<uint32_t>(clsGlobalSettingsXml::getVotePollingCycle())), oneSecond(1),
      twoSeconds(2)
{
}

void SleeperBoost::sleepShortest()
{
    sleep(shortestDelay, 'm');
}

void SleeperBoost::sleepShort()
{
    sleep(shortDelay, 'm');
}

void SleeperBoost::sleepMedium()
{
    sleep(mediumDelay, 'm');
}

void SleeperBoost::sleepOneSecond()
{
    sleep(oneSecond, 's');
}

void SleeperBoost::sleepTwoSeconds()
{
    sleep(twoSeconds, 's');
}

void SleeperBoost::sleepPollingCycle()
{
    sleep(pollingCycle, 'm');
}

void SleeperBoost::sleep(unsigned int count, char unit)
{
    switch (unit) {
    case 'm':
        sleepMilliseconds(static_cast<int64_t>(count));
        break;
    case 's':
        // Seconds are a signed count: 2^31 and more give no sleep at all.
        sleepMilliseconds(static_cast<int64_t>(static_cast<int32_t>(count)) * 1000);
        break;
    // Whole milliseconds only, rounded down: 1500 sleeps 1 ms, and 999 or less does not sleep.
    case 'u':
        sleepMilliseconds(static_cast<int64_t>(count / 1000));
        break;
    // An unknown unit returns without sleeping.
    default:
        break;
    }
}
