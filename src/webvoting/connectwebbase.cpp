/*
 * Watches the web-voting service as if it were a plugged-in base station and reports its state to
 * the base management. connectLoop alternates for ever between connectOnce, which returns once a
 * ping succeeds, and baseIsPresent, which returns once one fails.
 */
#include "webvoting/connectwebbase.h"

#include "core/logs.h"
#include "engine/device/isleeper.h"
#include "engine/reports/ibasemanagement.h"
#include "webvoting/iprotocolwebclicker.h"

ConnectWebBase::ConnectWebBase(IProtocolWebClicker *protocol, ISleeper *sleeper,
                               IBaseManagement *baseManagement)
    : IConnectBase(sleeper, baseManagement), protocol(protocol)
{
}

ConnectWebBase::~ConnectWebBase() = default;

void ConnectWebBase::connectLoop()
{
    for (;;) {
        connectOnce();
        baseIsPresent();
        sleeper->sleepMedium();
    }
}

void ConnectWebBase::connectOnce()
{
    if (protocol->pingWS()) {
        baseManagement->basePluggedIn();
        return;
    }
    int tries = 0;
    do {
        ++tries;
        // Reached after three failed pings, the one before the loop and two inside it, and
        // reported again on each later round.
        if (tries >= 3)
            baseManagement->basePingFailed();
        sleeper->sleepMedium();
    } while (!protocol->pingWS());
    baseManagement->basePluggedIn();
}

void ConnectWebBase::baseIsPresent()
{
    while (protocol->pingWS()) {
        misses = 0;
        sleeper->sleepOneSecond();
    }
    baseManagement->basePingFailed();
    // The count outlives this call and is cleared by a good ping above, so only misses without one
    // in between add up to a reported disconnection.
    ++misses;
    if (misses < missLimit) {
        BXDEBUG << "web base disconnected: Not forwarding event";
        return;
    }
    misses = 0;
    BXDEBUG << "web base disconnected";
    baseManagement->baseDisconnected();
}

bool ConnectWebBase::testBaseIsPresent()
{
    return baseManagement->isBaseOpen();
}
