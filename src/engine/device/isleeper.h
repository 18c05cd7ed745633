#pragma once

// Fixed delays of the engine's worker threads. Every sleep is an interruption
// point of the thread library, so a thread parked in one can be stopped.
class ISleeper
{
public:
    virtual ~ISleeper() = default;
    virtual void sleepShortest() = 0;
    virtual void sleepShort() = 0;
    virtual void sleepMedium() = 0;
    virtual void sleepOneSecond() = 0;
    virtual void sleepTwoSeconds() = 0;
    // unit 'm' milliseconds, 's' seconds, 'u' microseconds (whole
    // milliseconds only); any other unit returns at once.
    virtual void sleep(unsigned int count, char unit) = 0;
};
