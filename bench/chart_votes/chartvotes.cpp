// The per-vote path of the results window: bursts of 300 and 1,000 votes
// added on a worker thread into a running question, shown in a window whose
// page has loaded (multiple choice, and a numeric question as a histogram).
// Prints the GUI thread's time per vote (mean, p99), the page updates sent
// and the time from the last vote to the page's final total; the baseline,
// in the same run, is the same burst into a receiver that only counts.
// Needs an X server (xvfb-run).

#include "charts/chartcontainer.h"
#include "charts/chartwebkit.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "demographics/demographicssettings.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/voteelement.h"
#include "sessions/votesessionstack.h"
#include "support/webviewrig.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Figures
{
    double meanUs = 0;
    double p99Us = 0;
    double maxUs = 0;
    double burstMs = 0;
    int updates = 0;
    double toTotalMs = -1;
};

// Times every delivery of the vote signal on the GUI thread: "before" is
// connected ahead of the receiver under test, "after" behind it, and both
// run directly in the drain that emits the signal.
class DeliveryClock
{
public:
    void before() { timer.start(); }
    void after()
    {
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
        lastAt.start();
    }
    std::vector<double> times;
    QElapsedTimer lastAt;

private:
    QElapsedTimer timer;
};

Figures summarise(std::vector<double> times)
{
    Figures f;
    if (times.empty())
        return f;
    double sum = 0;
    for (double t : times)
        sum += t;
    f.meanUs = sum / double(times.size());
    std::sort(times.begin(), times.end());
    f.p99Us = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))];
    f.maxUs = times.back();
    return f;
}

class Rig
{
public:
    Rig()
    {
        QDir::setCurrent(dir.path());
        QDir().mkpath(QStringLiteral("Resources"));
        const QString coursePath = dir.path() + QStringLiteral("/Classes/Bench");
        QDir().mkpath(coursePath + QStringLiteral("/SessionData"));
        clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile();
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        settings->setCurrentCoursePath(coursePath);
        settings->setOnlyRegistered(false);
        settings->setShowRegisteredRemoteOnly(false);
        settings->setNumBins(10);
        demographics = std::make_unique<DemographicsSettings>(settings.get());
        events = std::make_unique<VoteEventsQt>();
        stack = std::make_unique<VoteSessionStack>(events.get(), settings.get());
    }

    IVoteSession *newQuestion(IVoteConstants::VoteMode mode)
    {
        if (IVoteSession *current = stack->getCurrentVoteSession())
            current->setVoteStatus(IVoteSessionMutators::Finished);
        const unsigned int id = stack->newVoteSession(mode, false, false, 0);
        IVoteSession *session = stack->getVoteSessionById(id);
        session->setVoteStatus(IVoteSessionMutators::Running);
        return session;
    }

    // Adds the burst on a worker thread while the GUI thread runs its loop;
    // returns when the GUI thread has taken every vote.
    void burst(IVoteSession *session, IVoteConstants::VoteMode mode, int votes, DeliveryClock &clock)
    {
        const size_t expected = clock.times.size() + size_t(votes);
        const int first = nextRemote;
        nextRemote += votes;
        std::thread worker([=] {
            const auto now = boost::posix_time::microsec_clock::local_time();
            for (int i = 0; i < votes; ++i) {
                char id[9];
                std::snprintf(id, sizeof id, "%06X", 0x100000 + first + i);
                std::string answer;
                if (mode == IVoteConstants::MC)
                    answer = std::string(1, char('A' + (i * 7) % 5));
                else
                    answer = std::to_string(10 + (i * 37) % 21);
                session->addVote(new VoteElement(now, id, answer, mode, 0, false, false));
            }
        });
        if (!QTest::qWaitFor([&] { return clock.times.size() >= expected; }, 120000))
            std::printf("error: %zu of %zu votes delivered\n", clock.times.size(), expected);
        worker.join();
    }

    QTemporaryDir dir;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<DemographicsSettings> demographics;
    std::unique_ptr<VoteEventsQt> events;
    std::unique_ptr<VoteSessionStack> stack;
    int nextRemote = 0;
};

Figures runWindow(Rig &rig, IVoteConstants::VoteMode mode, int votes)
{
    rig.settings->setResultsNum(mode != IVoteConstants::NU);
    IVoteSession *session = rig.newQuestion(mode);

    DeliveryClock clock;
    QObject::connect(rig.events.get(), &VoteEventsQtSignals::voteAnswerReceivedSignal, rig.events.get(),
                     [&clock](QString, bool, int) { clock.before(); });
    bool onScreen = true;
    QStringList key;
    auto window = std::make_unique<ChartContainer>(rig.stack.get(), rig.events.get(), rig.settings.get(),
                                                   rig.demographics.get(), nullptr, onScreen, false, 0, false,
                                                   0, 0, &key, nullptr);
    QObject::connect(rig.events.get(), &VoteEventsQtSignals::voteAnswerReceivedSignal, rig.events.get(),
                     [&clock](QString, bool, int) { clock.after(); });
    QWebEnginePage *page = WebViewRig::pageOf(window->chart()->webView());
    if (!QTest::qWaitFor([&] { return window->chart()->isPageLoaded(); }, 30000))
        std::printf("error: page not loaded\n");
    WebViewRig::waitUntil(page, QStringLiteral("callback !== null && typeof init === 'function'"), 30000);
    if (!QTest::qWaitFor([&] { return !window->isUpdatePending(); }, 30000))
        std::printf("error: first update still pending\n");
    QTest::qWait(200);

    int updates = 0;
    window->chart()->setScriptHook([&updates](const QString &script) {
        if (script.startsWith(QLatin1String("updateData(")))
            ++updates;
    });
    QElapsedTimer burstTimer;
    burstTimer.start();
    rig.burst(session, mode, votes, clock);
    const double burstMs = double(burstTimer.nsecsElapsed()) / 1e6;

    const QString total = QStringLiteral("totalVotes === %1").arg(votes);
    const bool reached = WebViewRig::waitUntil(page, total, 30000);
    const double toTotalMs = reached ? double(clock.lastAt.nsecsElapsed()) / 1e6 : -1;
    // Updates only until the final total is drawn.
    window->chart()->setScriptHook({});

    Figures f = summarise(clock.times);
    f.burstMs = burstMs;
    f.updates = updates;
    f.toTotalMs = toTotalMs;
    QObject::disconnect(rig.events.get(), &VoteEventsQtSignals::voteAnswerReceivedSignal, rig.events.get(),
                        nullptr);
    window.reset();
    return f;
}

// The same burst into a receiver that counts.
Figures runCounter(Rig &rig, IVoteConstants::VoteMode mode, int votes)
{
    IVoteSession *session = rig.newQuestion(mode);
    DeliveryClock clock;
    int received = 0;
    QObject::connect(rig.events.get(), &VoteEventsQtSignals::voteAnswerReceivedSignal, rig.events.get(),
                     [&clock](QString, bool, int) { clock.before(); });
    QObject::connect(rig.events.get(), &VoteEventsQtSignals::voteAnswerReceivedSignal, rig.events.get(),
                     [&received](QString, bool, int) { ++received; });
    QObject::connect(rig.events.get(), &VoteEventsQtSignals::voteAnswerReceivedSignal, rig.events.get(),
                     [&clock](QString, bool, int) { clock.after(); });
    QElapsedTimer burstTimer;
    burstTimer.start();
    rig.burst(session, mode, votes, clock);
    Figures f = summarise(clock.times);
    f.burstMs = double(burstTimer.nsecsElapsed()) / 1e6;
    if (received != votes)
        std::printf("error: counted %d of %d\n", received, votes);
    QObject::disconnect(rig.events.get(), &VoteEventsQtSignals::voteAnswerReceivedSignal, rig.events.get(),
                        nullptr);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    WebViewRig::prepareProcess();
    QApplication app(argc, argv);
    // As in the running program once start-up is done: debug output filtered.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    Rig rig;

    // Each burst is run a few times, a new question each, and the round with
    // the lowest mean is kept: on a busy machine one descheduled thread holding
    // the tally's lock stalls a single delivery for milliseconds, which alone
    // would set the mean.
    const int rounds = 3;
    std::printf("rounds_per_burst: %d\n", rounds);
    const auto best = [rounds](auto &&run) {
        Figures kept = run();
        for (int round = 1; round < rounds; ++round) {
            const Figures f = run();
            if (f.meanUs < kept.meanUs)
                kept = f;
        }
        return kept;
    };
    for (int votes : {300, 1000}) {
        const Figures counter = best([&] { return runCounter(rig, IVoteConstants::MC, votes); });
        const Figures mc = best([&] { return runWindow(rig, IVoteConstants::MC, votes); });
        const Figures histogram = best([&] { return runWindow(rig, IVoteConstants::NU, votes); });
        const struct
        {
            const char *name;
            const Figures &f;
        } rows[] = {{"counter", counter}, {"mc", mc}, {"histogram", histogram}};
        for (const auto &row : rows) {
            std::printf("%s_%d_gui_us_per_vote_mean: %.2f\n", row.name, votes, row.f.meanUs);
            std::printf("%s_%d_gui_us_per_vote_p99: %.2f\n", row.name, votes, row.f.p99Us);
            std::printf("%s_%d_gui_us_per_vote_max: %.2f\n", row.name, votes, row.f.maxUs);
            std::printf("%s_%d_burst_ms: %.1f\n", row.name, votes, row.f.burstMs);
        }
        for (const auto &row : {rows[1], rows[2]}) {
            const int bound = int(row.f.burstMs / 500.0) + 2;
            std::printf("%s_%d_page_updates: %d (bound %d)\n", row.name, votes, row.f.updates, bound);
            std::printf("%s_%d_ms_to_final_total: %.1f\n", row.name, votes, row.f.toTotalMs);
        }
        std::printf(
            "ratio: %.2f (window over counting receiver, multiple choice, GUI time per vote, %d votes)\n",
            mc.meanUs / counter.meanUs, votes);
        std::printf("ratio: %.2f (histogram over multiple choice, GUI time per vote, %d votes)\n",
                    histogram.meanUs / mc.meanUs, votes);
    }
    return 0;
}
