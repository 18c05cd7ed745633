// Vote intake end to end: the emulated station sends votes from 2,000 remotes
// as fast as the link takes them; the engine turns each into a vote of the
// session stack's current session and a Qt signal on the main thread. Prints
// reports taken per second against the station's own limit of 1,000 reports
// a second (and votes per second against its 12,000), and the delay from a
// report to the signal of its last vote. As a baseline of the same run, the
// same votes go straight into a session of the stack from one thread: the
// vote path alone, without the station, its link and the engine's threads.
#include "engine/enginerig.h"
#include "engine/reports/inputreportsparser.h"
#include "engine/vote/voteelement.h"
#include "sessions/votesessionstack.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

namespace {

// CPU time of the whole process, every thread: unlike the wall-clock rate it
// does not depend on how busy the machine is with other work.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU time of each thread of the process by thread ID, in nanoseconds: the
// busiest one is the stage that bounds the intake.
std::map<int, long long> threadCpuNs()
{
    std::map<int, long long> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        if (stat.open(QIODevice::ReadOnly))
            out[tid.toInt()] = stat.readAll().split(' ').value(0).toLongLong();
    }
    return out;
}

} // namespace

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
    qint64 zeroNs = 0; // where the measured time begins, on `clock`
    int received = 0;
    QEventLoop done;
    QObject::connect(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal, &done, [&] {
        const qint64 now = clock.nsecsElapsed() - zeroNs;
        if (size_t(received) < sentAt.size() && sentAt[size_t(received)] >= 0)
            delays.push_back(now - sentAt[size_t(received)]);
        if (++received == total)
            done.quit();
    });
    QTimer::singleShot(120000, &done, &QEventLoop::quit);

    // The burst is queued in the station ahead, all of it due at one instant
    // after the queueing is over, and the clock starts there: the sender's
    // own work is no part of the intake measured.
    const int leadMs = 300;
    clock.start();
    for (size_t r = 0; r < reports.size(); ++r)
        rig.device->send(reports[r], leadMs);
    const double sendSeconds = clock.nsecsElapsed() / 1e9;
    zeroNs = qint64(leadMs) * 1000000;
    if (clock.nsecsElapsed() >= zeroNs)
        std::fprintf(stderr, "queueing the burst took longer than its lead: the figures include it\n");
    for (size_t r = 0; r < reports.size(); ++r) {
        for (int v = 0; v < votesInReport[r]; ++v)
            sentAt.push_back(v + 1 == votesInReport[r] ? 0 : -1);
    }
    // From the queueing's end: what the threads spend while the reports
    // wait for their due time is idle waiting.
    const double cpuBefore = processCpuSeconds();
    const auto threadsBefore = threadCpuNs();
    done.exec();
    const auto threadsAfter = threadCpuNs();
    const double seconds = (clock.nsecsElapsed() - zeroNs) / 1e9;
    const double cpuSeconds = processCpuSeconds() - cpuBefore;
    const int burstReceived = received;

    // Then the same reports paced as the station sends at its limit, one a
    // millisecond: the delay without a backlog.
    std::vector<qint64> burstDelays;
    burstDelays.swap(delays);
    sentAt.clear();
    received = 0;
    zeroNs = 0;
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

    // The baseline: the same votes handed straight to a new session of the
    // stack from one thread, as the parser hands them, each announced on
    // this thread in the same way.
    stack.newVoteSession(IVoteConstants::MC, false, false, 0);
    IVoteSession *direct = stack.currentSession;
    direct->setVoteStatus(IVoteSessionMutators::Running);
    std::vector<VoteElement *> votes;
    votes.reserve(size_t(total));
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < remotes; ++k) {
            const RemoteId id = studentRemote(k);
            const uint8_t bytes[4] = {id[0], id[1], id[2], uint8_t(id[0] ^ id[1] ^ id[2])};
            votes.push_back(new VoteElement(
                boost::posix_time::microsec_clock::local_time(), InputReportsParser::remoteIdText(bytes),
                std::string(1, keys[(k + round) % 5]), IVoteConstants::MC, 0, true, false));
        }
    }
    int directReceived = 0;
    QEventLoop directDone;
    QObject::disconnect(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal, &done, nullptr);
    QObject::connect(&rig.voteEvents, &VoteEventsQtSignals::voteAnswerReceivedSignal, &directDone, [&] {
        if (++directReceived == total)
            directDone.quit();
    });
    QTimer::singleShot(120000, &directDone, &QEventLoop::quit);
    clock.restart();
    std::thread feeder([&] {
        for (VoteElement *vote : votes)
            direct->addVote(vote); // the session owns it now
    });
    directDone.exec();
    const double directSeconds = clock.nsecsElapsed() / 1e9;
    feeder.join();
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
    long long busiestNs = 0;
    for (const auto &thread : threadsAfter) {
        const auto before = threadsBefore.find(thread.first);
        busiestNs = std::max(busiestNs, thread.second - (before == threadsBefore.end() ? 0 : before->second));
    }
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
    const double cpuPerReportUs = cpuSeconds * 1e6 / double(reports.size());
    std::printf("intake_cpu_seconds: %.3f\n", cpuSeconds);
    std::printf("cpu_microseconds_per_report: %.1f\n", cpuPerReportUs);
    std::printf("busiest_thread_cpu_microseconds_per_report: %.1f\n",
                busiestNs / 1e3 / double(reports.size()));
    const double directVotesPerSecond = directReceived / directSeconds;
    std::printf("vote_path_alone_votes_received: %d\n", directReceived);
    std::printf("vote_path_alone_votes_per_second: %.0f\n", directVotesPerSecond);
    std::printf("ratio: %.1f (reports taken per second over the station's 1,000 reports a second)\n",
                reportsPerSecond / stationLimit);
    std::printf("ratio: %.1f (votes taken per second over the station's 12,000 votes a second)\n",
                votesPerSecond / stationVoteLimit);
    std::printf("ratio: %.1f (the station's 1,000 microseconds between reports over the engine's CPU "
                "microseconds per report)\n",
                1000.0 / cpuPerReportUs);
    std::printf("ratio: %.1f (the station's 1,000 microseconds between reports over the busiest thread's CPU "
                "microseconds per report)\n",
                busiestNs > 0 ? 1000.0 / (busiestNs / 1e3 / double(reports.size())) : 0.0);
    std::printf("ratio: %.2f (votes per second through the engine over the vote path alone)\n",
                votesPerSecond / directVotesPerSecond);
    stack.reInit();
    return received == total && directReceived == total && (!paced || pacedReceived == total) ? 0 : 1;
}
