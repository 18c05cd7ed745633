#pragma once

#include "engine/reports/iconnectbase.h"

#include <boost/thread/thread.hpp>

class IBaseManagement;
class IProtocolWebClicker;
class ISleeper;

// The web-voting service's presence loop: waits until the service answers
// the presence test, then watches it and reports a disconnection after the
// third watch that ends in a failed test. Its loop runs only on a thread
// someone starts; it ends when that thread is interrupted in a sleep.
class ConnectWebBase : public IConnectBase
{
public:
    static constexpr int missLimit = 3;

    // None of them is owned.
    ConnectWebBase(IProtocolWebClicker *protocol, ISleeper *sleeper, IBaseManagement *baseManagement);
    ~ConnectWebBase() override;

    void connectLoop() override;
    void connectOnce() override;
    void baseIsPresent() override;
    bool testBaseIsPresent() override;

private:
    boost::thread thread; // empty: the loop is never started here
    IProtocolWebClicker *protocol;
    // Failed watches since the last successful presence test while watching.
    int misses = 0;
};
