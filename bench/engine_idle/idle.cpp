// Idle cost of the engine: ten seconds with a station open and no votes, as
// a fraction of one core, against the same process without the engine's
// threads (the emulated station plugged in, the main loop running).
#include "engine/enginerig.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double wallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The share of one core the process used while the main loop ran for `ms`.
double coreShare(int ms)
{
    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - cpu0) / (wallSeconds() - wall0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int ms = (argc > 1 ? std::max(1, atoi(argv[1])) : 10) * 1000;

    double baseline = 0;
    {
        EngineRig rig(true, false, false); // built, never run: no engine thread exists
        baseline = coreShare(ms);
    }

    double engine = 0;
    {
        EngineRig rig(true, false, false); // the station's own timing
        QEventLoop wait;
        QObject::connect(&rig.bridge, &BaseManagementQtSignals::baseIsOpenSignal, &wait, &QEventLoop::quit);
        QTimer::singleShot(15000, &wait, &QEventLoop::quit);
        rig.source->run();
        wait.exec();
        if (!rig.device->state().opened) {
            std::fprintf(stderr, "the station did not open\n");
            return 1;
        }
        coreShare(500); // the opening's own work is over
        engine = coreShare(ms);
    }

    std::printf("seconds: %d\n", ms / 1000);
    std::printf("idle_core_fraction_without_engine: %.5f\n", baseline);
    std::printf("idle_core_fraction_with_engine: %.5f\n", engine);
    std::printf("idle_core_percent_with_engine: %.3f\n", engine * 100);
    std::printf(
        "ratio: %.1f (core fraction with the engine idle over the same process without its threads)\n",
        engine / std::max(baseline, 1e-6));
    return 0;
}
