// The intake of an online service's answers: which fetched answers become
// vote elements of the question's session, and their numbers.
#include "cloud/webvotes.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivotesessionmutators.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/votesession.h"
#include "engine/votetestsupport.h"
#include "support/logcapture.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A vote session that keeps what it is handed.
class RecordingSession : public IVoteSessionMutators
{
public:
    // The session owns the elements passed to addVote(), so pointers taken from votes are valid
    // for as long as it lives.
    ~RecordingSession() override
    {
        for (IVoteElement *vote : votes)
            delete vote;
    }
    void addVote(IVoteElement *vote) override { votes.push_back(vote); }
    // The intake gives its elements the mode of the session: NU here, MC in the tests with a real
    // VoteSession.
    IVoteConstants::VoteMode getVoteMode() const override { return IVoteConstants::NU; }

    std::vector<IVoteElement *> votes;
};

} // namespace

// Feeds WebVotes the answers that repeated fetches would bring and checks which of them become
// vote elements and with what numbers. intake() uses a session that merely records, so it shows
// the decisions of WebVotes alone; intoAVoteSession() sends similar input into a real running
// VoteSession and also reads its tally. An answer becomes a vote when it differs from the last one
// of the same student, and the numbers run on across students.
class TestWebVotes : public QObject
{
    Q_OBJECT

private slots:
    // Each answer as "student=answer"; each expected element as
    // "student=answer#sequence".
    void intake_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("elements");
        QTest::newRow("first answer") << QStringList{"s1=A"} << QStringList{"s1=A#0"};
        QTest::newRow("ten fetches of one answer")
            << QStringList(QVector<QString>(10, QStringLiteral("s1=A")).toList()) << QStringList{"s1=A#0"};
        QTest::newRow("a changed answer")
            << QStringList{"s1=A", "s1=A", "s1=B", "s1=B"} << QStringList{"s1=A#0", "s1=B#1"};
        // Compared with the student's last answer, not with all earlier ones, so the return to A
        // is a third vote.
        QTest::newRow("back to an earlier answer")
            << QStringList{"s1=A", "s1=B", "s1=A"} << QStringList{"s1=A#0", "s1=B#1", "s1=A#2"};
        QTest::newRow("case is a change")
            << QStringList{"s1=ab", "s1=AB"} << QStringList{"s1=ab#0", "s1=AB#1"};
        // The last answer is kept per student: the C of s2 is new although s1 gave the same, and
        // the second C of s1 is not.
        QTest::newRow("two students, one answer")
            << QStringList{"s1=C", "s2=C", "s1=C"} << QStringList{"s1=C#0", "s2=C#1"};
        QTest::newRow("ids differing in case")
            << QStringList{"ab12=D", "AB12=D"} << QStringList{"ab12=D#0", "AB12=D#1"};
        // An empty answer counts as an answer: the first makes a vote, the repeat does not.
        QTest::newRow("an empty answer")
            << QStringList{"s1=", "s1=", "s1=E"} << QStringList{"s1=#0", "s1=E#1"};
        // No student, no vote; the numbers go on from the last vote.
        QTest::newRow("answers without a student")
            << QStringList{"=A", "s1=B", " =C", "=D"} << QStringList{"s1=B#0"};
    }
    void intake()
    {
        QFETCH(QStringList, answers);
        RecordingSession session;
        WebVotes intake(&session);
        // insertVote() takes the answer first, then the student: "s1=A" is passed as "A" and "s1".
        // The split is at the first equals sign, and "=A" gives an empty student.
        for (const QString &a : answers)
            intake.insertVote(a.section('=', 1), a.section('=', 0, 0));
        QStringList got;
        for (IVoteElement *vote : session.votes) {
            got << QString::fromStdString(vote->getClickerID() + "=" + vote->getAnswer()) + "#" +
                       QString::number(vote->getSequenceNumber());
            QCOMPARE(vote->getVoteMode(), IVoteConstants::NU);
            QVERIFY(!vote->isVirtualKey());
            QVERIFY(!vote->isSpecialKey());
            QCOMPARE(vote->getQuizId(), -1);
            QCOMPARE(vote->getQuizQuestionNum(), 0);
        }
        QTEST(got, "elements");
        // Counted anew from the input, with blank ids treated like empty ones: "=A", " =C" and
        // "=D" make 3 in the last row.
        int withoutStudent = 0;
        for (const QString &a : answers)
            withoutStudent += a.section('=', 0, 0).trimmed().isEmpty() ? 1 : 0;
        QCOMPARE(intake.droppedWithoutStudent(), withoutStudent);
    }

    // The same intake into a running multiple-choice session: the elements
    // the session kept and the answer its tally shows per student.
    void intoAVoteSession_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("elements");
        QTest::addColumn<QString>("tally");
        QTest::newRow("first answer") << QStringList{"s1=A"} << QStringList{"s1=A#0"} << "s1=A";
        QTest::newRow("ten fetches of one answer")
            << QStringList(QVector<QString>(10, QStringLiteral("s1=A")).toList()) << QStringList{"s1=A#0"}
            << "s1=A";
        QTest::newRow("A, B, A") << QStringList{"s1=A", "s1=B", "s1=A"}
                                 << QStringList{"s1=A#0", "s1=B#1", "s1=A#2"} << "s1=A";
        // The two letters are different answers to the intake, so a second vote is made, while the
        // tally shows both as "A".
        QTest::newRow("a after A") << QStringList{"s1=A", "s1=a", "s1=a"} << QStringList{"s1=A#0", "s1=a#1"}
                                   << "s1=A";
        // The students are tallied apart. "S1" stands first because the sort puts capitals before
        // small letters.
        QTest::newRow("s1 and S1") << QStringList{"s1=B", "S1=B", "s1=B"} << QStringList{"s1=B#0", "S1=B#1"}
                                   << "S1=B;s1=B";
        // Kept by the session, refused by the tally of a lettered question.
        QTest::newRow("an empty answer") << QStringList{"s1=", "s1="} << QStringList{"s1=#0"} << "s1=";
    }
    void intoAVoteSession()
    {
        QFETCH(QStringList, answers);
        // Folder, stack and events are declared before the session that is given pointers into
        // them, so they are destroyed after it.
        EngineTestFolder folder;
        TestVoteSessionStack stack;
        CountingVoteEvents events;
        VoteSession session(1, IVoteConstants::MC, false, false, 1, &events, folder.settings.get(), &stack);
        session.setVoteStatus(IVoteSessionMutators::Running);
        WebVotes intake(&session);
        // Together with the reading after the loop this brackets the votes' times. Both use local
        // time, like the times they are compared with.
        const auto before = boost::posix_time::microsec_clock::local_time();
        // A set, so each student appears once in the tally however many answers came in. Its order
        // is not defined, hence the sort before the comparison.
        QSet<QString> students;
        for (const QString &a : answers) {
            intake.insertVote(a.section('=', 1), a.section('=', 0, 0));
            students.insert(a.section('=', 0, 0));
        }
        const auto after = boost::posix_time::microsec_clock::local_time();
        QStringList got;
        for (IVoteElement *vote : session.getVotes()) {
            got << QString::fromStdString(vote->getClickerID() + "=" + vote->getAnswer()) + "#" +
                       QString::number(vote->getSequenceNumber());
            QCOMPARE(vote->getVoteMode(), IVoteConstants::MC);
            QVERIFY(!vote->isVirtualKey() && !vote->isSpecialKey());
            QCOMPARE(vote->getQuizId(), -1);
            QCOMPARE(vote->getQuizQuestionNum(), 0);
            QVERIFY(vote->getTime() >= before && vote->getTime() <= after);
        }
        QTEST(got, "elements");
        QStringList tally;
        for (const QString &student : students)
            tally << student + "=" + session.getTotalAnswers()->getAnswerOfRemote(student);
        tally.sort();
        QTEST(tally.join(';'), "tally");
    }

    // Sequence numbers go from 0 to 255 and start again: the vote at index 255 has number 255, the
    // one at index 256 has 0. Each vote comes from a different student, so none is dropped as a
    // repeat.
    void sequenceWraps()
    {
        RecordingSession session;
        WebVotes intake(&session);
        for (int i = 0; i < 257; ++i)
            intake.insertVote(QStringLiteral("A"), QStringLiteral("s%1").arg(i));
        QCOMPARE(session.votes.size(), size_t(257));
        QCOMPARE(int(session.votes.at(255)->getSequenceNumber()), 255);
        QCOMPARE(int(session.votes.at(256)->getSequenceNumber()), 0);

        // A running session counts every one of them.
        EngineTestFolder folder;
        TestVoteSessionStack stack;
        CountingVoteEvents events;
        VoteSession real(1, IVoteConstants::MC, false, false, 1, &events, folder.settings.get(), &stack);
        real.setVoteStatus(IVoteSessionMutators::Running);
        WebVotes realIntake(&real);
        for (int i = 0; i < 257; ++i)
            realIntake.insertVote(QStringLiteral("B"), QStringLiteral("s%1").arg(i));
        const QList<IVoteElement *> kept = real.getVotes();
        QCOMPARE(kept.size(), 257);
        // The last vote has the same number as the first. The session must still keep it and count
        // it, since it comes from another student.
        QCOMPARE(int(kept.at(256)->getSequenceNumber()), 0);
        QCOMPARE(real.getTotalAnswers()->getTotalVotes(), 257);
    }

    void logHoldsNoAnswerOrStudent()
    {
        RecordingSession session;
        WebVotes intake(&session);
        LogCapture log;
        intake.insertVote(QStringLiteral("Secret answer"), QStringLiteral("STUDENT-77"));
        // The intake has to log something for this vote, otherwise the search below would pass
        // without having looked at a line.
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines()) {
            QVERIFY(!line.contains(QStringLiteral("Secret answer")));
            QVERIFY(!line.contains(QStringLiteral("STUDENT-77")));
        }
    }
};

QTEST_GUILESS_MAIN(TestWebVotes)
#include "tst_webvotes.moc"
