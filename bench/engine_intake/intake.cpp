// Vote intake end to end: the emulated station sends votes from 2,000 remotes
// as fast as the link takes them; the engine turns each into a vote of the
// session stack's current session and a Qt signal on the main thread. Prints
// reports taken per second against the station's own limit of 1,000 reports
// a second (and votes per second against its 12,000), and the delay from a
// report to the signal of its last vote.
#include "engine/enginerig.h"
#include "sessions/votesessionstack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int remotes = 2000;
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // "burst" as the second argument leaves out the paced run (for profiling
    // the intake alone).
    const bool paced = !(argc > 2 && std::strcmp(argv[2], "burst") == 0);
    const int perReport = 12;

    EngineRig rig;
    QEventLoop wait;
    QObject::connect(&rig.bridge, &BaseManagementQtSignals::baseIsOpenSignal, &wait, &QEventLoop::quit);
    QTimer::singleShot(15000, &wait, &QEventLoop::quit);
    rig.source->run();
    wait.exec();
    if (!rig.device->state().opened) {
        std::fprintf(stderr, "the station did not open\n");
        return 1;
    }
    // The meeting's stack owns the question's session, as in a class.
    VoteSessionStack stack(&rig.voteEvents, rig.settings.get());
    stack.newVoteSession(IVoteConstants::MC, false, false, 0);
    IVoteSession *session = stack.currentSession;
    session->setVoteStatus(IVoteSessionMutators::Running);
    rig.source->startVotes(session, 0, nullptr);

    // Every round each remote votes again with another key; each vote is
    // accepted and announced.
    const char keys[] = "ABCDE";
    std::vector<std::vector<uint8_t>> reports;
    std::vector<int> votesInReport;
    uint8_t reportSeq = 0, voteSeq = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int n = 0; n < remotes; n += perReport) {
            VoteReport report(++reportSeq);
            int inReport = 0;
            for (int k = n; k < std::min(remotes, n + perReport); ++k, ++inReport)
                report.choice(studentRemote(k), keys[(k + round) % 5], ++voteSeq);
            reports.push_back(report.bytes());
            votesInReport.push_back(inReport);
        }
    }
    const int total = remotes * rounds;

    // The send time of each vote, in order: votes of one report are announced
    // in order, reports in the order sent.
    // Only the last vote of a report carries its send time: the delay of a
    // report is the one until its last vote is announced.
    std::vector<qint64> sentAt;
    std::vector<qint64> delays;
    sentAt.reserve(size_t(total));
    delays.reserve(size_t(total));
    QElapsedTimer clock;
    int received = 0;
    QEventLoop done;
    QObject::connect(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal, &done, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (size_t(received) < sentAt.size() && sentAt[size_t(received)] >= 0)
            delays.push_back(now - sentAt[size_t(received)]);
        if (++received == total)
            done.quit();
    });
    QTimer::singleShot(120000, &done, &QEventLoop::quit);

    clock.start();
    for (size_t r = 0; r < reports.size(); ++r) {
        const qint64 at = clock.nsecsElapsed();
        for (int v = 0; v < votesInReport[r]; ++v)
            sentAt.push_back(v + 1 == votesInReport[r] ? at : -1);
        rig.device->send(reports[r]);
    }
    const double sendSeconds = clock.nsecsElapsed() / 1e9;
    done.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const int burstReceived = received;

    // Then the same reports paced as the station sends at its limit, one a
    // millisecond: the delay without a backlog.
    std::vector<qint64> burstDelays;
    burstDelays.swap(delays);
    sentAt.clear();
    received = 0;
    clock.restart();
    for (size_t r = 0; paced && r < reports.size(); ++r) {
        std::vector<uint8_t> bytes = reports[r];
        bytes[2] = ++reportSeq; // a new report, not a repeat
        // Due r ms after this call, not after the loop began: queueing the
        // earlier reports takes time of its own.
        const qint64 due = clock.nsecsElapsed() + qint64(r) * 1000000;
        for (int v = 0; v < votesInReport[r]; ++v)
            sentAt.push_back(v + 1 == votesInReport[r] ? due : -1);
        rig.device->send(bytes, int(r));
    }
    if (paced)
        done.exec();
    const int pacedReceived = received;
    std::vector<qint64> pacedDelays;
    pacedDelays.swap(delays);
    delays.swap(burstDelays);
    received = burstReceived;
    rig.shutDown();

    std::sort(delays.begin(), delays.end());
    auto percentile = [&](double p) {
        return delays.empty() ? 0.0
                              : delays[std::min(delays.size() - 1, size_t(p * double(delays.size())))] / 1e6;
    };
    const double votesPerSecond = received / seconds;
    const double reportsPerSecond = double(reports.size()) / seconds;
    const double stationLimit = 1000.0;
    const double stationVoteLimit = stationLimit * perReport;
    std::printf("remotes: %d\n", remotes);
    std::printf("votes_sent: %d\n", total);
    std::printf("votes_received: %d\n", received);
    std::printf("reports_sent: %zu\n", reports.size());
    std::printf("send_seconds: %.3f\n", sendSeconds);
    std::printf("intake_seconds: %.3f\n", seconds);
    std::printf("reports_per_second: %.0f\n", reportsPerSecond);
    std::printf("votes_per_second: %.0f\n", votesPerSecond);
    std::printf("station_limit_reports_per_second: %.0f\n", stationLimit);
    std::printf("station_limit_votes_per_second: %.0f\n", stationVoteLimit);
    std::printf("report_delay_p50_ms: %.2f\n", percentile(0.50));
    std::printf("report_delay_p99_ms: %.2f\n", percentile(0.99));
    std::printf("report_delay_max_ms: %.2f\n", delays.empty() ? 0.0 : delays.back() / 1e6);
    std::sort(pacedDelays.begin(), pacedDelays.end());
    auto pacedPercentile = [&](double p) {
        return pacedDelays.empty()
                   ? 0.0
                   : pacedDelays[std::min(pacedDelays.size() - 1, size_t(p * double(pacedDelays.size())))] /
                         1e6;
    };
    std::printf("paced_votes_received: %d\n", pacedReceived);
    std::printf("paced_report_delay_p50_ms: %.2f\n", pacedPercentile(0.50));
    std::printf("paced_report_delay_p99_ms: %.2f\n", pacedPercentile(0.99));
    std::printf("ratio: %.1f (reports taken per second over the station's 1,000 reports a second)\n",
                reportsPerSecond / stationLimit);
    std::printf("ratio: %.1f (votes taken per second over the station's 12,000 votes a second)\n",
                votesPerSecond / stationVoteLimit);
    stack.reInit();
    return received == total && (!paced || pacedReceived == total) ? 0 : 1;
}
