#pragma once

#include "engine/device/isleeper.h"

#include <cstdint>

// The engine's sleeper: 10 ms, 40 ms, 100 ms, 1 s, 2 s and the configured vote
// polling cycle, each measured on the monotonic clock.
class SleeperBoost : public ISleeper
{
public:
    // Reads the polling cycle from the global configuration once.
    SleeperBoost();

    void sleepShortest() override;
    void sleepShort() override;
    void sleepMedium() override;
    void sleepOneSecond() override;
    void sleepTwoSeconds() override;
    void sleep(unsigned int count, char unit) override;
    virtual void sleepPollingCycle();

    uint32_t getPollingCycle() const { return pollingCycle; }

private:
    uint32_t shortestDelay;
    uint32_t shortDelay;
    uint32_t mediumDelay;
    uint32_t pollingCycle;
    uint32_t oneSecond;
    uint32_t twoSeconds;
};
