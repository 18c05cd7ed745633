/*
 * Feeds votes to a VoteSession and compares what its TotalAnswers then reports: counts per answer,
 * totals, the records of the remotes, histogram figures and self-paced scores. Before each test
 * init() puts the shared settings and registrations back; runningSession() then builds a session
 * on them, votes go in through addVote(), and the tally is read back. Settings are changed before
 * the session is built or after votes were counted, and that order is part of what is tested.
 * Expected counts are written as short texts that countsOf() turns into maps. The number reader
 * and the special answer codes are also tested directly.
 */
#include "demographics/spp/sppprogress.h"
#include "engine/qt/voteeventsqt.h"
#include "engine/vote/fromstring.h"
#include "engine/vote/histogramdata.h"
#include "engine/vote/stringtodouble.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/votesession.h"
#include "votetestsupport.h"

#include <QtTest>

#include <cmath>

using Mode = IVoteConstants::VoteMode;

namespace {

// "A=1,B=0" to a map.
QMap<QString, int> countsOf(const QString &text)
{
    QMap<QString, int> counts;
    // Skipping empty parts makes "" an empty map, which is how the tables say that nothing is
    // counted.
    for (const QString &entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The last '=' separates the count, and the key is not trimmed: " long text =1" gives the
        // key " long text " with the count 1. A comma cannot be part of a key.
        const int eq = entry.lastIndexOf(QLatin1Char('='));
        counts.insert(entry.left(eq), entry.mid(eq + 1).toInt());
    }
    return counts;
}

} // namespace

// The sessions get plain pointers to the settings, the stack and the event sink. They are locals
// of the test functions, so these members outlive them.
class TestTotalAnswers : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<EngineTestFolder> folder;
    TestVoteSessionStack stack;
    VoteEventsQt events;

    // The mode is fixed for the life of the session, and the precision settings should be in place
    // before the call. Self-paced tests pass a number of questions and a quiz ID; spp may be null,
    // as in registeredViews(), and must otherwise outlive the session.
    std::unique_ptr<VoteSession> runningSession(Mode mode, int numOfQuestions = 0, int quizID = 0,
                                                SppProgress *spp = nullptr)
    {
        auto session = std::make_unique<VoteSession>(
            1, mode, false, false, 1, &events, folder->settings.get(), &stack, numOfQuestions, quizID, spp);
        session->setVoteStatus(IVoteSessionMutators::Running);
        return session;
    }

    // "remote:answer" votes, remote IDs given as short names.
    static void vote(VoteSession &session, Mode mode, const QString &spec, int quiz = -1, int question = 0)
    {
        // Only the first colon separates, and blanks are kept: "r1: 555.3 " is remote r1 with the
        // answer " 555.3 ". Trimming is thus left to the code under test.
        const int colon = spec.indexOf(QLatin1Char(':'));
        session.addVote(makeVote(spec.left(colon), spec.mid(colon + 1), mode, false, false, quiz, question));
    }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<EngineTestFolder>();
        // A failure here makes QtTest skip the test functions, which would otherwise work on a
        // folder that does not exist.
        QVERIFY(folder->folder.isValid());
    }

    // QtTest calls this before each row of a data table too, so a row cannot inherit settings or
    // registrations from the one before it. Tests rely on these values without naming them: 3
    // figures, 4 bins, 16 characters and the listed view.
    void init()
    {
        BallotixSettings *s = folder->settings.get();
        s->setNumSig(3);
        s->setNumBins(4);
        s->setAlphaSig(16);
        s->setResultsNum(true);
        s->setOnlyRegistered(false);
        s->setShowRegisteredRemoteOnly(false);
        // The set of registered remotes is guarded by the stack's own mutex, so it is cleared
        // under that lock.
        std::lock_guard<std::mutex> guard(stack.mutex);
        stack.registered.clear();
    }

    void counting_data()
    {
        // The mode is a plain int, cast to Mode in counting(). The row names begin with the mode:
        // 102 is mc, 103 nu, 104 an and 107 la.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("numSig");
        QTest::addColumn<int>("alphaSig");
        QTest::addColumn<QStringList>("votes");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<int>("total");
        QTest::newRow("mc empty shows A to E")
            << 102 << 3 << 16 << QStringList() << "A=0,B=0,C=0,D=0,E=0" << 0;
        // The second vote of a remote replaces its first: A goes back to 0, B rises to 1 and the
        // total stays 1. In this mode the choices A to E stay listed at zero.
        QTest::newRow("mc A then B") << 102 << 3 << 16 << QStringList{"r1:A", "r1:B"} << "A=0,B=1,C=0,D=0,E=0"
                                     << 1;
        QTest::newRow("mc b and B are one")
            << 102 << 3 << 16 << QStringList{"r1:b", "r2:B"} << "A=0,B=2,C=0,D=0,E=0" << 2;
        QTest::newRow("mc same answer twice")
            << 102 << 3 << 16 << QStringList{"r1:C", "r1:C"} << "A=0,B=0,C=1,D=0,E=0" << 1;
        QTest::newRow("nu rounded to 3 figures")
            << 103 << 3 << 16 << QStringList{"r1:3.14159", "r2:3.141"} << "3.14=2" << 2;
        // An unreadable answer withdraws the earlier one as well, so neither a count nor a record
        // of r1 is left.
        QTest::newRow("nu then unreadable")
            << 103 << 3 << 16 << QStringList{"r1:3.14159", "r1:abc"} << "" << 0;
        QTest::newRow("nu change of mind")
            << 103 << 3 << 16 << QStringList{"r1:1", "r1:2", "r2:2"} << "2=2" << 2;
        // 2^10 is 1024, which 3 figures show as 1020.
        QTest::newRow("nu power") << 103 << 3 << 16 << QStringList{"r1:2^10"} << "1020=1" << 1;
        QTest::newRow("nu zero") << 103 << 3 << 16 << QStringList{"r1:0", "r2:0.0"} << "0=2" << 2;
        // The power overflows a double to infinity. Infinite values are not counted, whether
        // computed as here or typed as in the next row.
        QTest::newRow("nu overflowing power") << 103 << 3 << 16 << QStringList{"r1:9^999"} << "" << 0;
        QTest::newRow("nu infinity") << 103 << 3 << 16 << QStringList{"r1:inf", "r2:1e999"} << "" << 0;
        QTest::newRow("nu special code, 4 figures")
            << 103 << 4 << 16 << QStringList{"r1: 555.3 "} << "555.3=1" << 1;
        // With fewer than 4 figures a special code is treated as an ordinary number, so 555.3
        // becomes 555.
        QTest::newRow("nu special code, 3 figures")
            << 103 << 3 << 16 << QStringList{"r1: 555.3 "} << "555=1" << 1;
        // Trimming comes before cutting: " hello world " gives "hello" at 5 characters, where
        // cutting first would leave " hell".
        QTest::newRow("an trimmed and cut")
            << 104 << 3 << 5 << QStringList{"r1: hello world "} << "hello=1" << 1;
        QTest::newRow("an change of mind") << 104 << 3 << 16 << QStringList{"r1:x", "r1:y"} << "y=1" << 1;
        // Remote IDs in the engine's own form are filed by their value, any
        // other text as it is: a change of mind is found either way, and IDs
        // differing in case or length stay two remotes.
        QTest::newRow("mc engine IDs change their minds")
            << 102 << 3 << 16 << QStringList{"4000A1B2:A", "4000A1B3:B", "4000A1B2:C", "4000A1B3:C"}
            << "A=0,B=0,C=2,D=0,E=0" << 2;
        QTest::newRow("mc ID in lower case is another remote")
            << 102 << 3 << 16 << QStringList{"4000A1B2:A", "4000a1b2:B", "4000a1b2:C"}
            << "A=1,B=0,C=1,D=0,E=0" << 2;
        // 04000A1B2 has the same hexadecimal value as 4000A1B2, so filing by value alone would
        // merge them. Only 4000A1B2 votes twice and moves from A to D, which leaves three remotes.
        QTest::newRow("mc longer and shorter forms are other remotes")
            << 102 << 3 << 16 << QStringList{"4000A1B2:A", "04000A1B2:B", "000A1B2:C", "4000A1B2:D"}
            << "A=0,B=1,C=1,D=1,E=0" << 3;
        QTest::newRow("nu engine ID then unreadable")
            << 103 << 3 << 16 << QStringList{"4000A1B2:1", "4000A1B2:abc", "4000A1B3:2"} << "2=1" << 1;
        // The unreadable vote removes the 1, and the 5 is then counted afresh. A second withdrawal
        // of the 1 would spoil the total.
        QTest::newRow("nu engine ID unreadable then readable again")
            << 103 << 3 << 16 << QStringList{"4000A1B2:1", "4000A1B2:abc", "4000A1B2:5"} << "5=1" << 1;
        // Neither trimmed nor cut, although the limit in this row is 5 characters.
        QTest::newRow("la kept as typed")
            << 107 << 3 << 5 << QStringList{"r1: long text "} << " long text =1" << 1;
    }

    void counting()
    {
        QFETCH(int, mode);
        QFETCH(int, numSig);
        QFETCH(int, alphaSig);
        QFETCH(QStringList, votes);
        QFETCH(QString, counts);
        QFETCH(int, total);
        // Set before the session is built, so that it starts out with the precision of the row.
        folder->settings->setNumSig(unsigned(numSig));
        folder->settings->setAlphaSig(unsigned(alphaSig));
        auto session = runningSession(Mode(mode));
        for (const QString &v : votes)
            vote(*session, Mode(mode), v);
        TotalAnswers *tally = session->getTotalAnswers();
        // A null pointer asks for the counts alone; recordsAreCopies() passes a map to get the
        // records too.
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(counts));
        QCOMPARE(tally->getTotalVotes(), total);
        QCOMPARE(tally->getTotalVotesShown(), total);
        // A remote has at most one counted answer, and init() left all remotes in view. The total,
        // the number shown and the number of records must therefore agree.
        QCOMPARE(tally->getRemoteAnswers().size(), total);
    }

    // The result is worked out from the value; the text matters for recognising special codes.
    // That is why some rows pass a text that does not match their value, such as "x" for the
    // largest double.
    void showableAnswer_data()
    {
        QTest::addColumn<int>("numSig");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pi") << 3 << 3.14159 << "3.14159"
                            << "3.14";
        QTest::newRow("trailing zero chopped") << 3 << 2.5 << "2.5"
                                               << "2.5";
        // Digits left of the point that exceed the precision become zeros, so the number keeps its
        // size: 12345 at 3 figures is 12300.
        QTest::newRow("digits left of the point") << 3 << 12345.0 << "12345"
                                                  << "12300";
        // Rounding to 3 figures would give 1030. Decimals behave differently:
        // changePrecisionRecounts() expects 3.149 to become 3.15.
        QTest::newRow("floor, not rounding") << 3 << 1029.0 << "1029"
                                             << "1020";
        QTest::newRow("zero") << 3 << 0.0 << "0"
                              << "0";
        // The sign of a negative zero must not show, or 0 and -0 would be two answers in the list.
        QTest::newRow("negative zero") << 3 << -0.0 << "-0"
                                       << "0";
        // In the exponent form the zeros after the point stay, unlike the one chopped from 2.50
        // above.
        QTest::newRow("huge") << 3 << 1e20 << "1e20"
                              << "1.00E+20";
        QTest::newRow("tiny") << 3 << 1e-20 << "1e-20"
                              << "1.00E-20";
        QTest::newRow("small fraction") << 3 << 0.001234 << "0.001234"
                                        << "0.00123";
        QTest::newRow("negative") << 3 << -3.14159 << "-3.14159"
                                  << "-3.14";
        QTest::newRow("integer") << 3 << 7.0 << "7"
                                 << "7";
        // The last decimal is rounded; cutting 2/3 after 8 figures would give 0.66666666.
        QTest::newRow("eight figures") << 8 << 2.0 / 3.0 << "0.666"
                                       << "0.66666667";
        QTest::newRow("special code kept") << 4 << 666.8 << " 666.8 "
                                           << "666.8";
        // One figure too few for the code, so the value is rounded like other decimals: 666.8
        // becomes 667.
        QTest::newRow("special code below 4 figures") << 3 << 666.8 << "666.8"
                                                      << "667";
        // Rounding up would show 1.80E+308, a number larger than a double can hold.
        QTest::newRow("largest double") << 3 << 1.7976931348623157e308 << "x"
                                        << "1.79E+308";
    }

    void showableAnswer()
    {
        QFETCH(int, numSig);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        folder->settings->setNumSig(unsigned(numSig));
        auto session = runningSession(IVoteConstants::NU);
        QCOMPARE(session->getTotalAnswers()->studentInputToShowableAnswer(value, text), expected);
    }

    // Unreadable text gives 0.0 with the flag false. Since "0" is a valid answer, a caller has to
    // look at the flag and not at the value.
    void readingNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << " 42 " << true << 42.0;
        QTest::newRow("exponent form") << "1e3" << true << 1000.0;
        QTest::newRow("power") << "2^10" << true << 1024.0;
        QTest::newRow("power with blanks") << " 2 ^ 3 " << true << 8.0;
        // The first two parts alone count: 2^3 is 8. Chained powers would give 512 or 64,
        // depending on which is taken first.
        QTest::newRow("third part ignored") << "2^3^2" << true << 8.0;
        QTest::newRow("no base") << "^3" << false << 0.0;
        QTest::newRow("no exponent") << "2^" << false << 0.0;
        QTest::newRow("unreadable base") << "x^2" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("group separator") << "1,000" << false << 0.0;
    }

    void readingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // Starts as the opposite of the expected flag, so a reader that leaves it untouched fails
        // the row.
        bool read = !ok;
        QCOMPARE(stringToDouble(text, &read), value);
        QCOMPARE(read, ok);
        QCOMPARE(stringToDouble(text, nullptr), value);
    }

    void powerOfNegativeBaseIsNotANumber()
    {
        bool ok = false;
        QVERIFY(std::isnan(stringToDouble(QStringLiteral("-8^0.5"), &ok)));
        // Both parts were read, so the flag is true although the power has no real value. Callers
        // need their own test for NaN.
        QVERIFY(ok);
        // ... which the tally refuses.
        auto session = runningSession(IVoteConstants::NU);
        vote(*session, IVoteConstants::NU, QStringLiteral("r1:-8^0.5"));
        QCOMPARE(session->getTotalAnswers()->getTotalVotes(), 0);
        // The refused vote is not dropped silently; the session lists it among the rejected ones.
        QCOMPARE(session->getRejectedVotes().size(), 1);
    }

    void specialAnswerCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("special");
        QTest::newRow("555.3") << "555.3" << true;
        QTest::newRow("555.3 with blanks") << "  555.3\t" << true;
        QTest::newRow("555.8 with blanks") << " 555.8 " << true;
        QTest::newRow("666.3") << "666.3" << true;
        QTest::newRow("666.8") << "666.8" << true;
        // Codes are compared as text after trimming. 555.30 is the same number as 555.3 but not
        // the code.
        QTest::newRow("trailing zero") << "555.30" << false;
        QTest::newRow("whole number") << "555" << false;
        QTest::newRow("other") << "666.5" << false;
    }

    void specialAnswerCodes()
    {
        QFETCH(QString, text);
        QFETCH(bool, special);
        QCOMPARE(FromString::isSpecialAnswerCode(text), special);
    }

    // The key is A, B, C for questions 1 to 3. The total counts remotes that answered all
    // questions, while completion and score are those of r1.
    void selfPaced_data()
    {
        QTest::addColumn<int>("numOfQuestions");
        QTest::addColumn<bool>("withKey");
        // "remote:question:answer"
        QTest::addColumn<QStringList>("votes");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("question2Counts");
        QTest::addColumn<int>("question2Votes");
        QTest::addColumn<double>("completion");
        QTest::addColumn<double>("score");
        QTest::newRow("all three, two right") << 3 << true << QStringList{"r1:1:A", "r1:2:B", "r1:3:D"} << 1
                                              << "B=1" << 1 << 100.0 << 200.0 / 3;
        // The later E replaces the B of question 2, so its count moves to E and one point is lost.
        // A and C are still right: 2 of 3.
        QTest::newRow("question 2 again") << 3 << true << QStringList{"r1:1:A", "r1:2:B", "r1:3:C", "r1:2:E"}
                                          << 1 << "E=1" << 1 << 100.0 << 200.0 / 3;
        // An incomplete remote is not in the total, yet its answers count for their question. The
        // score is 2 right out of 3 questions; over the 2 answered ones it would be 100.
        QTest::newRow("two of three")
            << 3 << true << QStringList{"r1:1:A", "r1:2:B"} << 0 << "B=1" << 1 << 200.0 / 3 << 200.0 / 3;
        QTest::newRow("no answer key")
            << 3 << false << QStringList{"r1:1:A", "r1:2:B", "r1:3:C"} << 1 << "B=1" << 1 << 100.0 << 0.0;
        // r1 answers A, C, C and has two right. r2 never answers question 3, so the total is 1
        // while question 2 has two votes.
        QTest::newRow("two remotes") << 3 << true
                                     << QStringList{"r1:1:A", "r2:2:B", "r1:2:C", "r1:3:C", "r2:1:A"} << 1
                                     << "B=1,C=1" << 2 << 100.0 << 200.0 / 3;
        // The score divides by the session's one question and not by the three entries of the key,
        // which would give about 33.
        QTest::newRow("one question, key compared trimmed")
            << 1 << true << QStringList{"r1:1: A "} << 1 << "" << 0 << 100.0 << 100.0;
    }

    void selfPaced()
    {
        QFETCH(int, numOfQuestions);
        QFETCH(bool, withKey);
        QFETCH(QStringList, votes);
        QFETCH(int, total);
        QFETCH(QString, question2Counts);
        QFETCH(int, question2Votes);
        QFETCH(double, completion);
        QFETCH(double, score);
        // Declared before the session, which holds a pointer to it, and so destroyed after it.
        SppProgress progress;
        if (withKey)
            progress.setAnswerKey(
                {{1, {QStringLiteral("A")}}, {2, {QStringLiteral("B")}}, {3, {QStringLiteral("C")}}});
        auto session = runningSession(IVoteConstants::AN_QUIZ, numOfQuestions, 7, &progress);
        for (const QString &v : votes) {
            const QStringList parts = v.split(QLatin1Char(':'));
            session->addVote(makeVote(parts.at(0), parts.at(2), IVoteConstants::AN_QUIZ, false, false, 7,
                                      parts.at(1).toInt()));
        }
        TotalAnswers *tally = session->getTotalAnswers();
        QCOMPARE(tally->getTotalVotes(), total);
        QCOMPARE(tally->getSppVisualizedDataSource(2), countsOf(question2Counts));
        QCOMPARE(tally->getVoteCountOfQuestion(2), question2Votes);
        SppRecord record;
        QVERIFY(tally->getSppQuestionRecord(QStringLiteral("r1"), record));
        QCOMPARE(record.clickerID, QStringLiteral("r1"));
        // Compared with a tolerance, as 200/3 has no exact double.
        QVERIFY(qAbs(record.completionPercent - completion) < 1e-9);
        QVERIFY2(qAbs(record.scorePercent - score) < 1e-9, qPrintable(QString::number(record.scorePercent)));
        QCOMPARE(tally->getSppScores().isEmpty(), !withKey);
        // The first vote of each row is r1's answer to question 1, and none of the rows changes it
        // later. The answer comes back trimmed.
        QCOMPARE(tally->getSppAnswerOfRemote(QStringLiteral("r1"), 1),
                 votes.first().section(QLatin1Char(':'), 2).trimmed());
        // The call succeeds for an unknown remote too and resets the record, which still held r1's
        // values. Callers recognise this case by the empty clickerID.
        QVERIFY(tally->getSppQuestionRecord(QStringLiteral("unknown"), record));
        QVERIFY(record.clickerID.isEmpty());
        QCOMPARE(record.completionPercent, 0.0);
    }

    void averageCompletionComesFromTheResultsWindow()
    {
        SppProgress progress;
        auto session = runningSession(IVoteConstants::AN_QUIZ, 2, 7, &progress);
        TotalAnswers *tally = session->getTotalAnswers();
        QCOMPARE(tally->getSppAverageCompletion(), QString()); // no vote yet: no window known
        session->addVote(
            makeVote(QStringLiteral("r1"), QStringLiteral("A"), IVoteConstants::AN_QUIZ, false, false, 7, 1));
        progress.setAverageCompletion(12.5);
        // Halves are rounded away from zero: 12.5 becomes 13, and -12.5 below becomes -13.
        QCOMPARE(tally->getSppAverageCompletion(), QStringLiteral("13%"));
        progress.setAverageCompletion(-12.5);
        QCOMPARE(tally->getSppAverageCompletion(), QStringLiteral("-13%"));
        progress.resetAverageCompletion();
        // After the reset the text is empty, the same as before the first vote, and not "0%".
        QCOMPARE(tally->getSppAverageCompletion(), QString());
    }

    void registeredViews_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("numOfQuestions");
        QTest::addColumn<QStringList>("votes");
        QTest::addColumn<bool>("onlyRegistered");
        QTest::addColumn<bool>("showRegisteredOnly");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<int>("question1Votes");
        // The remote reg changes from A to C, so it has one vote in either view. Only reg is
        // registered by the test.
        const QStringList mc{"reg:A", "other:B", "reg:C"};
        QTest::newRow("mc all") << 102 << 0 << mc << false << false << 2 << "A=0,B=1,C=1,D=0,E=0" << 0;
        QTest::newRow("mc only registered")
            << 102 << 0 << mc << true << false << 1 << "A=0,B=0,C=1,D=0,E=0" << 0;
        QTest::newRow("mc show registered only")
            << 102 << 0 << mc << false << true << 1 << "A=0,B=0,C=1,D=0,E=0" << 0;
        const QStringList an{"reg:x", "other:y", "reg:y"};
        QTest::newRow("an only registered") << 104 << 0 << an << true << false << 1 << "y=1" << 0;
        // reg and other answer both questions, late only the first. That makes 2 complete remotes
        // but 3 votes for question 1, and 1 of each in the registered view.
        const QStringList spp{"reg:1:A", "reg:2:B", "other:1:A", "other:2:C", "late:1:A"};
        QTest::newRow("spp all") << 106 << 2 << spp << false << false << 2 << "" << 3;
        QTest::newRow("spp only registered") << 106 << 2 << spp << true << false << 1 << "" << 1;
    }

    void registeredViews()
    {
        QFETCH(int, mode);
        QFETCH(int, numOfQuestions);
        QFETCH(QStringList, votes);
        QFETCH(bool, onlyRegistered);
        QFETCH(bool, showRegisteredOnly);
        QFETCH(int, shown);
        QFETCH(QString, counts);
        QFETCH(int, question1Votes);
        stack.registerRemote(QStringLiteral("reg"));
        auto session = runningSession(Mode(mode), numOfQuestions, 7);
        for (const QString &v : votes) {
            const QStringList parts = v.split(QLatin1Char(':'));
            if (parts.size() == 3)
                session->addVote(
                    makeVote(parts.at(0), parts.at(2), Mode(mode), false, false, 7, parts.at(1).toInt()));
            else
                session->addVote(makeVote(parts.at(0), parts.at(1), Mode(mode)));
        }
        // Switched after the votes were counted, so the tally has to show either view from what it
        // already holds. reg, in contrast, is registered before it votes.
        folder->settings->setOnlyRegistered(onlyRegistered);
        folder->settings->setShowRegisteredRemoteOnly(showRegisteredOnly);
        TotalAnswers *tally = session->getTotalAnswers();
        QCOMPARE(tally->getTotalVotesShown(), shown);
        if (numOfQuestions == 0) {
            QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(counts));
            // The records cover unregistered remotes in either view, told apart by their
            // attribute. The empty default record has no such attribute, so a missing remote fails
            // the check.
            const QMap<QString, RichQClickerAnswer> records = tally->getRemoteAnswers();
            QVERIFY(records.value(QStringLiteral("reg"), RichQClickerAnswer({}, {}, {}, 0))
                        .hasAttributeValue(QStringLiteral("Registered"), QStringLiteral("1")));
            QVERIFY(records.value(QStringLiteral("other"), RichQClickerAnswer({}, {}, {}, 0))
                        .hasAttributeValue(QStringLiteral("Registered"), QStringLiteral("0")));
        } else {
            QCOMPARE(tally->getVoteCountOfQuestion(1), question1Votes);
            // The question 1 votes are all A, so the count of A equals the number of votes.
            QCOMPARE(tally->getSppVisualizedDataSource(1).value(QStringLiteral("A")), question1Votes);
        }
    }

    // A remote counted as unregistered and registered afterwards is
    // withdrawn the way it was counted.
    void registrationChangingMidSession()
    {
        auto session = runningSession(IVoteConstants::MC);
        vote(*session, IVoteConstants::MC, QStringLiteral("r1:A"));
        stack.registerRemote(QStringLiteral("r1"));
        vote(*session, IVoteConstants::MC, QStringLiteral("r1:B"));
        folder->settings->setOnlyRegistered(true);
        TotalAnswers *tally = session->getTotalAnswers();
        // The A was never part of the registered counts. Taking it out of them would give -1 here,
        // and leaving it in the overall counts would show at the last check of this test.
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(QStringLiteral("A=0,B=1,C=0,D=0,E=0")));
        QCOMPARE(tally->getTotalVotesShown(), 1);
        folder->settings->setOnlyRegistered(false);
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(QStringLiteral("A=0,B=1,C=0,D=0,E=0")));
    }

    void correctAnswersKeepTheirCount()
    {
        auto session = runningSession(IVoteConstants::AN);
        TotalAnswers *tally = session->getTotalAnswers();
        vote(*session, IVoteConstants::AN, QStringLiteral("r1:B"));
        tally->setCorrectAnswer(QStringLiteral(" B "));
        vote(*session, IVoteConstants::AN, QStringLiteral("r1:C"));
        // A marked answer stays listed at zero when its last vote leaves; others disappear. The
        // mark is matched trimmed, so " B " protects B.
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(QStringLiteral("B=0,C=1")));
        // Unmarked with the same untrimmed text: no longer kept.
        tally->unsetCorrectAnswer(QStringLiteral(" B "));
        vote(*session, IVoteConstants::AN, QStringLiteral("r2:B"));
        vote(*session, IVoteConstants::AN, QStringLiteral("r2:D"));
        // B was voted for once more and left again. Without the mark it is gone from the list at
        // zero.
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(QStringLiteral("C=1,D=1")));
        QCOMPARE(tally->getTotalVotes(), 2);
    }

    void changePrecisionRecounts()
    {
        stack.registerRemote(QStringLiteral("r2"));
        auto session = runningSession(IVoteConstants::NU);
        vote(*session, IVoteConstants::NU, QStringLiteral("r1:3.14159"));
        vote(*session, IVoteConstants::NU, QStringLiteral("r2:3.149"));
        TotalAnswers *tally = session->getTotalAnswers();
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(QStringLiteral("3.14=1,3.15=1")));
        session->changePrecision(2, 0);
        // At 2 figures both answers fall together as 3.1. The counts get new keys, while the total
        // stays 2 as no vote is added or lost.
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(QStringLiteral("3.1=2")));
        QCOMPARE(tally->getTotalVotes(), 2);
        // The recount does not touch the text stored with a remote, which keeps the 3 figures it
        // was voted with.
        QCOMPARE(tally->getShowableAnswerOfRemote(QStringLiteral("r1")), QStringLiteral("3.14"));
        folder->settings->setOnlyRegistered(true);
        // The registered counts are recounted as well, and r2 is the only registered remote.
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(QStringLiteral("3.1=1")));
        QCOMPARE(tally->getTotalVotesShown(), 1);
        // New votes use the new precision.
        vote(*session, IVoteConstants::NU, QStringLiteral("r3:2.71828"));
        QCOMPARE(tally->getAnswerOfRemote(QStringLiteral("r3")), QStringLiteral("2.7"));
    }

    void histogram()
    {
        folder->settings->setResultsNum(false);
        auto session = runningSession(IVoteConstants::NU);
        for (const char *v : {"a:1", "b:2", "c:3"})
            vote(*session, IVoteConstants::NU, QLatin1String(v));
        TotalAnswers *tally = session->getTotalAnswers();
        QCOMPARE(tally->getTotalVotes(), 3);
        // Four bins from 1 to 3 are 0.5 wide. The map has a key for each of the five edges; the 3
        // falls into the last bin, at 2.5, so the final edge stays at 0.
        QCOMPARE(tally->getVisualizedDataSource(nullptr),
                 countsOf(QStringLiteral("1=1,1.5=0,2=1,2.5=1,3=0")));
        // The deviation divides by n - 1: the squares 1, 0 and 1 sum to 2, and 2 / 2 gives 1. The
        // bin values have four entries, the ticks five.
        QCOMPARE(
            tally->getHistogramDataJSON(3),
            QStringLiteral("{mean: \"2\",median: 3,stdev: \"1\",binNum: 4,numInHisto: 3,"
                           "totalVotesRegistered: 3,totalVotes: 3,min: 1,max: 3,showStat: 0,"
                           "binTicks: [\"1\",\"1.5\",\"2\",\"2.5\",\"3\"],histoValues: [1,0,1,1],"
                           "chartData: [{key:\"1\", value:1},{key:\"1.5\", value:0},{key:\"2\", value:1},"
                           "{key:\"2.5\", value:1}]}"));
        // A change of mind reaches the histogram at the next read.
        vote(*session, IVoteConstants::NU, QStringLiteral("a:3"));
        // The answers are now 3, 2 and 3. The range shrinks to 2 to 3 and the bins to 0.25, so the
        // edges follow the answers.
        QCOMPARE(tally->getVisualizedDataSource(nullptr),
                 countsOf(QStringLiteral("2=1,2.25=0,2.5=0,2.75=2,3=0")));
        QCOMPARE(tally->getTotalVotes(), 3);
        stack.registerRemote(QStringLiteral("d"));
        vote(*session, IVoteConstants::NU, QStringLiteral("d:2"));
        folder->settings->setOnlyRegistered(true);
        vote(*session, IVoteConstants::NU, QStringLiteral("d:2")); // marks the histogram for the new view
        QCOMPARE(tally->getTotalVotesShown(), 1);
        // In the histogram the total follows the view too: of the four remotes only d is
        // registered.
        QCOMPARE(tally->getTotalVotes(), 1);

        QStringList intervals;
        QStringList keys;
        tally->getHistogramData()->getIntervals(intervals, keys);
        QCOMPARE(keys.size(), 4);
        QCOMPARE(intervals.size(), 4);
        // An outward bracket means the upper edge belongs to the next bin. Only the last bin
        // includes its upper edge, or the highest answer would fit nowhere.
        QVERIFY(intervals.first().endsWith(QLatin1Char('[')));
        QVERIFY(intervals.last().endsWith(QLatin1Char(']')));

        session->changePrecision(6, 0);
        // For the histogram the precision is the number of bins, and 6 bins have 7 edges.
        QCOMPARE(tally->getVisualizedDataSource(nullptr).size(), 7);
    }

    // A new number of bins re-bins the histogram and leaves the list's
    // counts and totals as they are, through later votes and back to the list.
    void binChangeKeepsListCounts()
    {
        folder->settings->setResultsNum(false);
        auto session = runningSession(IVoteConstants::NU);
        for (const char *v : {"a:1", "b:2", "c:3", "d:2"})
            vote(*session, IVoteConstants::NU, QLatin1String(v));
        TotalAnswers *tally = session->getTotalAnswers();
        session->changePrecision(5, 0);
        QCOMPARE(tally->getHistogramData()->getBinNumber(), 5);
        QCOMPARE(tally->getTotalVotes(), 4);
        vote(*session, IVoteConstants::NU, QStringLiteral("a:3")); // a change of mind
        vote(*session, IVoteConstants::NU, QStringLiteral("e:7"));
        QCOMPARE(tally->getTotalVotes(), 5);
        session->setResultsNum(true, 0);
        // Votes that arrive while the histogram is shown must reach the list as well: a and c have
        // 3, b and d have 2, and e has 7.
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(QStringLiteral("2=2,3=2,7=1")));
        QCOMPARE(tally->getTotalVotes(), 5);
        QCOMPARE(tally->getTotalVotesShown(), 5);
        // And into the histogram again: the bins chosen stay.
        session->setResultsNum(false, 0);
        // The settings still say 4, as init() left them; the session's own choice of 5 wins.
        QCOMPARE(tally->getHistogramData()->getBinNumber(), 5);
        QCOMPARE(tally->getHistogramData()->getAnswerCount(), 5);
    }

    void emptyHistogram()
    {
        folder->settings->setResultsNum(false);
        auto session = runningSession(IVoteConstants::NU);
        const QString json = session->getTotalAnswers()->getHistogramDataJSON(0);
        // Without answers there is no lowest or highest value to build bins from, so the arrays
        // are empty and no bins are made up.
        QVERIFY(json.contains(QLatin1String("binTicks: [],histoValues: [],chartData: []")));
        QVERIFY(json.contains(QLatin1String("numInHisto: 0")));
        QCOMPARE(session->getTotalAnswers()->getTotalVotes(), 0);
        // All answers 0 still give usable bins.
        vote(*session, IVoteConstants::NU, QStringLiteral("a:0"));
        vote(*session, IVoteConstants::NU, QStringLiteral("b:0"));
        // The lowest and the highest answer are both 0, a range without width, and still both
        // votes must be counted.
        QCOMPARE(session->getTotalAnswers()->getTotalVotes(), 2);
    }

    void recordsAreCopies()
    {
        auto session = runningSession(IVoteConstants::MC);
        vote(*session, IVoteConstants::MC, QStringLiteral("r1:a"));
        QMap<QString, RichQClickerAnswer> records;
        session->getTotalAnswers()->getVisualizedDataSource(&records);
        QCOMPARE(records.size(), 1);
        vote(*session, IVoteConstants::MC, QStringLiteral("r1:B")); // frees the tally's old record
        const RichQClickerAnswer copy =
            records.value(QStringLiteral("r1"), RichQClickerAnswer({}, {}, {}, 0));
        // The record keeps the answer as typed next to the form that is counted, here "a" and "A".
        QCOMPARE(copy.getAnswer(), QStringLiteral("a"));
        QCOMPARE(copy.getShowableAnswer(), QStringLiteral("A"));
        QCOMPARE(copy.getIndex(), -1);
        QVERIFY(!copy.isShown());
        // Other modes leave the map alone.
        auto numeric = runningSession(IVoteConstants::NU);
        vote(*numeric, IVoteConstants::NU, QStringLiteral("r9:1"));
        numeric->getTotalAnswers()->getVisualizedDataSource(&records);
        // The r1 entry from the mc session is still there and r9 was not added. A caller reusing a
        // map must therefore clear it itself.
        QCOMPARE(records.keys(), QStringList{QStringLiteral("r1")});
    }

    void insertedCounts()
    {
        auto session = runningSession(IVoteConstants::AN);
        TotalAnswers *tally = session->getTotalAnswers();
        tally->insertAnswerCount(QStringLiteral("x"), 3);
        tally->insertAnswerCount(QStringLiteral("y"), 2);
        QCOMPARE(tally->getVisualizedDataSource(nullptr), countsOf(QStringLiteral("x=3,y=2")));
        // Counts can be put in without any vote behind them, and the total follows: 3 + 2 = 5.
        QCOMPARE(tally->getTotalVotes(), 5);
    }

    void precisionPerMode()
    {
        folder->settings->setNumSig(4);
        folder->settings->setNumBins(6);
        folder->settings->setAlphaSig(9);
        auto numeric = runningSession(IVoteConstants::NU);
        QCOMPARE(numeric->getPrecision(), 4);
        numeric->setPrecision(7); // stored for the listed view only
        QCOMPARE(numeric->getPrecision(), 7);
        numeric->setResultsNum(false, 0);
        // Precision has one meaning per view: the switch to the histogram reports the 6 bins, not
        // the 7 figures just set.
        QCOMPARE(numeric->getPrecision(), 6);
        auto text = runningSession(IVoteConstants::AN);
        QCOMPARE(text->getPrecision(), 9);
        text->setPrecision(3);
        vote(*text, IVoteConstants::AN, QStringLiteral("r1:abcdef"));
        QCOMPARE(text->getTotalAnswers()->getAnswerOfRemote(QStringLiteral("r1")), QStringLiteral("abc"));
        // A fixed 16 in this mode; the character limit is 9 in this test, so the value does not
        // come from there.
        QCOMPARE(runningSession(IVoteConstants::MC)->getPrecision(), 16);
        // The limit is reported here although answers in this mode are stored uncut, see the last
        // row of counting_data().
        QCOMPARE(runningSession(IVoteConstants::LA)->getPrecision(), 9);
    }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestTotalAnswers)
#include "tst_totalanswers.moc"
