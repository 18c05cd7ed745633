/*
 * Drives VoteSession through its public interface and checks which votes it keeps, counts, refuses
 * and announces, and what its times, precision, correct answers and history look like afterwards.
 * A test typically builds a fresh session, sets a status, hands it votes and then reads the
 * session, its tally, the shared stack or a spy on the shared event bridge. The status has to be
 * set before the votes, because it decides whether they count. Votes are heap objects that belong
 * to the session once added, so the tests compare them by address. Two tests near the end add
 * votes from a second thread to pin down what setting Finished guarantees.
 */
#include "core/clsglobalsettingsxml.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/histogramdata.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/votesession.h"
#include "votetestsupport.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

using Mode = IVoteConstants::VoteMode;
using Status = IVoteSessionMutators::VoteStatus;

// The data tables store these two types in QVariant, which needs the declaration. It has to stand
// at global scope and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(IVoteSessionMutators::VoteStatus)
Q_DECLARE_METATYPE(boost::posix_time::ptime)

// Elapsed-time formatting over given seconds.
class FixedElapsedSession : public VoteSession
{
public:
    using VoteSession::VoteSession;
    // Replaces the clock with a number the test picks. It works because getElapsedTimeString asks
    // this virtual method for the seconds rather than computing them itself.
    int getElapsedSeconds() override { return seconds; }
    int seconds = 0;
};

// Holds the first vote that asks it inside the count (the tally asks the
// stack whether the remote is registered before it counts the vote) until
// the test lets it go, and tells when it holds one.
class HoldingVoteSessionStack : public TestVoteSessionStack
{
public:
    // Runs on the voting thread, in the middle of counting a vote. The first caller raises holding
    // and sleeps until release() or the one-second bound, and a later caller finds holding already
    // set and passes straight through. The answer itself still comes from the base class.
    bool isRegistered(QString clickerID) override
    {
        std::unique_lock<std::mutex> guard(holdMutex);
        if (!holding) {
            holding = true;
            changed.notify_all();
            // Let go when the test says so; at most after a bound, so that a
            // Finished which rightly waits for this vote is not waited on
            // for ever.
            changed.wait_for(guard, std::chrono::seconds(1), [this] { return released; });
        }
        // The base class is asked with holdMutex free, so its own work cannot keep release() or
        // waitUntilHolding() waiting.
        guard.unlock();
        return TestVoteSessionStack::isRegistered(clickerID);
    }

    // Returns true as soon as a vote is inside the count, also when it got there before this call,
    // since the predicate is tested before sleeping. False means that no vote arrived within 30
    // seconds.
    bool waitUntilHolding()
    {
        std::unique_lock<std::mutex> guard(holdMutex);
        return changed.wait_for(guard, std::chrono::seconds(30), [this] { return holding; });
    }

    // The flag is set under the mutex so that the voter cannot miss it between testing the
    // predicate and going to sleep. It is harmless when the bound has already let the vote go.
    void release()
    {
        std::lock_guard<std::mutex> guard(holdMutex);
        released = true;
        changed.notify_all();
    }

private:
    // Guards both flags below. Neither flag is ever lowered again, so one stack object holds
    // exactly one vote in its lifetime.
    std::mutex holdMutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
};

// The folder, stack and event bridge live as long as the test object and are shared by the test
// functions, while sessions are local to one function. A test that reads recorded stack calls or a
// setting therefore has to clear or set it first, and one that changes a setting others rely on
// should put it back.
class TestVoteSession : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<EngineTestFolder> folder;
    TestVoteSessionStack stack;
    VoteEventsQt events;

    // The session ID is fixed at 7, which is why the stack checks below expect 7u. The two false
    // values mean not anonymous and no demographics, and the 1 is the question number. The session
    // gets plain pointers to the events, settings and stack, so it has to be gone before they are.
    std::unique_ptr<VoteSession> newSession(Mode mode, int numOfQuestions = 0, int quizID = 0)
    {
        return std::make_unique<VoteSession>(7, mode, false, false, 1, &events, folder->settings.get(),
                                             &stack, numOfQuestions, quizID, nullptr);
    }

    // Compares addresses, not contents: a second vote with the same remote and answer does not
    // match. The vote is never read, so the address of a deleted one may be passed.
    static bool holds(const QMap<QString, IVoteElement *> &map, IVoteElement *vote)
    {
        return map.values().contains(vote);
    }

    // The same test for the self-paced maps, which are keyed by question and then by remote. It
    // finds the vote under whichever question it was filed.
    static bool holds(const QMap<int, QMap<QString, IVoteElement *>> &map, IVoteElement *vote)
    {
        for (const auto &inner : map) {
            if (inner.values().contains(vote))
                return true;
        }
        return false;
    }

private slots:
    // QtTest runs this before the test functions and skips them if it fails. The folder has to
    // exist by then because newSession takes the settings from it.
    void initTestCase()
    {
        qRegisterMetaType<IVoteSessionMutators::VoteStatus>();
        folder = std::make_unique<EngineTestFolder>();
        QVERIFY(folder->folder.isValid());
    }

    // The modes are written as plain numbers and cast to Mode in the test: 102 is multiple choice,
    // 103 numeric, 104 short answer, 106 self-paced and 107 long answer. The last row shows that
    // the element stores what it is given and judges neither the remote's ID nor an empty answer.
    void voteElementKeepsItsValues_data()
    {
        QTest::addColumn<QString>("clickerID");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("virtualKey");
        QTest::addColumn<bool>("specialKey");
        QTest::addColumn<int>("quizId");
        QTest::addColumn<int>("question");
        QTest::newRow("key with a letter") << "12345670"
                                           << "B" << 102 << true << false << -1 << 0;
        QTest::newRow("login key") << "12345670"
                                   << "LOGIN" << 102 << true << true << -1 << 0;
        QTest::newRow("quiz vote") << "ABCDEF89"
                                   << "C" << 106 << false << false << 12 << 4;
        QTest::newRow("empty answer, bad check byte") << "12345671"
                                                      << "" << 103 << false << false << -1 << 0;
    }

    void voteElementKeepsItsValues()
    {
        QFETCH(QString, clickerID);
        QFETCH(QString, answer);
        QFETCH(int, mode);
        QFETCH(bool, virtualKey);
        QFETCH(bool, specialKey);
        QFETCH(int, quizId);
        QFETCH(int, question);
        // Taken once and passed in, so the getter can be compared to the exact microsecond.
        const auto time = boost::posix_time::microsec_clock::local_time();
        const VoteElement vote(time, clickerID.toStdString(), answer.toStdString(), Mode(mode), 200,
                               virtualKey, specialKey, quizId, question);
        QCOMPARE(vote.getTime(), time);
        QCOMPARE(QString::fromStdString(vote.getClickerID()), clickerID);
        QCOMPARE(QString::fromStdString(vote.getAnswer()), answer);
        QCOMPARE(int(vote.getVoteMode()), mode);
        // 200 lies above 127, so a sequence number squeezed through a signed eight-bit type would
        // come back as -56.
        QCOMPARE(int(vote.getSequenceNumber()), 200);
        QCOMPARE(vote.isVirtualKey(), virtualKey);
        QCOMPARE(vote.isSpecialKey(), specialKey);
        QCOMPARE(vote.getQuizId(), quizId);
        QCOMPARE(vote.getQuizQuestionNum(), question);
        // Leaves out the last two arguments: a vote outside a quiz reports quiz -1 and question 0.
        const VoteElement ordinary(time, "12345670", "A", IVoteConstants::MC, 0, false, false);
        QCOMPARE(ordinary.getQuizId(), -1);
        QCOMPARE(ordinary.getQuizQuestionNum(), 0);
    }

    // One row is one vote offered to one session. The values must be streamed in the order of the
    // columns and with their types, so a new column means a new value in each row. The first five
    // columns set up the session, the next six describe the vote and the rest give the expected
    // result.
    void acceptance_data()
    {
        QTest::addColumn<int>("sessionMode");
        QTest::addColumn<int>("numOfQuestions");
        QTest::addColumn<int>("quizID");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("oneMc");
        QTest::addColumn<int>("voteMode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("virtualKey");
        QTest::addColumn<bool>("specialKey");
        QTest::addColumn<int>("voteQuiz");
        QTest::addColumn<int>("voteQuestion");
        // counted: in the tally; rejected: refused by the tally; none: not
        // counted; dropped: not even kept (finished session).
        QTest::addColumn<QString>("outcome");
        // Kept apart from the outcome because the two differ: a vote in the wrong mode is
        // announced but not counted, and so is a vote whose text the tally refuses.
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("announcedSpp");
        QTest::addColumn<int>("announcedQuestion");

        const Status run = IVoteSessionMutators::Running;
        // The return type is spelled out because a plain lambda would return QTestData by value,
        // and the row has to be filled in place.
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        // Multiple choice.
        row("mc B") << 102 << 0 << 0 << run << false << 102 << "B" << false << false << -1 << 0 << "counted"
                    << true << false << 0;
        row("mc lower-case b") << 102 << 0 << 0 << run << false << 102 << "b" << false << false << -1 << 0
                               << "counted" << true << false << 0;
        row("mc virtual key A") << 102 << 0 << 0 << run << false << 102 << "A" << true << false << -1 << 0
                                << "counted" << true << false << 0;
        // F lies outside the A to E that a multiple-choice session offers, so the vote is kept but
        // neither counted nor announced.
        row("mc F") << 102 << 0 << 0 << run << false << 102 << "F" << false << false << -1 << 0 << "none"
                    << false << false << 0;
        row("mc AB") << 102 << 0 << 0 << run << false << 102 << "AB" << false << false << -1 << 0 << "none"
                     << false << false << 0;
        row("mc LOGIN") << 102 << 0 << 0 << run << false << 102 << "LOGIN" << true << true << -1 << 0
                        << "none" << false << false << 0;
        row("mc empty") << 102 << 0 << 0 << run << false << 102 << "" << false << false << -1 << 0 << "none"
                        << false << false << 0;
        // The special-key flag alone keeps the vote out, although A would be a valid answer.
        row("mc special key with letter") << 102 << 0 << 0 << run << false << 102 << "A" << false << true
                                          << -1 << 0 << "none" << false << false << 0;
        // A vote in another mode than the session's is announced even though it never reaches the
        // tally. The numeric and self-paced groups have a matching row.
        row("numeric vote in mc session") << 102 << 0 << 0 << run << false << 103 << "5" << false << false
                                          << -1 << 0 << "none" << true << false << 0;
        // Numeric.
        row("nu 3.14") << 103 << 0 << 0 << run << false << 103 << "3.14" << false << false << -1 << 0
                       << "counted" << true << false << 0;
        row("nu 0") << 103 << 0 << 0 << run << false << 103 << "0" << false << false << -1 << 0 << "counted"
                    << true << false << 0;
        // A virtual key is accepted in multiple choice but not here: the 5 would be a valid number
        // without the flag.
        row("nu virtual key") << 103 << 0 << 0 << run << false << 103 << "5" << true << false << -1 << 0
                              << "none" << false << false << 0;
        // Rejected differs from none: the vote gets as far as the tally, which cannot read a
        // number from it, and it is then filed among the rejected votes and still announced.
        row("nu abc") << 103 << 0 << 0 << run << false << 103 << "abc" << false << false << -1 << 0
                      << "rejected" << true << false << 0;
        // 9^999 is about 10^953, far beyond the largest double of about 1.8 * 10^308, so the
        // result is not a finite number.
        row("nu overflowing power") << 103 << 0 << 0 << run << false << 103 << "9^999" << false << false << -1
                                    << 0 << "rejected" << true << false << 0;
        // Common number parsers accept this text as a value, so it takes a check of its own to
        // refuse it.
        row("nu nan") << 103 << 0 << 0 << run << false << 103 << "nan" << false << false << -1 << 0
                      << "rejected" << true << false << 0;
        row("mc vote in numeric session") << 103 << 0 << 0 << run << false << 102 << "A" << false << false
                                          << -1 << 0 << "none" << true << false << 0;
        // Short and long answer.
        row("an hello") << 104 << 0 << 0 << run << false << 104 << "hello" << false << false << -1 << 0
                        << "counted" << true << false << 0;
        // An answer made up of blanks counts as no answer, and the vote is not announced either.
        row("an spaces") << 104 << 0 << 0 << run << false << 104 << "   " << false << false << -1 << 0
                         << "none" << false << false << 0;
        row("an virtual key") << 104 << 0 << 0 << run << false << 104 << "A" << true << false << -1 << 0
                              << "none" << false << false << 0;
        row("la text") << 107 << 0 << 0 << run << false << 107 << "some text" << false << false << -1 << 0
                       << "counted" << true << false << 0;
        // The one mix of modes in this table that counts: a short answer fits into a long-answer
        // session.
        row("short answer in la session") << 107 << 0 << 0 << run << false << 104 << "short" << false << false
                                          << -1 << 0 << "counted" << true << false << 0;
        row("la empty") << 107 << 0 << 0 << run << false << 107 << "" << false << false << -1 << 0 << "none"
                        << false << false << 0;
        row("la virtual key") << 107 << 0 << 0 << run << false << 107 << "x" << true << false << -1 << 0
                              << "none" << false << false << 0;
        // Self-paced, quiz 7 of three questions.
        row("spp other quiz") << 106 << 3 << 7 << run << false << 106 << "A" << false << false << 8 << 1
                              << "none" << false << false << 0;
        // Questions are numbered from 1, so with three questions 0 is outside and 3, in the next
        // row, is the last one inside.
        row("spp question 0") << 106 << 3 << 7 << run << false << 106 << "A" << false << false << 7 << 0
                              << "none" << false << false << 0;
        row("spp question 3") << 106 << 3 << 7 << run << false << 106 << "B" << false << false << 7 << 3
                              << "counted" << true << true << 3;
        row("spp virtual key") << 106 << 3 << 7 << run << false << 106 << "B" << true << false << 7 << 3
                               << "none" << false << false << 0;
        row("spp blank") << 106 << 3 << 7 << run << false << 106 << " " << false << false << 7 << 3 << "none"
                         << false << false << 0;
        // The announcement carries the self-paced flag although the vote itself is multiple
        // choice, so the flag follows the session. The question stays 0 because the vote names
        // none.
        row("mc vote in spp session") << 106 << 3 << 7 << run << false << 102 << "A" << false << false << -1
                                      << 0 << "none" << true << true << 0;
        // The one-question setting.
        row("one question: any quiz") << 106 << 1 << 7 << run << true << 106 << "C" << false << false << 0
                                      << 1 << "counted" << true << true << 1;
        // With the setting on and a single question, the two key flags no longer matter. Without
        // the setting, the virtual-key row above is refused.
        row("one question: key flags ignored") << 106 << 1 << 7 << run << true << 106 << "C" << true << true
                                               << 0 << 1 << "counted" << true << true << 1;
        // The quiz number need not match the session's 7, but it must not be negative: 0 passes
        // and -1 does not.
        row("one question: negative quiz") << 106 << 1 << 7 << run << true << 106 << "C" << false << false
                                           << -1 << 1 << "none" << false << false << 0;
        row("one question: question 0") << 106 << 1 << 7 << run << true << 106 << "C" << false << false << 0
                                        << 0 << "none" << false << false << 0;
        // The relaxed rule needs both the setting and a session of exactly one question. This row
        // and the next each take one of the two away, and quiz 0 is then refused for not being
        // quiz 7.
        row("setting on, three questions") << 106 << 3 << 7 << run << true << 106 << "C" << false << false
                                           << 0 << 1 << "none" << false << false << 0;
        row("setting off, one question") << 106 << 1 << 7 << run << false << 106 << "C" << false << false << 0
                                         << 1 << "none" << false << false << 0;
        // Status.
        row("not started") << 102 << 0 << 0 << IVoteSessionMutators::NotStarted << false << 102 << "A"
                           << false << false << -1 << 0 << "none" << false << false << 0;
        // Votes already count in Starting, before the session has a start time, and they go on
        // counting in Stopping. NotStarted keeps them uncounted, and Finished does not keep them
        // at all.
        row("starting") << 102 << 0 << 0 << IVoteSessionMutators::Starting << false << 102 << "A" << false
                        << false << -1 << 0 << "counted" << true << false << 0;
        row("stopping still counts") << 102 << 0 << 0 << IVoteSessionMutators::Stopping << false << 102 << "A"
                                     << false << false << -1 << 0 << "counted" << true << false << 0;
        row("finished drops") << 102 << 0 << 0 << IVoteSessionMutators::Finished << false << 102 << "A"
                              << false << false << -1 << 0 << "dropped" << false << false << 0;
    }

    void acceptance() { checkAcceptance(false); }

    // The same vote from two remotes in one run, as the engine's parser
    // hands a stretch of votes over: each is judged as the one vote above.
    void acceptanceInARun_data() { acceptance_data(); }
    void acceptanceInARun() { checkAcceptance(true); }

    // QtTest runs only slots without parameters, so this one is not taken for a test of its own.
    // QFETCH still finds the row because the data belongs to the running test, whichever function
    // asks for it.
    void checkAcceptance(bool inRun)
    {
        QFETCH(int, sessionMode);
        QFETCH(int, numOfQuestions);
        QFETCH(int, quizID);
        QFETCH(Status, status);
        QFETCH(bool, oneMc);
        QFETCH(int, voteMode);
        QFETCH(QString, answer);
        QFETCH(bool, virtualKey);
        QFETCH(bool, specialKey);
        QFETCH(int, voteQuiz);
        QFETCH(int, voteQuestion);
        QFETCH(QString, outcome);
        QFETCH(bool, announced);
        QFETCH(bool, announcedSpp);
        QFETCH(int, announcedQuestion);

        // Written before the session and its votes are made, so that both see the row's value. The
        // comparison on the next line confirms that the setting took effect before anything
        // depends on it.
        EngineTestFolder::writeGlobalConfig(oneMc);
        QCOMPARE(clsGlobalSettingsXml::getSppOneMcQuestion(), oneMc);

        auto session = newSession(Mode(sessionMode), numOfQuestions, quizID);
        session->setVoteStatus(status);
        // The bridge is shared between tests, so the spy is made fresh here and counts this row's
        // votes alone.
        QSignalSpy received(&events, &VoteEventsQtSignals::voteAnswerReceivedSignal);
        const QStringList remotes = inRun ? QStringList{"12345670", "ABCDEF89"} : QStringList{"12345670"};
        std::vector<IVoteElement *> run;
        for (const QString &remote : remotes)
            run.push_back(
                makeVote(remote, answer, Mode(voteMode), virtualKey, specialKey, voteQuiz, voteQuestion));
        // The session takes over the votes on either path. The run vector is still needed
        // afterwards, but as a list of addresses.
        if (inRun)
            session->addVotes(run.data(), run.size());
        else
            session->addVote(run.front());

        // A finished session deletes the vote at once, so in those rows the vector holds the
        // address of an object that is gone. Nothing in the loop below may read through it.
        const bool kept = outcome != QLatin1String("dropped");
        const int votes = int(run.size());
        // Declared outside the loop because the checks after it use the last vote's result. That
        // stands for the whole run, since the votes of a row differ only in their remote and share
        // one outcome.
        bool accepted = false;
        for (IVoteElement *vote : run) {
            QCOMPARE(session->getVotes().contains(vote), kept);
            accepted = holds(session->getAcceptedVotes(), vote) ||
                       holds(session->getAcceptedVotesByQuestion(), vote);
            const bool rejected = holds(session->getRejectedVotes(), vote) ||
                                  holds(session->getRejectedVotesByQuestion(), vote);
            QCOMPARE(accepted, outcome == QLatin1String("counted"));
            QCOMPARE(rejected, outcome == QLatin1String("rejected"));
        }
        // History records counted votes only. The remotes of a run differ, so a counted run of two
        // gives two entries.
        QCOMPARE(session->getVoteHistory().size(), accepted ? votes : 0);

        TotalAnswers *tally = session->getTotalAnswers();
        // An ordinary session is counted as a whole, a self-paced one per question. The row "spp
        // question 3" thus looks for its votes under question 3.
        if (accepted && numOfQuestions == 0)
            QCOMPARE(tally->getTotalVotes(), votes);
        if (accepted && numOfQuestions > 0)
            QCOMPARE(tally->getVoteCountOfQuestion(voteQuestion), votes);
        if (!accepted)
            QCOMPARE(tally->getTotalVotes(), 0);

        // This thread owns the bridge, so callbacks arrive before addVote or addVotes returns and
        // the spy is complete without running an event loop.
        QCOMPARE(received.count(), announced ? votes : 0);
        // takeFirst shortens the spy's list, so the loop is bounded by the number of votes and not
        // by received.count(). It also checks that a run is announced in the order in which it was
        // handed over.
        for (int i = 0; announced && i < votes; ++i) {
            const QList<QVariant> args = received.takeFirst();
            QCOMPARE(args.at(0).toString(), remotes.at(i));
            QCOMPARE(args.at(1).toBool(), announcedSpp);
            QCOMPARE(args.at(2).toInt(), announcedQuestion);
        }
        // The configuration is shared with the other tests, so the default is put back.
        EngineTestFolder::writeGlobalConfig(false);
    }

    // Votes handed over in runs leave the session as the same votes one by
    // one: the same records, counts, verdicts, history and announcements,
    // also when a remote votes twice in one run or a run mixes verdicts.
    void runsMatchOneByOne_data()
    {
        // The same list is cut at different places, so that a remote's repeated votes fall once
        // into one run and once into several.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("numOfQuestions");
        // "remote:answer" or "remote:question:answer" for a self-paced run.
        QTest::addColumn<QStringList>("votes");
        QTest::addColumn<int>("runLength");
        // Remote 12345670 changes its mind twice and also sends an F that does not count. ABCDEF89
        // appears in upper and lower case, so a run has to treat that spelling just as single
        // votes do.
        const QStringList mc{"12345670:A", "ABCDEF89:b", "12345670:C", "12345670:F",
                             "0000000A:A", "ABCDEF89:B", "abcdef89:E", "12345670:D"};
        // Eight votes in runs of 3 give lengths 3, 3 and 2, so the short last run is covered too.
        QTest::newRow("mc, runs of 3") << 102 << 0 << mc << 3;
        QTest::newRow("mc, one run") << 102 << 0 << mc << 8;
        QTest::newRow("mc, runs of 2") << 102 << 0 << mc << 2;
        // Readable and unreadable numbers alternate for the same remote, so its verdict flips
        // inside one run: 3.14 is accepted, abc then replaces it as rejected, and 2.5 is accepted
        // again.
        const QStringList nu{"12345670:3.14",  "12345670:abc", "ABCDEF89:2^10", "12345670:2.5",
                             "ABCDEF89:9^999", "ABCDEF89:7",   "1234567:1"};
        QTest::newRow("nu, one run") << 103 << 0 << nu << 7;
        QTest::newRow("nu, runs of 2") << 103 << 0 << nu << 2;
        QTest::newRow("an, one run") << 104 << 0
                                     << QStringList{"12345670: hi ", "12345670:   ", "ABCDEF89:x",
                                                    "12345670:yo"}
                                     << 4;
        // Remote 12345670 answers question 1 twice with question 2 in between, so a run has to
        // keep questions apart as well as remotes. The last vote is blank.
        QTest::newRow("spp, one run")
            << 106 << 3
            << QStringList{"12345670:1:A", "12345670:2:B", "ABCDEF89:1:C", "12345670:1:D", "ABCDEF89:3: "}
            << 5;
    }

    void runsMatchOneByOne()
    {
        QFETCH(int, mode);
        QFETCH(int, numOfQuestions);
        QFETCH(QStringList, votes);
        QFETCH(int, runLength);
        // Makes new vote objects on each call. A session deletes the votes it owns, so the two
        // sessions must not share any.
        auto makeAll = [&] {
            std::vector<IVoteElement *> made;
            for (const QString &spec : votes) {
                const QStringList parts = spec.split(QLatin1Char(':'));
                // "12345670:2:B" becomes remote 12345670, answer B, quiz 7 and question 2. The
                // quiz has to equal the one given to newSession below, or the vote would not
                // count. Two parts give an ordinary vote with quiz -1 and question 0.
                const bool selfPaced = parts.size() == 3;
                made.push_back(makeVote(parts.first(), parts.last(), Mode(mode), false, false,
                                        selfPaced ? 7 : -1, selfPaced ? parts.at(1).toInt() : 0));
            }
            return made;
        };
        // What a reader of the session sees, votes by their place in the list.
        auto seen = [](VoteSession &session, const std::vector<IVoteElement *> &made) {
            // The two sessions hold different objects, so a vote is named by its index in the
            // list, which makes the texts comparable. A vote that is not in the list gives the
            // list's size, 8 for the multiple-choice rows, which no real index can equal.
            auto place = [&](IVoteElement *vote) {
                return int(std::find(made.begin(), made.end(), vote) - made.begin());
            };
            // Flattens the state into lines of text, so that one QCOMPARE covers it and a failure
            // shows the first line that differs. The maps are walked in key order, which keeps the
            // lines in the same order for both sessions.
            QStringList out;
            TotalAnswers *tally = session.getTotalAnswers();
            const auto counts = tally->getVisualizedDataSource(nullptr);
            for (auto it = counts.begin(); it != counts.end(); ++it)
                out << QStringLiteral("count %1=%2").arg(it.key()).arg(it.value());
            out << QStringLiteral("total %1").arg(tally->getTotalVotes());
            const auto records = tally->getRemoteAnswers();
            for (auto it = records.begin(); it != records.end(); ++it)
                out << QStringLiteral("record %1=%2").arg(it.key(), it.value().getShowableAnswer());
            const auto spp = tally->getSppRemoteAnswers();
            for (auto q = spp.begin(); q != spp.end(); ++q) {
                for (auto it = q.value().begin(); it != q.value().end(); ++it)
                    out << QStringLiteral("spp %1 %2=%3")
                               .arg(q.key())
                               .arg(it.key(), it.value().getShowableAnswer());
            }
            const auto accepted = session.getAcceptedVotes();
            for (auto it = accepted.begin(); it != accepted.end(); ++it)
                out << QStringLiteral("accepted %1=%2").arg(it.key()).arg(place(it.value()));
            const auto rejected = session.getRejectedVotes();
            for (auto it = rejected.begin(); it != rejected.end(); ++it)
                out << QStringLiteral("rejected %1=%2").arg(it.key()).arg(place(it.value()));
            const auto byQuestion = session.getAcceptedVotesByQuestion();
            for (auto q = byQuestion.begin(); q != byQuestion.end(); ++q) {
                for (auto it = q.value().begin(); it != q.value().end(); ++it)
                    out << QStringLiteral("accepted %1 %2=%3")
                               .arg(q.key())
                               .arg(it.key())
                               .arg(place(it.value()));
            }
            const auto history = session.getVoteHistory();
            for (auto it = history.begin(); it != history.end(); ++it)
                out << QStringLiteral("history %1=%2").arg(it.key()).arg(place(it.value()));
            // Lists the kept votes in the session's own order, including those that were not
            // counted, such as the F in the multiple-choice list.
            for (IVoteElement *vote : session.getVotes())
                out << QStringLiteral("kept %1").arg(place(vote));
            return out;
        };
        auto announced = [](QSignalSpy &spy) {
            QStringList out;
            for (const QList<QVariant> &args : spy)
                out << QStringLiteral("%1 %2 %3")
                           .arg(args.at(0).toString())
                           .arg(args.at(1).toBool())
                           .arg(args.at(2).toInt());
            return out;
        };

        // The reference: one vote per call, which the acceptance table checks on its own.
        auto single = newSession(Mode(mode), numOfQuestions, 7);
        single->setVoteStatus(IVoteSessionMutators::Running);
        QSignalSpy singleSpy(&events, &VoteEventsQtSignals::voteAnswerReceivedSignal);
        const std::vector<IVoteElement *> singleVotes = makeAll();
        for (IVoteElement *vote : singleVotes)
            single->addVote(vote);
        const QStringList expected = seen(*single, singleVotes);
        // Must be read before the second session votes. Both sessions raise their events on the
        // same bridge and this spy stays connected, so it would pick up the second session's votes
        // as well.
        const QStringList expectedAnnounced = announced(singleSpy);
        singleSpy.clear();

        auto runs = newSession(Mode(mode), numOfQuestions, 7);
        runs->setVoteStatus(IVoteSessionMutators::Running);
        QSignalSpy runSpy(&events, &VoteEventsQtSignals::voteAnswerReceivedSignal);
        const std::vector<IVoteElement *> runVotes = makeAll();
        // With 8 votes and runs of 3 the runs start at 0, 3 and 6. The minimum cuts the last one
        // to 2, so that addVotes is not told to read past the end of the vector.
        for (size_t at = 0; at < runVotes.size(); at += size_t(runLength))
            runs->addVotes(runVotes.data() + at, std::min(size_t(runLength), runVotes.size() - at));
        QCOMPARE(seen(*runs, runVotes), expected);
        QCOMPARE(announced(runSpy), expectedAnnounced);
        // Two empty lists would match as well, so this makes sure the row really announced
        // something.
        QVERIFY(!expectedAnnounced.isEmpty());
    }

    // Follows four votes through their lives: one added before the start, one with a letter that
    // does not count, one counted and one too late. The shared counter outlives the votes, so it
    // can still be read after the session is gone.
    void sessionOwnsEveryVote()
    {
        auto deleted = std::make_shared<int>(0);
        auto session = newSession(IVoteConstants::MC);
        session->addVote(new TrackedVoteElement(deleted, "12345670", "A", IVoteConstants::MC));
        QCOMPARE(*deleted, 0); // kept though never counted
        session->setVoteStatus(IVoteSessionMutators::Running);
        session->addVote(new TrackedVoteElement(deleted, "12345670", "Z", IVoteConstants::MC));
        session->addVote(new TrackedVoteElement(deleted, "ABCDEF89", "B", IVoteConstants::MC));
        session->setVoteStatus(IVoteSessionMutators::Finished);
        session->addVote(new TrackedVoteElement(deleted, "ABCDEF89", "C", IVoteConstants::MC));
        QCOMPARE(*deleted, 1); // the late vote is dropped at once
        QCOMPARE(session->getVotes().size(), 3);
        // The late C did not replace the B counted before the session finished.
        QCOMPARE(session->getTotalAnswers()->getAnswerOfRemote(QStringLiteral("ABCDEF89")),
                 QStringLiteral("B"));
        // Deletes the three kept votes, which with the late one makes 4. A higher number would
        // mean that a vote was deleted twice.
        session.reset();
        QCOMPARE(*deleted, 4);
    }

    void statusStampsTimesAndRaisesEvents()
    {
        auto session = newSession(IVoteConstants::MC);
        QSignalSpy started(&events, &VoteEventsQtSignals::voteStartedSignal);
        QSignalSpy stopping(&events, &VoteEventsQtSignals::voteStoppingSignal);
        QSignalSpy stopped(&events, &VoteEventsQtSignals::voteStoppedSignal);

        QVERIFY(session->getStartPTime().is_not_a_date_time());
        QCOMPARE(session->getStartTimeString(), QString());
        QCOMPARE(session->getElapsedSeconds(), 0);
        session->setVoteStatus(IVoteSessionMutators::Starting);
        // Starting sets no start time and raises no event; both come with Running.
        QCOMPARE(session->getElapsedSeconds(), 0);
        QCOMPARE(started.count(), 0);
        QCOMPARE(session->getElapsedTimeString(), QStringLiteral("00:00"));

        session->setVoteStatus(IVoteSessionMutators::Running);
        const auto firstStart = session->getStartPTime();
        QVERIFY(!firstStart.is_special());
        // Waits for the clock to move on, since two stamps within one microsecond would be equal
        // and the strict comparison below would fail.
        QTRY_VERIFY_WITH_TIMEOUT(boost::posix_time::microsec_clock::local_time() > firstStart, 1000);
        // Setting Running a second time is not ignored: it stamps a new start time and raises the
        // started event again.
        session->setVoteStatus(IVoteSessionMutators::Running);
        QVERIFY(session->getStartPTime() > firstStart);
        QCOMPARE(started.count(), 2);
        QCOMPARE(session->getStartTimeString(),
                 session->getStartQTime().toString(QStringLiteral("hh:mm:ss")));
        QCOMPARE(session->getStartTimeString().size(), 8);
        QVERIFY(session->getStopPTime().is_not_a_date_time());

        session->setVoteStatus(IVoteSessionMutators::Stopping);
        QCOMPARE(stopping.count(), 1);
        const auto stop = session->getStopPTime();
        QVERIFY(stop >= session->getStartPTime());
        // Once stopped, the elapsed time is the distance between the two stamps and no longer
        // grows. The division drops the fraction, so 2500 ms gives 2.
        QCOMPARE(session->getElapsedSeconds(),
                 int(session->getStartDateTime().msecsTo(session->getStopDateTime()) / 1000));

        session->setVoteStatus(IVoteSessionMutators::Finished);
        QCOMPARE(stopped.count(), 1);
        QVERIFY(session->isVoteFinished());
        // Finished keeps the stop time that Stopping set and does not stamp a later one.
        QCOMPARE(session->getStopPTime(), stop);
        QCOMPARE(started.count(), 2);
    }

    // Minutes are not carried into hours: 3905 seconds are 65 * 60 + 5 and read 65:05. A negative
    // time, possible when the system clock is set back, shows as zero.
    void elapsedTimeText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << "00:00";
        QTest::newRow("65 s") << 65 << "01:05";
        QTest::newRow("last second of the hour") << 3599 << "59:59";
        QTest::newRow("an hour") << 3600 << "60:00";
        QTest::newRow("past the hour") << 3905 << "65:05";
        QTest::newRow("clock stepped back") << -5 << "00:00";
    }

    void elapsedTimeText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        FixedElapsedSession session(1, IVoteConstants::MC, false, false, 1, &events, folder->settings.get(),
                                    &stack);
        session.seconds = seconds;
        QCOMPARE(session.getElapsedTimeString(), text);
    }

    void timeConversions_data()
    {
        using namespace boost::posix_time;
        QTest::addColumn<ptime>("time");
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QTime>("timeOfDay");
        // The fraction is cut off, not rounded: 9.987654 seconds become 9, where rounding would
        // give 10.
        const ptime stamp(boost::gregorian::date(2024, 3, 5),
                          hours(14) + minutes(7) + seconds(9) + microseconds(987654));
        QTest::newRow("fraction dropped")
            << stamp << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime) << QTime(14, 7, 9);
        // Boost's special values have no calendar date, so they have to turn into an invalid
        // QDateTime and a null QTime.
        QTest::newRow("not a date time") << ptime(not_a_date_time) << QDateTime() << QTime();
        QTest::newRow("plus infinity") << ptime(pos_infin) << QDateTime() << QTime();
        QTest::newRow("minus infinity") << ptime(neg_infin) << QDateTime() << QTime();
    }

    void timeConversions()
    {
        QFETCH(boost::posix_time::ptime, time);
        QFETCH(QDateTime, dateTime);
        QFETCH(QTime, timeOfDay);
        auto session = newSession(IVoteConstants::MC);
        QCOMPARE(session->ptimeToQDateTime(time), dateTime);
        QCOMPARE(session->ptimeToQDateTime(time).isValid(), dateTime.isValid());
        QCOMPARE(session->ptimeToQTime(time), timeOfDay);
        // A null QTime is not midnight: 00:00:00 is a valid time of day, so a special value must
        // not end up there.
        QCOMPARE(session->ptimeToQTime(time).isNull(), timeOfDay.isNull());
    }

    // The second argument picks the source. A source without an entry gives an empty ID and
    // question number -1, and both ways of writing an ID fill the same slot, so the later "18"
    // replaces "17".
    void perSourceEntries()
    {
        auto session = newSession(IVoteConstants::MC);
        QCOMPARE(session->getQBaseSessionID(1), std::string());
        QCOMPARE(session->getBaseQuestionNumber(1), -1);
        session->setQBaseSessionID("17", 1);
        session->insertQBaseSessionID(QStringLiteral("18"), 1);
        session->insertQBaseSessionID(QStringLiteral("cloud"), 2);
        session->setBaseQuestionNumber(4, 1);
        QCOMPARE(session->getQBaseSessionID(1), std::string("18"));
        QCOMPARE(session->getQBaseSessionID(2), std::string("cloud"));
        QCOMPARE(session->getBaseQuestionNumber(1), 4);
        // Source 2 has been given an ID but no question number: the two are stored independently.
        QCOMPARE(session->getBaseQuestionNumber(2), -1);
    }

    // What the precision means, and so its range, depends on the mode and on listed: significant
    // digits for listed numbers, bins for a histogram and characters for a short answer. The rows
    // lie on or near the limits, and multiple and long choice accept no change at all.
    void precisionChange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("numeric listed 1") << 103 << true << 1 << true;
        QTest::newRow("numeric listed 8") << 103 << true << 8 << true;
        QTest::newRow("numeric listed 9") << 103 << true << 9 << false;
        QTest::newRow("numeric listed 0") << 103 << true << 0 << false;
        QTest::newRow("histogram 2") << 103 << false << 2 << false;
        QTest::newRow("histogram 3") << 103 << false << 3 << true;
        QTest::newRow("histogram 9") << 103 << false << 9 << true;
        QTest::newRow("histogram 11") << 103 << false << 11 << false;
        QTest::newRow("short answer 16") << 104 << true << 16 << true;
        QTest::newRow("short answer 17") << 104 << true << 17 << false;
        QTest::newRow("short answer 0") << 104 << true << 0 << false;
        QTest::newRow("multiple choice") << 102 << true << 5 << false;
        QTest::newRow("long answer") << 107 << true << 5 << false;
    }

    void precisionChange()
    {
        QFETCH(int, mode);
        QFETCH(bool, listed);
        QFETCH(int, precision);
        QFETCH(bool, accepted);
        // The session picks up these settings when it is built, so they have to be set before
        // newSession.
        folder->settings->setResultsNum(listed);
        folder->settings->setNumSig(3);
        folder->settings->setAlphaSig(16);
        stack.correctUnset.clear();
        auto session = newSession(Mode(mode));
        // Puts the default back for later tests. It also shows, on the next line, that the session
        // keeps the value it was built with. Only numeric sessions honour false; the other modes
        // report true regardless.
        folder->settings->setResultsNum(true);
        QCOMPARE(session->getResultsNum(), listed || mode != 103);
        session->setVoteStatus(IVoteSessionMutators::Running);
        // Each answer is longer than its starting precision, so cutting or rounding it shows: the
        // 26 letters are stored as the first 16.
        const QString answer = mode == 103   ? QStringLiteral("3.14159")
                               : mode == 102 ? QStringLiteral("B")
                                             : QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        session->addVote(makeVote(QStringLiteral("12345670"), answer, Mode(mode)));
        TotalAnswers *tally = session->getTotalAnswers();
        const QString before = tally->getAnswerOfRemote(QStringLiteral("12345670"));
        const int precisionBefore = session->getPrecision();
        // Marks the stored text as correct. After a change of precision that text may no longer
        // match any answer, so an accepted change has to withdraw it.
        session->setCorrectAnswer(before);

        session->changePrecision(precision, 0);

        if (accepted) {
            QVERIFY(session->getCorrectAnswers().isEmpty());
            // The stack hears of the withdrawal once, with the session's ID and the old text.
            QCOMPARE(stack.correctUnset, (QList<QPair<unsigned int, QString>>{qMakePair(7u, before)}));
            QCOMPARE(session->getPrecision(), precision);
            // Votes are counted again from the start, not added on top, so one vote stays one
            // vote.
            QCOMPARE(tally->getTotalVotes(), 1);
            // The expected text follows the new precision. For the short answer at 16 it equals
            // the old one, "abcdefghijklmnop", because the setting was already 16.
            if (listed) {
                // Re-counted: the old text is the previous one now.
                const QString expected = mode == 103 ? tally->studentInputToShowableAnswer(3.14159, answer)
                                                     : answer.left(precision);
                QCOMPARE(tally->getAnswerOfRemote(QStringLiteral("12345670")), expected);
                QCOMPARE(tally->getShowableAnswerOfRemote(QStringLiteral("12345670")), before);
                QCOMPARE(tally->getVisualizedDataSource(nullptr), (QMap<QString, int>{{expected, 1}}));
            } else {
                QCOMPARE(tally->getHistogramData()->getBinNumber(), precision);
            }
        } else {
            // A refused change leaves no trace: the correct answer, the precision and the stored
            // text are as before, and the stack is not told.
            QCOMPARE(session->getCorrectAnswers(), QList<QString>{before});
            QVERIFY(stack.correctUnset.isEmpty());
            QCOMPARE(session->getPrecision(), precisionBefore);
            QCOMPARE(tally->getAnswerOfRemote(QStringLiteral("12345670")), before);
        }
    }

    void switchingToHistogramRecounts()
    {
        // Two different values, so that getPrecision shows which one is in force: 5 bins as a
        // histogram, 3 digits as a list.
        folder->settings->setNumSig(3);
        folder->settings->setNumBins(5);
        auto session = newSession(IVoteConstants::NU);
        session->setVoteStatus(IVoteSessionMutators::Running);
        // The remote is built from the answer, for example 00000001 for "1", so the three votes
        // come from three remotes and none replaces another.
        for (const char *answer : {"1", "2", "3"})
            session->addVote(
                makeVote(QStringLiteral("0000000%1").arg(answer), QLatin1String(answer), IVoteConstants::NU));
        TotalAnswers *tally = session->getTotalAnswers();
        session->setResultsNum(false, 0);
        QVERIFY(!session->getResultsNum());
        QCOMPARE(session->getPrecision(), 5);
        QCOMPARE(tally->getVisualizedDataSource(nullptr).size(), 6); // five bins and the upper edge
        session->setResultsNum(true, 0);
        QCOMPARE(session->getPrecision(), 3);
        QCOMPARE(tally->getVisualizedDataSource(nullptr),
                 (QMap<QString, int>{
                     {QStringLiteral("1"), 1}, {QStringLiteral("2"), 1}, {QStringLiteral("3"), 1}}));
        // Two switches have counted the votes again twice, and the total still has to be 3.
        QCOMPARE(tally->getTotalVotes(), 3);
    }

    void correctAnswersReachTallyAndStack()
    {
        stack.correctSet.clear();
        stack.correctUnset.clear();
        auto session = newSession(IVoteConstants::MC);
        session->setCorrectAnswer(QStringLiteral("B"));
        session->setCorrectAnswer(QStringLiteral("B"));
        session->setCorrectAnswer(QStringLiteral("D"));
        QVERIFY(session->isCorrectAnswer(QStringLiteral("B")));
        QVERIFY(!session->isCorrectAnswer(QStringLiteral("b")));
        // The stack is told of each call, the repeated B included, while the session itself holds
        // B once: a single unset below leaves only D.
        QCOMPARE(stack.correctSet.size(), 3);
        QCOMPARE(stack.correctSet.first(), qMakePair(7u, QStringLiteral("B")));
        session->unsetCorrectAnswer(QStringLiteral("B"));
        QCOMPARE(session->getCorrectAnswers(), QList<QString>{QStringLiteral("D")});
        QCOMPARE(stack.correctUnset,
                 (QList<QPair<unsigned int, QString>>{qMakePair(7u, QStringLiteral("B"))}));
    }

    void acceptedAndRejectedBookkeeping()
    {
        auto session = newSession(IVoteConstants::NU);
        session->setVoteStatus(IVoteSessionMutators::Running);
        IVoteElement *first =
            makeVote(QStringLiteral("12345670"), QStringLiteral("3.14"), IVoteConstants::NU);
        IVoteElement *unreadable =
            makeVote(QStringLiteral("12345670"), QStringLiteral("abc"), IVoteConstants::NU);
        IVoteElement *third = makeVote(QStringLiteral("12345670"), QStringLiteral("2.5"), IVoteConstants::NU);
        session->addVote(first);
        QCOMPARE(session->getAcceptedVotes().value(QStringLiteral("12345670")), first);
        session->addVote(unreadable);
        // A remote has one current verdict. The unreadable vote takes the accepted 3.14 out of the
        // accepted map, and the 2.5 later takes the unreadable one out of the rejected map.
        QVERIFY(session->getAcceptedVotes().isEmpty());
        QCOMPARE(session->getRejectedVotes().value(QStringLiteral("12345670")), unreadable);
        QCOMPARE(session->getVoteHistory().size(), 1);
        session->addVote(third);
        QVERIFY(session->getRejectedVotes().isEmpty());
        QCOMPARE(session->getAcceptedVotes().value(QStringLiteral("12345670")), third);
        // History keeps both counted votes, newest first, although 3.14 was replaced. The rejected
        // vote never enters it.
        QCOMPARE(session->getVoteHistory().values(QStringLiteral("12345670")),
                 (QList<IVoteElement *>{third, first}));
    }

    void selfPacedResultsNewestFirst()
    {
        auto session = newSession(IVoteConstants::AN_QUIZ, 3, 7);
        session->setVoteStatus(IVoteSessionMutators::Running);
        const QString id = QStringLiteral("12345670");
        IVoteElement *q1 = makeVote(id, QStringLiteral("A"), IVoteConstants::AN_QUIZ, false, false, 7, 1);
        IVoteElement *q2 = makeVote(id, QStringLiteral("B"), IVoteConstants::AN_QUIZ, false, false, 7, 2);
        IVoteElement *q1Again =
            makeVote(id, QStringLiteral("C"), IVoteConstants::AN_QUIZ, false, false, 7, 1);
        IVoteElement *other = makeVote(QStringLiteral("ABCDEF89"), QStringLiteral("D"),
                                       IVoteConstants::AN_QUIZ, false, false, 7, 1);
        for (IVoteElement *vote : {q1, q2, q1Again, other})
            session->addVote(vote);

        QMap<int, QMap<QString, QList<IVoteElement *>>> results;
        // A null entry under a question this remote never answered. getResults adds to the
        // caller's map, so the entry has to come through unchanged.
        results[3][id] = {nullptr}; // entries already there stay
        session->getResults(id, results);
        // Both votes on question 1 are returned, the later one first, while the accepted map
        // checked at the end holds only the later one.
        QCOMPARE(results.value(1).value(id), (QList<IVoteElement *>{q1Again, q1}));
        QCOMPARE(results.value(2).value(id), QList<IVoteElement *>{q2});
        QCOMPARE(results.value(3).value(id), QList<IVoteElement *>{nullptr});
        QVERIFY(!results.value(1).contains(QStringLiteral("ABCDEF89")));
        QCOMPARE(session->getAcceptedVotesByQuestion().value(1).value(id), q1Again);
    }

    void stackServices()
    {
        auto session = newSession(IVoteConstants::MC);
        // The stack is shared between tests, so the count is compared with where it stood and not
        // with zero. Two registrations and one release leave it one higher, and the second release
        // brings it back.
        const int usage = stack.usage;
        session->registerUsage();
        session->registerUsage();
        session->unregisterUsage();
        QCOMPARE(stack.usage.load(), usage + 1);
        session->unregisterUsage();
        stack.registerRemote(QStringLiteral("ABCDEF89"));
        QVERIFY(session->isRegisteredRemote(QStringLiteral("ABCDEF89")));
        QVERIFY(!session->isRegisteredRemote(QStringLiteral("12345670")));
        // A session may be built without a stack. It then reports a remote as not registered
        // instead of asking the null pointer.
        VoteSession orphan(2, IVoteConstants::MC, false, false, 1, &events, folder->settings.get(), nullptr);
        QVERIFY(!orphan.isRegisteredRemote(QStringLiteral("ABCDEF89")));
    }

    void constructionValues()
    {
        // Turned off while both sessions are built and back on before they are read. The numeric
        // one keeps false, the multiple-choice one reports true anyway.
        folder->settings->setResultsNum(false);
        VoteSession numeric(3, IVoteConstants::NU, true, true, 5, &events, folder->settings.get(), &stack, 0,
                            0);
        VoteSession choice(4, IVoteConstants::MC, false, false, 6, &events, folder->settings.get(), &stack);
        folder->settings->setResultsNum(true);
        QVERIFY(!numeric.getResultsNum());
        QVERIFY(choice.getResultsNum());
        QVERIFY(numeric.isAnonymous());
        QVERIFY(numeric.isDemographics());
        QCOMPARE(numeric.getQuestionNumber(), 5u);
        QCOMPARE(numeric.getVoteSessionID(), 3u);
        QCOMPARE(numeric.getVoteStatus(), IVoteSessionMutators::NotStarted);
        QVERIFY(numeric.getUuid().isNull());
        QCOMPARE(choice.getPrecision(), 16);
        // Multiple choice shows A to E from the start.
        QCOMPARE(choice.getTotalAnswers()->getVisualizedDataSource(nullptr),
                 (QMap<QString, int>{{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}}));
    }

    void reportLossIsWrittenToTheErrorLog()
    {
        // Removed first so that the text read below comes from this call alone and starts with its
        // message.
        QFile::remove(QStringLiteral("errorlog.txt"));
        auto session = newSession(IVoteConstants::MC);
        session->aReportIsLostSlot();
        QFile log(QStringLiteral("errorlog.txt"));
        // Opened without text mode, so the line ends arrive as written and the exact \r\n\n can be
        // checked.
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY2(text.startsWith("Fatal: IVoteSession::aReportIsLostSlot(): Report loss at "),
                 text.constData());
        QVERIFY(text.endsWith(" !!!\r\n\n"));
    }

    // Votes keep arriving on another thread while the session stops: once
    // Finished is set, nothing about the session changes any more.
    void finishedSessionStopsChanging()
    {
        auto session = newSession(IVoteConstants::MC);
        session->setVoteStatus(IVoteSessionMutators::Running);
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        std::thread source([&] {
            static const char *letters[] = {"A", "B", "C", "D", "E"};
            for (int i = 0; !stop.load(); ++i) {
                // Cycles through 500 remotes, with i % 500 written as eight hexadecimal digits:
                // 255 gives 000000ff. As 500 is a multiple of 5, a remote sends the same letter
                // each time, so repeated votes do not move the counts.
                session->addVote(makeVote(QStringLiteral("%1").arg(i % 500, 8, 16, QLatin1Char('0')),
                                          QLatin1String(letters[i % 5]), IVoteConstants::MC));
                // Raised after addVote has returned, so the votes behind this number have been
                // handled completely.
                ++sent;
            }
        });
        // More than 2000 votes mean that each of the 500 remotes has voted at least four times.
        // That is why the total below is exactly 500, however the threads were timed.
        QTRY_VERIFY_WITH_TIMEOUT(sent.load() > 2000, 10000);
        session->setVoteStatus(IVoteSessionMutators::Stopping);
        session->setVoteStatus(IVoteSessionMutators::Finished);
        TotalAnswers *tally = session->getTotalAnswers();
        const int votes = session->getVotes().size();
        const int total = tally->getTotalVotes();
        const QMap<QString, int> counts = tally->getVisualizedDataSource(nullptr);
        const int history = session->getVoteHistory().size();
        const int atFinish = sent.load();
        // Lets 2000 more votes run into the finished session before the numbers are compared
        // again. Without them the comparison could pass just because nothing had arrived.
        QTRY_VERIFY_WITH_TIMEOUT(sent.load() > atFinish + 2000, 10000);
        stop = true;
        source.join();
        QCOMPARE(session->getVotes().size(), votes);
        QCOMPARE(session->getVoteHistory().size(), history);
        QCOMPARE(tally->getTotalVotes(), total);
        QCOMPARE(tally->getVisualizedDataSource(nullptr), counts);
        QCOMPARE(total, 500);
        int sum = 0;
        for (int n : counts)
            sum += n;
        // The counts per letter and the total have to agree, which they would not if Finished had
        // cut a vote off half-way.
        QCOMPARE(sum, total);
        QCOMPARE(history, votes); // every kept vote was counted
    }

    // A vote held inside the count while Finished is set: once setting
    // Finished returns, the vote is counted whole or not at all, and nothing
    // changes afterwards. The vote is let go as soon as Finished returns, so
    // a Finished that does not wait finds it half-way.
    void finishedWaitsForTheVoteBeingCounted()
    {
        // Declared before the session, so it is destroyed after it: the session keeps a pointer to
        // it.
        HoldingVoteSessionStack holdingStack;
        VoteSession session(7, IVoteConstants::MC, false, false, 1, &events, folder->settings.get(),
                            &holdingStack, 0, 0, nullptr);
        session.setVoteStatus(IVoteSessionMutators::Running);
        std::thread voter(
            [&] { session.addVote(makeVote(QStringLiteral("0A0B0C0D"), "B", IVoteConstants::MC)); });
        // Goes on only when the vote is inside the count, so that the status changes below really
        // meet one in progress.
        QVERIFY(holdingStack.waitUntilHolding());

        session.setVoteStatus(IVoteSessionMutators::Stopping);
        // Has to wait for the held vote. Nothing releases it by hand yet, so the stack's
        // one-second bound lets it go, and this call takes about that long.
        session.setVoteStatus(IVoteSessionMutators::Finished);
        // Read before release() and join, so these values show the session exactly as Finished
        // left it.
        const int votes = session.getVotes().size();
        const int history = session.getVoteHistory().size();
        const int counted = session.getTotalAnswers()->getTotalVotes();
        const QMap<QString, IVoteElement *> accepted = session.getAcceptedVotes();
        holdingStack.release();
        voter.join();

        // Counted before Finished returned, not after.
        QCOMPARE(votes, 1);
        QCOMPARE(history, 1);
        QCOMPARE(counted, 1);
        QCOMPARE(accepted.keys(), QStringList{QStringLiteral("0A0B0C0D")});
        // Read again after the voting thread has ended: had any part of the vote been finished
        // late, the numbers would differ from those taken above.
        QCOMPARE(session.getVotes().size(), votes);
        QCOMPARE(session.getVoteHistory().size(), history);
        QCOMPARE(session.getTotalAnswers()->getTotalVotes(), counted);
        QCOMPARE(session.getTotalAnswers()->getVisualizedDataSource(nullptr).value(QStringLiteral("B")), 1);

        // And a vote arriving after Finished is refused whole.
        session.addVote(makeVote(QStringLiteral("0E0E0E0E"), "C", IVoteConstants::MC));
        // The stack has already held its one vote, so this one is not delayed. The number of kept
        // votes stays at 1 because a finished session does not keep a late vote.
        QCOMPARE(session.getVotes().size(), 1);
        QCOMPARE(session.getTotalAnswers()->getTotalVotes(), 1);
    }
};

// Runs the tests under a QCoreApplication, so the QTRY checks have an event loop but no display is
// needed. The moc file included below belongs here because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestVoteSession)
#include "tst_votesession.moc"
