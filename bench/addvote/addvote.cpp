// addVote throughput of a running vote session: 5 votes per remote (changes
// of mind), for 50, 500 and 2000 remotes, in multiple-choice, numeric and
// short-answer sessions, against the same (remote, answer) pairs put into a
// plain std::map.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "engine/vote/ivoteevents.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/voteelement.h"
#include "engine/vote/votesession.h"
#include "engine/votetestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Pair
{
    std::string clickerID;
    std::string answer;
};

// Rounds are the outer loop, so a remote's five votes lie a whole pass over the remotes apart. The
// first pass gives each id its first answer and the four later ones change it: 50 remotes make 250
// pairs, 200 of them changes.
std::vector<Pair> votesFor(IVoteConstants::VoteMode mode, int remotes)
{
    std::vector<Pair> pairs;
    for (int round = 0; round < 5; ++round) {
        for (int r = 0; r < remotes; ++r) {
            // Room for eight digits and the terminating null. The digits are hexadecimal: remote 0
            // is 00100000 and remote 1999 is 001007CF.
            char id[9];
            std::snprintf(id, sizeof id, "%08X", 0x100000 + r);
            std::string answer;
            switch (mode) {
            case IVoteConstants::MC:
                // Five letters shifted by one each round, so every later vote is a real change:
                // remote 3 sends D, E, A, B, C.
                answer = std::string(1, char('A' + (r + round) % 5));
                break;
            case IVoteConstants::NU:
                // The round is also the decimal, which keeps a remote's five values distinct:
                // remote 14 in round 2 gives (98 + 2) % 100 = 0, so "0.2".
                answer = std::to_string((r * 7 + round) % 100) + "." + std::to_string(round);
                break;
            default:
                // At most 40 different texts, however many remotes there are. Remote 39 sends
                // "answer 39" in round 0 and, as 42 % 40 is 2, "answer 2" in round 1.
                answer = "answer " + std::to_string((r + round * 3) % 40);
                break;
            }
            pairs.push_back({id, answer});
        }
    }
    return pairs;
}

// Best of several runs, in nanoseconds per vote.
double timeSession(BallotixSettings *settings, IVoteConstants::VoteMode mode, const std::vector<Pair> &pairs,
                   int runs)
{
    // One stack serves all runs, so the registrations below are made once and stay outside the
    // timed part.
    TestVoteSessionStack stack;
    for (const Pair &p : pairs) {
        // Every tenth remote registered; the stack's look-up takes its lock.
        if (p.clickerID.back() == '0')
            stack.registerRemote(QString::fromStdString(p.clickerID));
    }
    CountingVoteEvents events;
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        // A new session for each run; in a reused one the first round's votes would already be
        // changes of mind.
        VoteSession session(1, mode, false, false, 1, &events, settings, &stack);
        session.setVoteStatus(IVoteSessionMutators::Running);
        const auto now = boost::posix_time::microsec_clock::local_time();
        // The elements are built before the timer starts, so that their allocation and string
        // copies do not count as addVote time.
        std::vector<VoteElement *> votes;
        votes.reserve(pairs.size());
        for (const Pair &p : pairs)
            votes.push_back(new VoteElement(now, p.clickerID, p.answer, mode, 0, false, false));
        QElapsedTimer timer;
        timer.start();
        for (VoteElement *vote : votes)
            session.addVote(vote);
        // The lowest run is the one least disturbed by other load; the huge start value lets the
        // first run replace it.
        best = std::min(best, double(timer.nsecsElapsed()) / double(pairs.size()));
        if (session.getTotalAnswers()->getRemoteAnswers().isEmpty())
            std::printf("error: nothing counted\n");
    }
    return best;
}

// Same pairs and same number of runs as the session gets. The subscript inserts in the first round
// and overwrites in the other four, leaving one entry per remote.
double timeBaseline(const std::vector<Pair> &pairs, int runs)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        std::map<std::string, std::string> answers;
        QElapsedTimer timer;
        timer.start();
        for (const Pair &p : pairs)
            answers[p.clickerID] = p.answer;
        best = std::min(best, double(timer.nsecsElapsed()) / double(pairs.size()));
        if (answers.empty())
            std::printf("error: empty baseline\n");
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // As in the running program once start-up is done: debug output filtered.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("Resources"));
    clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile();
    std::printf("global_config.xml: %s\n",
                QFile::exists(QStringLiteral("Resources/global_config.xml")) ? "present" : "missing");
    // The settings are given a pointer to the variables, so the variables are declared first and
    // destroyed last.
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setNumSig(3);
    settings.setAlphaSig(16);

    const struct
    {
        IVoteConstants::VoteMode mode;
        const char *name;
    } modes[] = {{IVoteConstants::MC, "mc"}, {IVoteConstants::NU, "numeric"}, {IVoteConstants::AN, "short"}};
    for (const auto &m : modes) {
        for (int remotes : {50, 500, 2000}) {
            const std::vector<Pair> pairs = votesFor(m.mode, remotes);
            // With five votes per remote, 5 runs of 10,000 votes at 2000 remotes equal the 50,000
            // votes timed in 20 runs at 500.
            const int runs = remotes == 2000 ? 5 : 20;
            const double perVote = timeSession(&settings, m.mode, pairs, runs);
            const double baseline = timeBaseline(pairs, runs);
            std::printf("addvote_%s_%d_ns_per_vote: %.0f\n", m.name, remotes, perVote);
            std::printf("map_%s_%d_ns_per_insert: %.0f\n", m.name, remotes, baseline);
            std::printf("ratio: %.1f (addVote over std::map insert, %s, %d remotes)\n", perVote / baseline,
                        m.name, remotes);
        }
    }
    return 0;
}
