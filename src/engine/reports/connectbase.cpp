/*
 * Runs the connection cycle of a vote source. connectOnce searches for a station and makes one
 * opening attempt; baseIsPresent then blocks while the base counts as open and returns at once
 * otherwise, so a failed attempt simply leads into the next round of connectLoop. The streak in
 * failedOpenings links the rounds: it sets the wait before the next attempt and decides when the
 * log gets a warning.
 */
#include "engine/reports/connectbase.h"

#include "core/logs.h"
#include "engine/device/iprotocol.h"
#include "engine/device/sleeperboost.h"
#include "engine/reports/ibasemanagement.h"
#include "engine/reports/iinputreportsparser.h"

#include <algorithm>
#include <stdexcept>

ConnectBase::ConnectBase() = default;

ConnectBase::ConnectBase(ISleeper *sleeper, IProtocol *protocol, IBaseManagement *baseManagement,
                         IInputReportsParser *parser)
    : IConnectBase(sleeper, baseManagement), protocol(protocol), inputReportsParser(parser)
{
}

ConnectBase::ConnectBase(IProtocol *protocol, IBaseManagement *baseManagement)
    : IConnectBase(nullptr, baseManagement), protocol(protocol), ownSleeper(std::make_shared<SleeperBoost>())
{
    // The base class is built before ownSleeper exists, so it gets a null pointer first and the
    // real one here.
    sleeper = ownSleeper.get();
}

// Copies share ownSleeper, which keeps the raw sleeper pointer copied by the base class valid
// after the original is gone. The failure streak is not copied: a new connector starts at 0.
ConnectBase::ConnectBase(const ConnectBase &other)
    : IConnectBase(other), protocol(other.protocol), inputReportsParser(other.inputReportsParser),
      ownSleeper(other.ownSleeper)
{
    firstRetryDelayMs.store(other.firstRetryDelayMs.load());
    maxRetryDelayMs.store(other.maxRetryDelayMs.load());
}

ConnectBase &ConnectBase::operator=(const ConnectBase &other)
{
    IConnectBase::operator=(other);
    protocol = other.protocol;
    inputReportsParser = other.inputReportsParser;
    ownSleeper = other.ownSleeper;
    firstRetryDelayMs.store(other.firstRetryDelayMs.load());
    maxRetryDelayMs.store(other.maxRetryDelayMs.load());
    return *this;
}

ConnectBase::~ConnectBase() = default;

void ConnectBase::setRetryDelays(unsigned firstMs, unsigned maxMs)
{
    firstRetryDelayMs.store(firstMs);
    // The cap never falls below the first delay: setRetryDelays(500, 100) stores 500 for both.
    maxRetryDelayMs.store(std::max(firstMs, maxMs));
}

unsigned ConnectBase::retryDelayMs(int failures) const
{
    if (failures <= 0)
        return 0;
    const unsigned cap = maxRetryDelayMs.load();
    unsigned long long delay = firstRetryDelayMs.load();
    // With 100 and 5000, one failure gives 100, two give 200, six give 3200; seven reach 6400, cut
    // to 5000. Doubling stops at the cap and the type is wider than the cap, so a long streak
    // cannot overflow.
    for (int i = 1; i < failures && delay < cap; ++i)
        delay *= 2;
    return unsigned(std::min<unsigned long long>(delay, cap));
}

void ConnectBase::connectLoop()
{
    // A connector without its parts could only spin.
    if (!sleeper || !protocol || !baseManagement)
        throw std::logic_error("ConnectBase::connectLoop needs a sleeper, a protocol and a base management");
    for (;;) {
        connectOnce();
        baseIsPresent();
    }
}

void ConnectBase::connectOnce()
{
    waitForABase();
    waitForOpenBase();
}

void ConnectBase::waitForABase()
{
    while (!protocol->pingBasePlug()) {
        baseManagement->resetBaseOpen();
        sleeper->sleepMedium();
    }
    baseManagement->basePluggedIn();
}

void ConnectBase::waitForOpenBase()
{
    // Read once, so the delay, the log lines and the new count all refer to the same streak.
    const int failures = failedOpenings.load();
    if (failures > 0)
        sleeper->sleep(retryDelayMs(failures), 'm');

    baseManagement->baseOpening();
    if (protocol->openBase()) {
        if (failures >= reportAfterFailures)
            BXWARNING << "Base station opened after" << failures << "failed attempts";
        failedOpenings.store(0);
        baseManagement->baseIsOpen();
    } else {
        const int now = failures + 1;
        failedOpenings.store(now);
        // Tested for equality, so a longer streak does not repeat the warning.
        if (now == reportAfterFailures)
            BXWARNING << "Base station found but cannot be opened (" << now
                      << "attempts in a row); it may be in use by another program. Retrying every"
                      << retryDelayMs(now) << "ms at most";
    }
    if (inputReportsParser)
        inputReportsParser->baseOpened();
}

void ConnectBase::baseIsPresent()
{
    // The open flag is written only under this mutex, and wait gives it up only while sleeping, so
    // a disconnection cannot slip in between the test and the wait. The loop also covers spurious
    // wake-ups.
    boost::unique_lock<boost::mutex> lock(baseManagement->baseOpenMutex);
    while (testBaseIsPresent())
        baseManagement->baseDisconnectedCondition.wait(lock);
}

bool ConnectBase::testBaseIsPresent()
{
    return baseManagement->isBaseOpen();
}
