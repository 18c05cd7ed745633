// The meeting's loans and demographic run, which the session file is
// written from: which loan wins, what a new meeting forgets and what a
// resume keeps.

#include "sessions/demographicsrun.h"
#include "sessions/sessionloans.h"

#include <QtTest>

class TestMeetingRecords : public QObject
{
    Q_OBJECT

private slots:
    void aLoanMadeHereWinsOverARestoredOne()
    {
        SessionLoans loans;
        loans.restore(false, {{QStringLiteral("AAAAAAAA"), QStringLiteral("resumed-a")},
                              {QStringLiteral("BBBBBBBB"), QStringLiteral("resumed-b")}});
        loans.lend(QStringLiteral("AAAAAAAA"), {QStringLiteral("Lee, Ann"), QStringLiteral("Ann"),
                                                QStringLiteral("Lee"), QStringLiteral("alee")});
        QString student = QStringLiteral("stale");
        QVERIFY(loans.loanedStudent(QStringLiteral("AAAAAAAA"), &student));
        QCOMPARE(student, QStringLiteral("alee"));
        QCOMPARE(loans.loanedTo(QStringLiteral("BBBBBBBB")), QStringLiteral("resumed-b"));
        // Not lent: false, and the answer is emptied.
        QVERIFY(!loans.loanedStudent(QStringLiteral("CCCCCCCC"), &student));
        QVERIFY(student.isEmpty());
        // A second loan of a remote replaces the first.
        loans.lend(QStringLiteral("AAAAAAAA"), {QString(), QString(), QString(), QStringLiteral("bbrown")});
        QCOMPARE(loans.loans().size(), 1);
        QCOMPARE(loans.loanedTo(QStringLiteral("AAAAAAAA")), QStringLiteral("bbrown"));
    }

    void aNewMeetingForgetsUnlessAResumeKeeps_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("afterFirstReset");
        QTest::newRow("plain start") << false << QString();
        QTest::newRow("resumed") << true << QStringLiteral("alee");
    }

    void aNewMeetingForgetsUnlessAResumeKeeps()
    {
        QFETCH(bool, keep);
        QFETCH(QString, afterFirstReset);
        SessionLoans loans;
        loans.lend(QStringLiteral("AAAAAAAA"), {QString(), QString(), QString(), QStringLiteral("alee")});
        loans.restore(keep, {{QStringLiteral("BBBBBBBB"), QStringLiteral("bbrown")}});
        loans.reset();
        QCOMPARE(loans.loanedTo(QStringLiteral("AAAAAAAA")), afterFirstReset);
        QCOMPARE(loans.loanedTo(QStringLiteral("BBBBBBBB")).isEmpty(), !keep);
        // Kept once only: the meeting after forgets them.
        loans.reset();
        QVERIFY(loans.loans().isEmpty());
        QVERIFY(loans.loanedTo(QStringLiteral("BBBBBBBB")).isEmpty());
    }

    void theRunNamesTheQuestionPolled_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("seed");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("first") << 1 << QStringLiteral("seed-age");
        QTest::newRow("last") << 2 << QStringLiteral("seed-year");
        QTest::newRow("past the list") << 3 << QString();
    }

    void theRunNamesTheQuestionPolled()
    {
        QFETCH(int, index);
        QFETCH(QString, seed);
        DemographicsRun run;
        run.setQuestions({QStringLiteral("seed-age"), QStringLiteral("seed-year")});
        run.setIndex(index);
        QCOMPARE(run.currentSeedId(), seed);
        QCOMPARE(run.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMeetingRecords)
#include "tst_meetingrecords.moc"
