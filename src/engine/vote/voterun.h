#pragma once

#include <vector>

// A bridge that can hold back waking its consumer while a thread hands it a
// run of vote callbacks.
class IVoteWake
{
public:
    // Wakes the consumer for what was held back.
    virtual void wakeHeld() = 0;

protected:
    ~IVoteWake() = default;
};

// Marks a run of vote callbacks made on one thread. While one is open on the
// calling thread, a bridge may hold back waking its consumer (a kernel
// wake-up and a context switch per vote when the consumer is the faster
// side) until release() or the run's end. Runs nest; the outermost one's end
// releases. Bridges must outlive the runs they joined.
class VoteRun
{
public:
    VoteRun();
    ~VoteRun();
    VoteRun(const VoteRun &) = delete;
    VoteRun &operator=(const VoteRun &) = delete;

    // Wakes every bridge that held back on this thread; the run stays open.
    static void release();
    // True (and the bridge noted once) while a run is open on this thread:
    // the bridge then leaves its wake-up to the run.
    static bool hold(IVoteWake *bridge);

private:
    struct State
    {
        int depth = 0;
        std::vector<IVoteWake *> held;
    };
    static State &state();
};
