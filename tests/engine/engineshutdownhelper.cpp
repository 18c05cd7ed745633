// Runs the engine against the emulated station with votes flowing, then ends
// it the way the application does at exit. Prints what the station saw and
// exits 0 only when the engine ended cleanly.
#include "enginerig.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<EngineRig> rig = std::make_unique<EngineRig>();
    std::unique_ptr<VoteSession> session;
    int received = 0;

    QTimer::singleShot(20000, &app, [] {
        std::fprintf(stderr, "engine_shutdown_helper: timed out\n");
        std::_Exit(2);
    });
    QObject::connect(&rig->bridge, &BaseManagementQtSignals::baseIsOpenSignal, &app, [&] {
        if (session)
            return;
        session = rig->makeSession(IVoteConstants::MC);
        rig->source->startVotes(session.get(), 0, nullptr);
        for (int n = 0; n < 400; ++n) {
            const uint8_t seq = uint8_t(n + 1);
            rig->device->send(VoteReport(seq).choice(studentRemote(n), "ABCDE"[n % 5], seq).bytes(), n * 5);
        }
    });
    QObject::connect(&rig->voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal, &app, [&] {
        if (++received == 50)
            app.quit();
    });
    rig->source->run();
    app.exec();

    std::shared_ptr<EmulatedStation> device = rig->device;
    rig->shutDown(); // votes still arriving
    const EmulatedStation::State state = device->state();
    std::printf("received=%d voting=%d handles=%d\n", received, state.voting ? 1 : 0, device->openHandles());
    const bool clean = received >= 50 && !state.voting && device->openHandles() == 0;
    session.reset();
    rig.reset();
    return clean ? 0 : 1;
}
