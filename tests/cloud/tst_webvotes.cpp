// The intake of an online service's answers: which fetched answers become
// vote elements of the question's session, and their numbers.
#include "cloud/webvotes.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivotesessionmutators.h"
#include "support/logcapture.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A vote session that keeps what it is handed.
class RecordingSession : public IVoteSessionMutators
{
public:
    ~RecordingSession() override
    {
        for (IVoteElement *vote : votes)
            delete vote;
    }
    void addVote(IVoteElement *vote) override { votes.push_back(vote); }
    IVoteConstants::VoteMode getVoteMode() const override { return IVoteConstants::NU; }

    std::vector<IVoteElement *> votes;
};

} // namespace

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
        QTest::newRow("a changed answer") << QStringList{"s1=A", "s1=A", "s1=B", "s1=B"}
                                          << QStringList{"s1=A#0", "s1=B#1"};
        QTest::newRow("back to an earlier answer") << QStringList{"s1=A", "s1=B", "s1=A"}
                                                   << QStringList{"s1=A#0", "s1=B#1", "s1=A#2"};
        QTest::newRow("case is a change") << QStringList{"s1=ab", "s1=AB"} << QStringList{"s1=ab#0", "s1=AB#1"};
        QTest::newRow("two students, one answer") << QStringList{"s1=C", "s2=C", "s1=C"}
                                                  << QStringList{"s1=C#0", "s2=C#1"};
        QTest::newRow("ids differing in case") << QStringList{"ab12=D", "AB12=D"}
                                               << QStringList{"ab12=D#0", "AB12=D#1"};
        QTest::newRow("an empty answer") << QStringList{"s1=", "s1=", "s1=E"} << QStringList{"s1=#0", "s1=E#1"};
    }
    void intake()
    {
        QFETCH(QStringList, answers);
        RecordingSession session;
        WebVotes intake(&session);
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
    }

    void sequenceWraps()
    {
        RecordingSession session;
        WebVotes intake(&session);
        for (int i = 0; i < 257; ++i)
            intake.insertVote(QStringLiteral("A"), QStringLiteral("s%1").arg(i));
        QCOMPARE(session.votes.size(), size_t(257));
        QCOMPARE(int(session.votes.at(255)->getSequenceNumber()), 255);
        QCOMPARE(int(session.votes.at(256)->getSequenceNumber()), 0);
    }

    void logHoldsNoAnswerOrStudent()
    {
        RecordingSession session;
        WebVotes intake(&session);
        LogCapture log;
        intake.insertVote(QStringLiteral("Secret answer"), QStringLiteral("STUDENT-77"));
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines()) {
            QVERIFY(!line.contains(QStringLiteral("Secret answer")));
            QVERIFY(!line.contains(QStringLiteral("STUDENT-77")));
        }
    }
};

QTEST_GUILESS_MAIN(TestWebVotes)
#include "tst_webvotes.moc"
