#pragma once

#include <QElapsedTimer>

#include <algorithm>

// The shortest of `runs` wall-clock times of work(), in milliseconds: the
// least disturbed run is the closest to the code's own cost.
template <typename Work> double bestMillisOf(int runs, Work &&work)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}
