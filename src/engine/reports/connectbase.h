#pragma once

#include "engine/reports/iconnectbase.h"

#include <atomic>
#include <memory>

class IInputReportsParser;
class IProtocol;

// The engine's connect thread: Searching (asks every 100 ms whether a
// station is plugged in), Opening (one attempt), Watching (sleeps until the
// base is reported gone), and round again, for ever.
//
// An opening that keeps failing (a station held by another program) is not
// retried at full speed: after each failure in a row the loop waits twice as
// long as before, from firstRetryDelayMs up to maxRetryDelayMs, and reports
// the streak once in the error log.
class ConnectBase : public IConnectBase
{
public:
    ConnectBase();
    // None is owned; the engine uses this one.
    ConnectBase(ISleeper *sleeper, IProtocol *protocol, IBaseManagement *baseManagement,
                IInputReportsParser *parser);
    // Builds a sleeper of its own; no parser.
    ConnectBase(IProtocol *protocol, IBaseManagement *baseManagement);
    ConnectBase(const ConnectBase &other);
    ConnectBase &operator=(const ConnectBase &other);
    ~ConnectBase() override;

    // Every wait and sleep is an interruption point: the loop ends by thread
    // interruption.
    void connectLoop() override;
    void connectOnce() override;
    void baseIsPresent() override;
    bool testBaseIsPresent() override;

    void setRetryDelays(unsigned firstMs, unsigned maxMs);
    int failedOpeningsInARow() const { return failedOpenings.load(); }
    // The wait before the next opening after `failures` failures in a row.
    unsigned retryDelayMs(int failures) const;

    static constexpr int reportAfterFailures = 3;

private:
    void waitForABase();
    void waitForOpenBase();

    IProtocol *protocol = nullptr;
    IInputReportsParser *inputReportsParser = nullptr;
    std::shared_ptr<ISleeper> ownSleeper;
    std::atomic<int> failedOpenings{0};
    std::atomic<unsigned> firstRetryDelayMs{100};
    std::atomic<unsigned> maxRetryDelayMs{5000};
};
