#include "engine/vote/voterun.h"

#include <algorithm>

VoteRun::State &VoteRun::state()
{
    thread_local State perThread;
    return perThread;
}

VoteRun::VoteRun()
{
    ++state().depth;
}

VoteRun::~VoteRun()
{
    State &s = state();
    if (--s.depth == 0)
        release();
}

void VoteRun::release()
{
    State &s = state();
    // One at a time off the back: a wake-up may call back into a bridge on
    // this thread, and the list keeps its capacity.
    while (!s.held.empty()) {
        IVoteWake *bridge = s.held.back();
        s.held.pop_back();
        bridge->wakeHeld();
    }
}

bool VoteRun::hold(IVoteWake *bridge)
{
    State &s = state();
    if (s.depth == 0)
        return false;
    if (std::find(s.held.begin(), s.held.end(), bridge) == s.held.end())
        s.held.push_back(bridge);
    return true;
}
