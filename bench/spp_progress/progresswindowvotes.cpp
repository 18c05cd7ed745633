// The self-paced results window's per-vote path: a run of 20 questions in
// which every remote answers every question, the votes added on a worker
// thread into the running session while the window is shown. Prints the GUI
// thread's time per vote (mean, p99) for 500 and for 100 remotes; the
// baseline, in the same run, is the same votes into a slot that does
// nothing. Needs an X server (xvfb-run) or QT_QPA_PLATFORM=offscreen.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "demographics/spp/sppprogress.h"
#include "demographics/spp/sppprogresswindow.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/voteelement.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "sessions/votesessionstack.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

const int questions = 20;
// The same id goes to the controller's parameters, the session and every vote.
const int quizId = 3;

// The first two are microseconds per vote and come from summarise; burstMs is the wall time of a
// whole burst, filled in by the caller.
struct Figures
{
    double meanUs = 0;
    double p99Us = 0;
    double burstMs = 0;
};

// Times every delivery of the vote signal on the GUI thread: "before" runs
// ahead of the receiver under test, "after" behind it.
class DeliveryClock
{
public:
    // Each before must be followed by its after on the same thread: before restarts the one timer
    // and after adds one sample. The size of times is therefore also the number of votes
    // delivered, which Rig::burst waits on.
    void before() { timer.start(); }
    void after() { times.push_back(double(timer.nsecsElapsed()) / 1000.0); }
    std::vector<double> times;

private:
    QElapsedTimer timer;
};

// Takes a copy because it sorts the samples. No samples give all zeros, which also avoids a
// division by zero and the wrap-round of size() - 1.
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
    // 10000 samples give index 9900 and 2000 give 1980; the min keeps the index within the vector.
    f.p99Us = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))];
    return f;
}

void writeKey(const QString &path)
{
    {
        // The inner block ends the life of the connection object and the query before
        // removeDatabase, which needs the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchkey"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE BX_SPP_ANSWER_KEY(RowId integer primary key,Question "
                                  "integer,CorrectAnswer varchar(200),Points real)"));
        // Question 1 gets B, question 4 gets E and question 5 gets A. The votes use (q + r) % 5,
        // so remotes whose number divides by 5 are right on every question and the others on none.
        for (int q = 1; q <= questions; ++q)
            query.exec(
                QStringLiteral("INSERT INTO BX_SPP_ANSWER_KEY (Question, CorrectAnswer, Points) VALUES "
                               "(%1, '%2', 1)")
                    .arg(q)
                    .arg(QChar('A' + q % 5)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchkey"));
}

// One rig serves all rounds, so its vote sessions gather on a single stack. It needs the
// application object to exist first and must outlive every window built on it.
class Rig
{
public:
    Rig()
    {
        QDir::setCurrent(dir.path());
        QDir().mkpath(QStringLiteral("Resources"));
        course = dir.path() + QStringLiteral("/Classes/Bench");
        QDir().mkpath(course + QStringLiteral("/SessionData"));
        // Takes no path, so the current folder and Resources are set up first.
        clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile();
        keyPath = course + QStringLiteral("/answerkey.sqlite");
        writeKey(keyPath);
        settings.setCurrentCoursePath(course);
        settings.setSelfPacedProgressAlertShow(false);
        // A registered half of the class, all on the roster.
        QFile registrations(course + QStringLiteral("/SessionData/RemoteID.csv"));
        QFile roster(course + QStringLiteral("/roster.txt"));
        registrations.open(QIODevice::WriteOnly);
        roster.open(QIODevice::WriteOnly);
        // The even remotes only, 250 of 500; in a run of 100 remotes, 50 are registered. Remote 2
        // is written as "#10000002","s2" and as Last2, First2, S2. Both files are closed when the
        // constructor returns, before any votes are added.
        for (int r = 0; r < 500; r += 2) {
            registrations.write(QStringLiteral("\"#%1\",\"s%2\"\r\n").arg(remoteId(r)).arg(r).toUtf8());
            roster.write(QStringLiteral("Last%1, First%1, S%1\n").arg(r).toUtf8());
        }
    }

    // Has no '#'; the registration file adds its own. The base already has eight hex digits, so no
    // padding occurs: r = 499 gives 100001F3.
    static QString remoteId(int r) { return QStringLiteral("%1").arg(0x10000000 + r, 8, 16).toUpper(); }

    // Sets the parameters, clears the window's progress if there is one, finishes the session of
    // the round before, then creates the new session and sets it running. Call it before burst,
    // which expects a running session. The returned pointer is looked up on the stack and is not
    // the caller's to delete.
    IVoteSession *newRun(ISppProgressWindow *window, ISppProgress *model)
    {
        controller.setSppParameters(questions, quizId, keyPath, 0);
        if (window)
            window->resetProgress();
        if (IVoteSession *previous = stack.getCurrentVoteSession())
            previous->setVoteStatus(IVoteSessionMutators::Finished);
        const unsigned int id =
            stack.newSppVoteSession(IVoteConstants::AN_QUIZ, false, questions, quizId, model);
        IVoteSession *session = stack.getVoteSessionById(id);
        session->setVoteStatus(IVoteSessionMutators::Running);
        return session;
    }

    // Every remote answers every question, question by question, on a
    // worker; returns when the GUI thread has taken every vote.
    void burst(IVoteSession *session, int remotes, DeliveryClock &clock)
    {
        // Counted from the samples already in the clock, so a clock could be used for more than
        // one burst; 500 remotes add 10000.
        const size_t expected = clock.times.size() + size_t(remotes * questions);
        std::thread worker([=] {
            // Taken once, so all votes of a burst carry the same time and the worker does not read
            // the clock per vote.
            const auto now = boost::posix_time::microsec_clock::local_time();
            for (int q = 1; q <= questions; ++q)
                for (int r = 0; r < remotes; ++r)
                    session->addVote(new VoteElement(now, remoteId(r).toStdString(),
                                                     std::string(1, char('A' + (q + r) % 5)),
                                                     IVoteConstants::AN_QUIZ, 0, false, false, quizId, q));
        });
        // Waiting this way keeps the GUI thread's events running, which queued deliveries need;
        // joining the worker first would hold them up until it had finished. After two minutes the
        // shortfall is printed and the run goes on.
        if (!QTest::qWaitFor([&] { return clock.times.size() >= expected; }, 120000))
            std::printf("error: %zu of %zu votes delivered\n", clock.times.size(), expected);
        // The worker uses the session pointer, so it must end before the caller moves on.
        worker.join();
    }

    QTemporaryDir dir;
    QString course;
    QString keyPath;
    BallotixVariables variables;
    BallotixSettings settings{&variables};
    ActionList actions{&variables};
    VoteEventsQt events;
    VoteSessionStack stack{&events, &settings};
    Controller controller{&settings, &stack, new SessionsParameters, nullptr, nullptr, &actions, nullptr};
    SppProgress progress;
};

Figures runWindow(Rig &rig, int remotes)
{
    DeliveryClock clock;
    // Slots of one signal run in the order they were connected. This connection, the window's own
    // made in its constructor, and the one after it must keep this order, or the window's work
    // falls outside the timed span. With rig.events as context, the lambda runs on that object's
    // thread, the GUI thread.
    QObject::connect(&rig.events, &VoteEventsQtSignals::voteAnswerReceivedSignal, &rig.events,
                     [&clock](QString, bool, int) { clock.before(); });
    auto window = std::make_unique<SppProgressWindow>(&rig.progress, &rig.controller, &rig.stack, &rig.events,
                                                      &rig.settings);
    QObject::connect(&rig.events, &VoteEventsQtSignals::voteAnswerReceivedSignal, &rig.events,
                     [&clock](QString, bool, int) { clock.after(); });
    IVoteSession *session = rig.newRun(window.get(), &rig.progress);
    window->show();
    // The votes start once the window is on screen, so that updating a visible window is what gets
    // measured.
    if (!QTest::qWaitForWindowExposed(window.get()))
        std::printf("error: window not exposed\n");
    QElapsedTimer burstTimer;
    burstTimer.start();
    rig.burst(session, remotes, clock);
    Figures f = summarise(clock.times);
    f.burstMs = double(burstTimer.nsecsElapsed()) / 1e6;
    // One row per remote is expected; another count means the figures do not describe the intended
    // work.
    if (rig.progress.table()->rowCount() != remotes)
        std::printf("error: %d rows for %d remotes\n", rig.progress.table()->rowCount(), remotes);
    // The lambdas refer to the local clock while rig.events lives on, so without this the next
    // round's votes would write to a clock that is gone. The window's own connections end with the
    // window.
    QObject::disconnect(&rig.events, &VoteEventsQtSignals::voteAnswerReceivedSignal, &rig.events, nullptr);
    return f;
}

// The same votes into a slot that does nothing.
Figures runNoOp(Rig &rig, int remotes)
{
    DeliveryClock clock;
    int received = 0;
    QObject::connect(&rig.events, &VoteEventsQtSignals::voteAnswerReceivedSignal, &rig.events,
                     [&clock](QString, bool, int) { clock.before(); });
    // Stands where the window's slots stand in runWindow, between the two clock connections, so
    // the difference between the two figures is the window's work.
    QObject::connect(&rig.events, &VoteEventsQtSignals::voteAnswerReceivedSignal, &rig.events,
                     [&received](QString, bool, int) { ++received; });
    QObject::connect(&rig.events, &VoteEventsQtSignals::voteAnswerReceivedSignal, &rig.events,
                     [&clock](QString, bool, int) { clock.after(); });
    // No window to reset, but the same model is passed, so the session is created as in runWindow.
    IVoteSession *session = rig.newRun(nullptr, &rig.progress);
    QElapsedTimer burstTimer;
    burstTimer.start();
    rig.burst(session, remotes, clock);
    Figures f = summarise(clock.times);
    f.burstMs = double(burstTimer.nsecsElapsed()) / 1e6;
    if (received != remotes * questions)
        std::printf("error: received %d of %d\n", received, remotes * questions);
    QObject::disconnect(&rig.events, &VoteEventsQtSignals::voteAnswerReceivedSignal, &rig.events, nullptr);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // As in the running program once start-up is done: debug output filtered.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    // Declared after the application, so it is destroyed before it.
    Rig rig;

    // The best of a few rounds: one descheduled thread holding the tally's
    // lock would otherwise set the mean.
    const int rounds = 3;
    std::printf("rounds: %d\n", rounds);
    // Keeps the whole round with the lowest mean, so p99 and burst time belong to that same round
    // and are not the lowest of each.
    const auto best = [rounds](auto &&run) {
        Figures kept = run();
        for (int round = 1; round < rounds; ++round) {
            const Figures f = run();
            if (f.meanUs < kept.meanUs)
                kept = f;
        }
        return kept;
    };
    const Figures noOp = best([&] { return runNoOp(rig, 500); });
    const Figures window500 = best([&] { return runWindow(rig, 500); });
    const Figures window100 = best([&] { return runWindow(rig, 100); });
    const struct
    {
        const char *name;
        // Refers to main's own results, which outlive the table.
        const Figures &f;
    } rows[] = {{"noop_500", noOp}, {"window_500", window500}, {"window_100", window100}};
    for (const auto &row : rows) {
        std::printf("%s_gui_us_per_vote_mean: %.2f\n", row.name, row.f.meanUs);
        std::printf("%s_gui_us_per_vote_p99: %.2f\n", row.name, row.f.p99Us);
        std::printf("%s_burst_ms: %.1f\n", row.name, row.f.burstMs);
    }
    std::printf("ratio: %.2f (window over no-op slot, GUI time per vote, 500 remotes x 20 questions)\n",
                window500.meanUs / noOp.meanUs);
    // Near 1, the time per vote does not depend on the number of remotes; 2 us at 100 and 8 us at
    // 500 would give 0.25, a cost that grows with the table.
    std::printf("ratio: %.2f (100 over 500 remotes, window GUI time per vote)\n",
                window100.meanUs / window500.meanUs);
    return 0;
}
