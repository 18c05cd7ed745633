// One collection cycle of the web vote source: a reply of 12,000 "Poll"
// elements (300 students x 40 questions) read into the 40 questions' real
// vote sessions, once with every answer new and once with every answer a
// repeat, against a streaming parse of the same reply alone.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "engine/device/isleeper.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/errresp.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/totalanswers.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "sessions/votesessionstack.h"
#include "support/besttime.h"
#include "support/scriptedprotocolwebclicker.h"
#include "webvoting/ballotixwebbase.h"
#include "webvoting/ballotixzumanager.h"
#include "webvoting/webclickerapi.h"
#include "webvoting/webconfigmanager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Together with the questions this fixes the reply at 300 x 40 = 12,000 elements, the number the
// checks in main expect.
const int students = 300;
const int questions = 40;

// A sleeper whose waits return at once. Meeting hands it to the web source, so that pauses do not
// stretch the setup or the measured cycles.
class NoPause : public ISleeper
{
public:
    void sleepShortest() override {}
    void sleepShort() override {}
    void sleepMedium() override {}
    void sleepOneSecond() override {}
    void sleepTwoSeconds() override {}
    void sleep(unsigned int, char) override {}
};

// One vote per student and question, grouped by question. Question numbers start at 1 to match the
// sessions Meeting creates. The letter is (s + q) % 5 counted from A: student000 answers question
// 1 with B, student004 with A.
std::string pollReply()
{
    std::vector<ScriptedProtocolWebClicker::Poll> polls;
    for (int q = 1; q <= questions; ++q) {
        for (int s = 0; s < students; ++s)
            polls.push_back({QString::number(q), QString(QChar('A' + (s + q) % 5)),
                             QStringLiteral("student%1").arg(s, 3, 10, QLatin1Char('0'))});
    }
    return ScriptedProtocolWebClicker::votesReply(polls);
}

// A web session of the course with its 40 questions stopped and their
// collectors done, every intake still filed.
struct Meeting
{
    // Registers an instructor, opens a web session, then starts and stops every question. It
    // returns only once the collectors have finished, so the cycles main measures do not overlap
    // with them.
    explicit Meeting(BallotixVariables *variables, BallotixSettings *settings)
        : actions(variables), manager(settings), api(&events, &manager, &protocol),
          source(&events, &api, &manager, variables, nullptr, nullptr, &pause), stack(&voteEvents, settings),
          controller(settings, &stack, new SessionsParameters, &manager, nullptr, &actions)
    {
        manager.storeUserInfo(QStringLiteral("bench@example.edu"), QStringLiteral("bench-Pw-1"));
        controller.addBaseInterface(&source);
        // Each scripted reply is set before the call that needs it, here and for the course list
        // and the session below.
        protocol.setReply("registerInstructorZOR", ScriptedProtocolWebClicker::successReply());
        manager.registerInstructor("bench@example.edu", "bench-Pw-1", "A", "B", "C", "1", "U");
        protocol.setReply("fetchCourseList",
                          ScriptedProtocolWebClicker::courseListReply({{"Course", "1", "U", "", ""}}));
        // W-1 is the session ID main later passes to collectOnce.
        protocol.setReply("startSession", ScriptedProtocolWebClicker::sessionReply("W-1"));
        ErrResp err;
        source.openSession("Course", QString(), QUuid(), err);
        SessionsParameters parameters;
        for (int q = 1; q <= questions; ++q) {
            // The stack hands out the session by ID. The plain pointer kept in sessions is usable
            // only while the stack lives.
            IVoteSession *session =
                stack.getVoteSessionById(stack.newVoteSession(IVoteConstants::MC, false, false, 0));
            // Ties the session to the question number in the reply; both run from 1 to 40, so each
            // vote has a session to go to.
            session->setBaseQuestionNumber(q, source.getSourceId());
            source.startVotes(session, source.getSourceId(), &parameters);
            // Stopping right after the start lets the collector run to its end. Four fetches for
            // each of 40 questions make the 160 the loop below waits for.
            session->setVoteStatus(IVoteSessionMutators::Stopping);
            sessions.push_back(session);
        }
        // Each collector fetches once, then three times after the stop.
        while (protocol.count("FetchVotes") < 4 * questions)
            QThread::msleep(1);
        // The fetch count alone does not tell whether the collectors have let go of the sessions,
        // so this wait follows it.
        stack.waitUnusage();
    }

    // The answers over all 40 sessions, which main compares with 12,000 after the first cycle.
    int counted() const
    {
        int total = 0;
        for (IVoteSession *session : sessions)
            total += session->getTotalAnswers()->getTotalVotes();
        return total;
    }

    // Members are built in this order and destroyed in reverse. The pause, events, manager and
    // protocol come before the api and source that receive pointers to them, and the stack before
    // the controller, so keep the order when adding one.
    NoPause pause;
    ActionList actions;
    BaseManagementEventsQt events;
    BallotixZuManager manager;
    ScriptedProtocolWebClicker protocol;
    WebClickerAPI api;
    BallotixWebBase source;
    VoteEventsQt voteEvents;
    VoteSessionStack stack;
    Controller controller;
    std::vector<IVoteSession *> sessions;
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    QTemporaryDir dir;
    // The relative paths below are created inside the temporary folder, so the change of directory
    // has to come first.
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("Resources"));
    QDir().mkpath(QStringLiteral("Classes/Course/SessionData"));
    clsGlobalSettingsXml::createDefaultGlobalSettingsXmlFile();
    // Leaves an empty configuration file at the expected path before the first Meeting builds its
    // manager.
    QFile config(WebConfigManager::filePath());
    config.open(QIODevice::WriteOnly);
    config.close();
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setCurrentCoursePath(QDir::current().filePath(QStringLiteral("Classes/Course")));

    // Built once, outside the timings, and used by both the cycles and the plain parse.
    const std::string reply = pollReply();
    std::printf("poll_elements: %d\n", students * questions);
    std::printf("reply_bytes: %zu\n", reply.size());

    // Every answer new: a fresh meeting per run.
    double allNew = 1e300;
    // Both minima start above any real time, so the first measurement replaces them.
    double allRepeats = 1e300;
    for (int run = 0; run < 3; ++run) {
        Meeting meeting(&variables, &settings);
        // Set only after the constructor's collectors are done, so the votes are still unseen when
        // the first timed cycle runs.
        meeting.protocol.setReply("FetchVotes", reply);
        // Run just once: a second cycle on the same meeting would already find repeats.
        allNew = std::min(allNew, bestMillisOf(1, [&] { meeting.source.collectOnce("W-1"); }));
        if (meeting.counted() != students * questions)
            std::printf("error: %d answers counted\n", meeting.counted());
        // The same reply again, so all 12,000 answers are known by now. Repeating does not change
        // that, so five runs can share one meeting.
        allRepeats = std::min(allRepeats, bestMillisOf(5, [&] { meeting.source.collectOnce("W-1"); }));
        // After six cycles the first question must still hold one vote per student, 300 and not
        // 1,800.
        if (int(meeting.sessions.front()->getVotes().size()) != students)
            std::printf("error: a repeat became a vote\n");
    }

    // Converted ahead of the timing, so that the copy is not counted as parsing.
    const QByteArray bytes = QByteArray::fromStdString(reply);
    int parsed = 0;
    const double parseOnly = bestMillisOf(15, [&] {
        // Reset in each run, so the check below sees the count of one pass and not the sum of
        // fifteen.
        parsed = 0;
        QXmlStreamReader reader(bytes);
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Poll"))
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            const int question = attributes.value(QLatin1String("IdX")).toInt();
            const QString vote = attributes.value(QLatin1String("Vote")).toString();
            const QString student = attributes.value(QLatin1String("StudentID")).toString();
            // An element counts only with a question number above 0 and both texts filled. toInt
            // gives 0 for a text that is no number, so such an element would show up as missing in
            // the check below.
            parsed += question > 0 && !vote.isEmpty() && !student.isEmpty() ? 1 : 0;
        }
    });
    if (parsed != students * questions)
        std::printf("error: %d elements parsed\n", parsed);

    std::printf("cycle_all_new_ms: %.2f\n", allNew);
    std::printf("cycle_all_repeats_ms: %.2f\n", allRepeats);
    std::printf("parse_only_ms: %.2f\n", parseOnly);
    // Relates a whole cycle to reading the XML alone: 2.00 means storing the votes costs as much
    // again as the parse.
    std::printf("ratio: %.2f (ms per cycle, all new, over ms parse only)\n", allNew / parseOnly);
    std::printf("ratio: %.2f (ms per cycle, all repeats, over ms parse only)\n", allRepeats / parseOnly);
    return 0;
}
