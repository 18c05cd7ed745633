/*
 * Takes a session stack through the life of a meeting: opening questions, casting votes, folding
 * them into the meeting's totals, and switching, closing and clearing sessions. A newly opened
 * session becomes the current one, its status is set to Running before votes go in, and
 * countSessionAnswers then adds its tally to the totals of the stack. Other tests cover the table
 * of registered remotes, read from a file in the course folder, and the usage counter that a
 * waiting thread watches. Each test builds its own MeetingFixture, so nothing carries over between
 * tests or rows.
 */
#include "engine/vote/totalanswers.h"
#include "sessions/meetingfixture.h"
#include "sessions/remoteidwatcher.h"

#include <QtTest>

#include <algorithm>
#include <thread>

class TestSessionStack : public QObject
{
    Q_OBJECT
private slots:
    // Each row: a run of new sessions, "Q" an ordinary question and "D<n>" a
    // demographic question with index n; then the question number each got.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QList<unsigned>>("numbers");
        QTest::addColumn<QList<unsigned>>("questionIds");
        QTest::newRow("first") << QStringList{"Q"} << QList<unsigned>{1} << QList<unsigned>{1};
        // The demographic question takes number 2 from its index and leaves the counter alone, so
        // the next question is 4. It does use up session ID 4, which is why question 4 belongs to
        // session 5.
        QTest::newRow("demographic keeps its number")
            << QStringList{"Q", "Q", "Q", "D2", "Q"} << QList<unsigned>{1, 2, 3, 2, 4}
            << QList<unsigned>{1, 2, 3, 5};
        // Both sessions have number 1, but looking up question 1 must find session 2, the ordinary
        // one.
        QTest::newRow("demographic first")
            << QStringList{"D1", "Q"} << QList<unsigned>{1, 1} << QList<unsigned>{2};
    }
    void numbering()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QList<unsigned>, numbers);
        QFETCH(QList<unsigned>, questionIds);
        MeetingFixture f;
        for (int i = 0; i < kinds.size(); ++i) {
            const bool demographic = kinds.at(i).startsWith('D');
            // The index after "D" is passed on for demographic questions; ordinary ones pass 0 and
            // are numbered by the stack.
            const unsigned id = f.stack->newVoteSession(IVoteConstants::MC, false, demographic,
                                                        demographic ? kinds.at(i).mid(1).toUInt() : 0);
            // IDs count every session from 1, whatever its kind.
            QCOMPARE(id, unsigned(i + 1));
            QCOMPARE(f.stack->currentSession, f.stack->voteSessions.value(id));
            QCOMPARE(f.stack->currentSession->getQuestionNumber(), numbers.at(i));
        }
        QCOMPARE(f.stack->questionSessionIds.values(), questionIds);
        QCOMPARE(f.stack->getLastVoteSessionID(), unsigned(kinds.size()));
        // Question numbers start at 1 and the list at 0, hence the shift by one.
        for (int q = 1; q <= questionIds.size(); ++q)
            QCOMPARE(f.stack->getVoteSessionByQuestion(q),
                     f.stack->voteSessions.value(questionIds.at(q - 1)));
    }

    void selfPacedSessionNumbersNothing()
    {
        MeetingFixture f;
        f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        // A quiz of 5 questions with quiz ID 7. It takes the next session ID like other sessions
        // but has question number 0 and adds nothing to the question index.
        const unsigned id = f.stack->newSppVoteSession(IVoteConstants::AN_QUIZ, false, 5, 7, nullptr);
        QCOMPARE(id, 2u);
        QVERIFY(f.stack->isSppSession());
        QCOMPARE(f.stack->getNumOfQuestions(), 5u);
        QCOMPARE(f.stack->getQuizId(), 7u);
        QCOMPARE(f.stack->currentSession->getQuestionNumber(), 0u);
        QCOMPARE(f.stack->questionSessionIds.size(), 1);
        // A question right after a quiz is question 1 again.
        f.stack->newVoteSession(IVoteConstants::NU, false, false, 0);
        QVERIFY(!f.stack->isSppSession());
        QCOMPARE(f.stack->currentSession->getQuestionNumber(), 1u);
    }

    void responseTotalsResetByMultipleChoice()
    {
        MeetingFixture f;
        // Seeded by hand, with B, D and E missing and one key that is no choice letter.
        f.stack->responseTotals = {{"A", 4}, {"C", 2}, {"7", 3}};
        f.stack->newVoteSession(IVoteConstants::NU, false, false, 0);
        // A numeric question leaves the totals as they are. A multiple-choice one sets A to E to
        // 0, adding the missing letters, and keeps other keys such as "7".
        QCOMPARE(f.stack->responseTotals, (QMap<QString, unsigned>{{"A", 4}, {"C", 2}, {"7", 3}}));
        f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        QCOMPARE(f.stack->responseTotals,
                 (QMap<QString, unsigned>{{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}, {"7", 3}}));
    }

    void countSessionAnswers_data()
    {
        QTest::addColumn<bool>("anonymous");
        QTest::newRow("named") << false;
        QTest::newRow("anonymous") << true;
    }
    void countSessionAnswers()
    {
        QFETCH(bool, anonymous);
        MeetingFixture f;
        QMap<QString, unsigned> out;
        f.stack->countSessionAnswers(out); // no current session: nothing
        QVERIFY(out.isEmpty());
        f.stack->newVoteSession(IVoteConstants::MC, anonymous, false, 0);
        IVoteSession *session = f.stack->currentSession;
        session->setVoteStatus(IVoteSessionMutators::Running);
        MeetingFixture::vote(session, "11111111", "B");
        // The second vote of the same remote replaces its first, so B does not appear in any
        // count.
        MeetingFixture::vote(session, "11111111", "A");
        MeetingFixture::vote(session, "22222222", "A");
        MeetingFixture::vote(session, "33333333", "c");
        out.insert("A", 10); // not cleared first
        f.stack->countSessionAnswers(out);
        // The caller's 10 plus two votes for A make 12. The lower-case "c" is counted under "C".
        QCOMPARE(out, (QMap<QString, unsigned>{{"A", 12}, {"C", 1}}));
        QCOMPARE(f.stack->answerTotals, (QMap<QString, unsigned>{{"A", 2}, {"C", 1}}));
        // Each remote counts once for the session, also the one that voted twice.
        QCOMPARE(f.stack->remoteAnswerCounts,
                 (QMap<QString, unsigned>{{"11111111", 1}, {"22222222", 1}, {"33333333", 1}}));
        // Anonymous sessions leave responseTotals untouched. Named ones add to it under the text
        // as sent, so "c" gets its own entry beside "C".
        if (anonymous)
            QCOMPARE(f.stack->responseTotals.value("A"), 0u);
        else
            QCOMPARE(f.stack->responseTotals,
                     (QMap<QString, unsigned>{{"A", 2}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}, {"c", 1}}));
    }

    // Voters new to the meeting join its remotes in ID order, whether a few
    // join many known ones or many join a few, in engine form or not.
    void newVotersJoinTheMeeting_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        // Makes eight-digit upper-case hex IDs, "001A0000" for 0 and "001A0001" for 1, so their
        // text order is their number order.
        auto ids = [](int from, int to, int step) {
            QStringList out;
            for (int r = from; r < to; r += step)
                out << QStringLiteral("%1").arg(0x1A0000 + r, 8, 16, QLatin1Char('0')).toUpper();
            return out;
        };
        QTest::newRow("first question") << QStringList() << ids(0, 300, 1);
        // 150 even IDs are known; five odd ones are new and fall between them, and the 50
        // multiples of 6 have voted before.
        QTest::newRow("a few join many") << ids(0, 300, 2) << (ids(1, 10, 2) + ids(0, 300, 6));
        // Only ten are known, and the hundred multiples of 3 fall before, among and after them.
        // 105 occurs twice in the second run.
        QTest::newRow("many join a few") << ids(100, 110, 1) << (ids(0, 300, 3) + ids(105, 107, 1));
        // Lower case, a leading "#" and lengths other than eight are kept as IDs of their own.
        // They must be sorted in among the regular ones and not put at the end.
        QTest::newRow("other forms among them")
            << (ids(0, 40, 4) + QStringList{"#ZED", "1a000005"})
            << (ids(0, 60, 1) + QStringList{"#ZED", "1a000003", "ABC", "001A0002", "1A00002"});
    }
    void newVotersJoinTheMeeting()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        MeetingFixture f;
        QMap<QString, unsigned> expected;
        for (const QStringList &voters : {first, second}) {
            if (voters.isEmpty())
                continue;
            f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
            IVoteSession *session = f.stack->currentSession;
            session->setVoteStatus(IVoteSessionMutators::Running);
            for (const QString &remote : voters) {
                // Asked before the vote is cast, so a remote listed twice in one run is expected
                // to count once for that session.
                if (!session->getVoteHistory().contains(remote))
                    ++expected[remote];
                MeetingFixture::vote(session, remote, "A");
            }
            session->setVoteStatus(IVoteSessionMutators::Finished);
            QMap<QString, unsigned> out;
            f.stack->countSessionAnswers(out);
            // Compared after each run: a remote that voted in both sessions stands at 2 by the
            // end.
            QCOMPARE(f.stack->remoteAnswerCounts, expected);
            const QStringList keys = f.stack->remoteAnswerCounts.keys();
            // Lookups in a QMap rely on its key order, so the order is checked for itself besides
            // the equality of the maps.
            QVERIFY(std::is_sorted(keys.cbegin(), keys.cend()));
        }
    }

    // The planted count is that of the answer's second text. Recounting takes one off it: 3
    // becomes 2, while 1 would become 0 and the entry is removed.
    void recountSessionAnswers_data()
    {
        QTest::addColumn<unsigned>("before");
        QTest::addColumn<bool>("kept");
        QTest::newRow("count 1 goes") << 1u << false;
        QTest::newRow("count 3 drops to 2") << 3u << true;
    }
    void recountSessionAnswers()
    {
        QFETCH(unsigned, before);
        QFETCH(bool, kept);
        MeetingFixture f;
        f.stack->newVoteSession(IVoteConstants::NU, false, false, 0);
        IVoteSession *session = f.stack->currentSession;
        session->setVoteStatus(IVoteSessionMutators::Running);
        MeetingFixture::vote(session, "11111111", "3.14159", IVoteConstants::NU);
        TotalAnswers *tally = session->getTotalAnswers();
        const QString second = tally->getShowableAnswerOfRemote("11111111");
        const QString counted = tally->getAnswerOfRemote("11111111");
        // If both texts are the same there is no separate entry to take one from, so the row is
        // skipped.
        if (second == counted)
            QSKIP("the tally keeps no second text for this answer");
        f.stack->answerTotals.insert(second, before);
        QMap<QString, unsigned> out;
        f.stack->recountSessionAnswers(session, out);
        QCOMPARE(out, (QMap<QString, unsigned>{{counted, 1}}));
        QCOMPARE(f.stack->answerTotals.contains(second), kept);
        if (kept)
            QCOMPARE(f.stack->answerTotals.value(second), before - 1);
        // The vote moves to the counted text: one is taken from the second text and one is added
        // here.
        QCOMPARE(f.stack->answerTotals.value(counted), 1u);
        // Recounting changes answer totals only; a remote's number of answered sessions is raised
        // by countSessionAnswers.
        QVERIFY(f.stack->remoteAnswerCounts.isEmpty());
    }

    // Lines of the course's remote-ID file, and the IDs then found registered
    // or not. Lower-case digits and IDs of 9 to 35 characters are matched
    // whole, whatever form the engine asks with.
    void registeredRemotes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QStringList>("unregistered");
        QTest::addColumn<QString>("name");
        QTest::newRow("eight digits")
            << QStringList{"\"#1A2B3C4D\",\"Ann\""} << QStringList{"1A2B3C4D", "#1A2B3C4D", "1a2b3c4d"}
            << QStringList{"1A2B3C4E", ""} << "Ann";
        // Shorter IDs are filled up with zeros on the left to eight digits, so "A2B3C4" finds
        // "00A2B3C4". "A2B3C400" shows that they are not filled on the right.
        QTest::newRow("lower-case digits")
            << QStringList{"\"#00a2b3c4\",\"Bob\""} << QStringList{"00A2B3C4", "A2B3C4", "a2b3c4"}
            << QStringList{"A2B3C400"} << "Bob";
        // Longer IDs are not cut to their last digits: neither the last eight nor the last ten
        // characters find the remote.
        QTest::newRow("twelve characters")
            << QStringList{"\"#0123456789AB\",\"Cy\""} << QStringList{"0123456789AB", "0123456789ab"}
            << QStringList{"456789AB", "23456789AB"} << "Cy";
        const QString guid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
        QTest::newRow("36 characters")
            << QStringList{QString("\"#%1\",\"Di\",\"x\"").arg(guid)} << QStringList{guid, guid.toLower()}
            << QStringList{guid.right(8)} << "Di";
        // In turn: no "#", six digits only, a letter that is not hexadecimal, no name, and no
        // fields at all. None of them may add an entry, and none may stop the reading.
        QTest::newRow("skipped lines")
            << QStringList{"\"1A2B3C4D\",\"no hash\"", "\"#1A2B3C\",\"short\"", "\"#1A2B3C4G\",\"not hex\"",
                           "\"#1A2B3C4D\",", "garbage"}
            << QStringList{} << QStringList{"1A2B3C4D", "1A2B3C"} << "";
        // Both spellings are the same remote, so there is one entry, with the name from the second
        // line.
        QTest::newRow("later line wins") << QStringList{"\"#1A2B3C4D\",\"Old\"", "\"#1a2b3c4d\",\"New\""}
                                         << QStringList{"1A2B3C4D"} << QStringList{} << "New";
    }
    void registeredRemotes()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, registered);
        QFETCH(QStringList, unregistered);
        QFETCH(QString, name);
        MeetingFixture f;
        f.writeRemoteIdFile(lines);
        // The table is a snapshot: the file has to be written before this call for its lines to be
        // found.
        f.stack->refreshRegisteredRemotes();
        for (const QString &id : registered)
            QVERIFY2(f.stack->isRegistered(id), qPrintable(id));
        for (const QString &id : unregistered)
            QVERIFY2(!f.stack->isRegistered(id), qPrintable(id));
        // An empty name in the row means that no line is accepted, so the table must be empty;
        // otherwise it holds exactly one remote.
        QCOMPARE(f.stack->registeredRemotes.size(), name.isEmpty() ? 0 : 1);
        if (!name.isEmpty())
            QCOMPARE(f.stack->registeredRemotes.first(), name);
        // The tally's test goes through the session to the same snapshot.
        f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        for (const QString &id : registered)
            QVERIFY(f.stack->currentSession->isRegisteredRemote(id));
    }

    void missingRemoteIdFileEmptiesTheTable()
    {
        MeetingFixture f;
        f.writeRemoteIdFile({"\"#1A2B3C4D\",\"Ann\""});
        f.stack->loadRegisteredRemotes();
        QVERIFY(f.stack->isRegistered("1A2B3C4D"));
        QVERIFY(QFile::remove(f.coursePath + "/SessionData/RemoteID.csv"));
        // A missing file counts as an empty one; keeping the earlier names would leave removed
        // remotes registered.
        f.stack->loadRegisteredRemotes();
        QVERIFY(f.stack->registeredRemotes.isEmpty());
        QVERIFY(!f.stack->isRegistered("1A2B3C4D"));
    }

    void watcherReloadsRegisteredRemotes()
    {
        MeetingFixture f;
        RemoteIDWatcher watcher(f.stack.get());
        f.writeRemoteIdFile({"\"#1A2B3C4D\",\"Ann\""});
        // Writing the file does not change the table by itself; a reload has to follow.
        QVERIFY(!f.stack->isRegistered("1A2B3C4D"));
        // Called as the watcher's signal calls it; the path does not matter.
        QVERIFY(
            QMetaObject::invokeMethod(&watcher, "notifyFileChanged", Q_ARG(QString, QStringLiteral("x"))));
        // The slot runs in this thread, so the reload is complete when the call returns and no
        // event loop is needed.
        QVERIFY(f.stack->isRegistered("1A2B3C4D"));
        QCOMPARE(f.stack->registeredRemotes.size(), 1);
    }

    // Only a JSON object with a text under "id" hands its ID to the stack. The other replies are
    // stored as they are and leave the stack's ID alone.
    void sourceSessions_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("id") << "{\"id\":\"{0f8fad5b-d9cb-469f-a165-70867728950e}\",\"x\":1}" << true;
        QTest::newRow("no id") << "{\"name\":\"s\"}" << false;
        QTest::newRow("null id") << "{\"id\":null}" << false;
        QTest::newRow("counter") << "3" << false;
        QTest::newRow("not json") << "hello" << false;
    }
    void sourceSessions()
    {
        QFETCH(QString, reply);
        QFETCH(bool, adopted);
        MeetingFixture f;
        VoteSessionStackProcess process(f.stack.get());
        // A random ID set beforehand makes a kept ID different from both a null one and the
        // adopted one.
        const QUuid before = QUuid::createUuid();
        f.stack->stackUuid = before;
        f.stack->setSourceSession(reply, 2);
        QCOMPARE(f.stack->getSourceSession(2), reply);
        // Replies are kept by position: storing one at 2 leaves position 0 empty.
        QCOMPARE(f.stack->getSourceSession(0), QString());
        const QUuid expected = adopted ? QUuid("{0f8fad5b-d9cb-469f-a165-70867728950e}") : before;
        QCOMPARE(f.stack->getStackUuid(), expected);
        // The process object was created before the ID changed, so it has to follow later changes,
        // the reset to null included.
        QCOMPARE(process.stackUuid, expected);
        f.stack->resetStackUuid();
        QVERIFY(f.stack->getStackUuid().isNull());
        QVERIFY(process.stackUuid.isNull());
    }

    void usageCounterNeverBelowZero()
    {
        MeetingFixture f;
        f.stack->unregisterUsage(); // a release nobody took
        QCOMPARE(f.stack->getUsageCount(), 0);
        f.stack->registerUsage();
        QCOMPARE(f.stack->getUsageCount(), 1);
        // The holder is still counted after the extra release above.
        f.stack->usageWaitLimit = std::chrono::milliseconds(20);
        // The holder never releases, so the wait must end at the 20 ms limit with false. Giving up
        // does not take the holder off the count.
        QVERIFY(!f.stack->waitUnusage());
        QCOMPARE(f.stack->getUsageCount(), 1);
        f.stack->unregisterUsage();
        QVERIFY(f.stack->waitUnusage());
    }

    void waitUnusageWakesOnRelease()
    {
        MeetingFixture f;
        QVERIFY(f.stack->waitUnusage()); // nobody: six quick passes
        f.stack->registerUsage();
        f.stack->registerUsage();
        // The releases may come before or during the wait; the result must be true either way.
        std::thread holder([&f] {
            f.stack->unregisterUsage();
            f.stack->unregisterUsage();
        });
        f.stack->usageWaitLimit = std::chrono::minutes(2);
        // Running into the limit would return false, so true within two minutes means that both
        // releases were noticed.
        QVERIFY(f.stack->waitUnusage());
        holder.join();
        QCOMPARE(f.stack->getUsageCount(), 0);
    }

    void specialSessions()
    {
        MeetingFixture f;
        f.writeRemoteIdFile({"\"#1A2B3C4D\",\"Ann\""});
        IVoteSession *capture = f.stack->newCaptureBaseCodeSession();
        QCOMPARE(f.stack->currentSession, capture);
        // The capture session is current without being in the table of sessions, so it takes no
        // session ID.
        QVERIFY(f.stack->voteSessions.isEmpty());
        f.stack->closeCaptureBaseCodeSession(); // empty stack: no current session
        QVERIFY(!f.stack->hasCurrentSession());
        QVERIFY(f.stack->isRegistered("1A2B3C4D")); // reloaded on close

        f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        f.stack->newVoteSession(IVoteConstants::NU, false, false, 0);
        IVoteSession *rollCall = f.stack->newRollCallSession();
        QCOMPARE(f.stack->currentSession, rollCall);
        // A roll call is not found under ID 0 either; it can be reached only as the current
        // session.
        QCOMPARE(f.stack->getVoteSessionById(0), nullptr);
        f.stack->closeRollCallSession();
        // Closing goes back to the newest ordinary session, which is 2.
        QCOMPARE(f.stack->currentSession, f.stack->voteSessions.value(2));
        // Closing with an ordinary session current leaves it in the table.
        f.stack->closeRollCallSession();
        QCOMPARE(f.stack->voteSessions.size(), 2);
        QCOMPARE(f.stack->currentSession, f.stack->voteSessions.value(2));
        QCOMPARE(f.stack->currentSession->getVoteMode(), IVoteConstants::NU);
    }

    void neighbours()
    {
        MeetingFixture f;
        // Session IDs start at 1, so 0 can stand for no session.
        QCOMPARE(f.stack->previousVoteSession(), 0u);
        QCOMPARE(f.stack->nextVoteSession(), 0u);
        for (int i = 0; i < 3; ++i)
            f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        // The third session is current after the loop, so the steps back go to 2 and then 1. Each
        // step also changes the current session.
        QCOMPARE(f.stack->previousVoteSession(), 2u);
        QCOMPARE(f.stack->previousVoteSession(), 1u);
        QCOMPARE(f.stack->previousVoteSession(), 1u); // the first stays
        QCOMPARE(f.stack->nextVoteSession(), 2u);
        QCOMPARE(f.stack->currentSession, f.stack->voteSessions.value(2));
        f.stack->newRollCallSession();
        // A special session has no place in the order and so no next one. Stepping back leads to
        // 3, not to a neighbour of session 2, which was current before.
        QCOMPARE(f.stack->nextVoteSession(), 0u);
        QCOMPARE(f.stack->previousVoteSession(), 3u); // from a special session: the newest
    }

    void reInitKeepsQuestionIndex()
    {
        MeetingFixture f;
        f.writeRemoteIdFile({"\"#1A2B3C4D\",\"Ann\""});
        f.stack->loadRegisteredRemotes();
        f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        f.stack->answerTotals.insert("A", 1);
        f.stack->setSourceSession("1", 0);
        f.stack->reInit();
        QVERIFY(!f.stack->hasCurrentSession());
        QVERIFY(f.stack->voteSessions.isEmpty());
        QVERIFY(f.stack->answerTotals.isEmpty());
        QVERIFY(!f.stack->isRegistered("1A2B3C4D"));
        // Question numbers and source replies outlive the clearing, while sessions, answer totals
        // and registered remotes do not.
        QCOMPARE(f.stack->questionSessionIds.value(2), 2u);
        QCOMPARE(f.stack->getSourceSession(0), QString("1"));
        // The index still leads question 2 to session 2, but that session is gone, so the lookup
        // has to return null. One new session does not change this; the second one fills the place
        // again.
        QCOMPARE(f.stack->getVoteSessionByQuestion(2), nullptr);
        f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        QCOMPARE(f.stack->getVoteSessionByQuestion(2), nullptr);
        f.stack->newVoteSession(IVoteConstants::MC, false, false, 0);
        QCOMPARE(f.stack->getVoteSessionByQuestion(2), f.stack->voteSessions.value(2));
    }

    void precisionOfNewSession()
    {
        MeetingFixture f;
        f.stack->newVoteSessionWithPrecision(IVoteConstants::AN, false, 5, false, 0);
        QCOMPARE(f.stack->currentSession->getPrecision(), 5);
        // The precision comes first and the session ID second: 42 is the ID here.
        f.stack->changePrecision(3, 42); // no such session: only logged
        QCOMPARE(f.stack->currentSession->getPrecision(), 5);
        f.stack->changePrecision(3, 1);
        QCOMPARE(f.stack->currentSession->getPrecision(), 3);
    }

    // A resumed file's `sig` reaches the tally unchecked; past int's range
    // it once turned negative and past 16 it overflowed the digit count.
    void hugePrecisionOfNewSession_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<uint>("precision");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("counted");
        // The table carries the modes as int, and the test turns them back into VoteMode.
        const int nu = IVoteConstants::NU;
        const int an = IVoteConstants::AN;
        // The first two values lie on either side of the int limit: 2147483647 still fits and
        // 2147483648 does not.
        QTest::newRow("numeric int max") << nu << 2147483647u << "1^2"
                                         << "1";
        QTest::newRow("numeric past int") << nu << 2147483648u << "1^2"
                                          << "1";
        QTest::newRow("numeric uint max, small value") << nu << 4294967295u << "0.5"
                                                       << "0.5";
        // One more than the limit of 16: the answer is cut to 3 and 15 decimals, which are 16
        // figures.
        QTest::newRow("numeric 17 figures") << nu << 17u << "3.14159265358979323846"
                                            << "3.141592653589793";
        // For typed answers the limit counts characters: 16 of the 20 letters are kept.
        QTest::newRow("typed past int") << an << 2147483648u << "abcdefghijklmnopqrst"
                                        << "abcdefghijklmnop";
    }

    void hugePrecisionOfNewSession()
    {
        QFETCH(int, mode);
        QFETCH(uint, precision);
        QFETCH(QString, answer);
        QFETCH(QString, counted);
        MeetingFixture f;
        f.stack->newVoteSessionWithPrecision(IVoteConstants::VoteMode(mode), false, precision, false, 0);
        IVoteSession *session = f.stack->currentSession;
        // The limit is applied when the session is created, so the session reports the capped
        // value and not the one asked for.
        QCOMPARE(session->getPrecision(), TotalAnswers::maxPrecision);
        session->setVoteStatus(IVoteSessionMutators::Running);
        MeetingFixture::vote(session, QStringLiteral("11111111"), answer, IVoteConstants::VoteMode(mode));
        QCOMPARE(session->getTotalAnswers()->getAnswerOfRemote(QStringLiteral("11111111")), counted);
    }
};

QTEST_MAIN(TestSessionStack)
#include "tst_votesessionstack.moc"
