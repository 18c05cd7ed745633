/*
 * Writes small session files into a temporary course folder, loads them with clsSession and
 * compares the points, counts and averages it then holds. Tests assemble the XML from write and
 * choiceQuestion, or read a fixture file whose totals are known. The scores are checked straight
 * after construction, so loading a file must score it too. Files made by write share one name and
 * one folder, which is why each session is built before the next file is written. The table tests
 * for formatting and for the first chosen response need no session at all.
 */
#include "sessions/clssession.h"
#include "sessions/sessionfiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

// Scoring of a session file: per-remote points, possible points, averages,
// and the helpers scoring shares with the editors.
class TestSessionScoring : public QObject
{
    Q_OBJECT

    QTemporaryDir course;

    // The root text holds the attributes of the root element, such as part, perf and minrep, and
    // the questions text holds the p elements. The returned path is what the tests hand to
    // clsSession.
    QString write(const QString &root, const QString &questions)
    {
        return writeSessionFile(course.path(), QStringLiteral("L1402010900.xml"),
                                sessionXml(root, questions));
    }

    // A choice question answered by the given remotes, each "id=answer".
    static QString choiceQuestion(int idx, const QString &attributes, const QStringList &votes)
    {
        // The index is filled in first, at both places marked %1, and the attributes follow at %2.
        QString text =
            QStringLiteral("<p qn=\"Question %1\" idx=\"%1\" qType=\"MC\" %2>").arg(idx).arg(attributes);
        // The remote is the text before the first "=" and the answer is everything after it, so
        // "#0000000Y=" gives a vote with an empty answer.
        for (const QString &vote : votes)
            text += QStringLiteral("<v id=\"%1\" ans=\"%2\"/>")
                        .arg(vote.section('=', 0, 0), vote.section('=', 1));
        return text + QStringLiteral("</p>");
    }

private slots:
    // Qt Test runs this before the other tests and skips them if it fails, so none of them works
    // without a folder.
    void initTestCase() { QVERIFY(course.isValid()); }

    // Figures are cut, not rounded: 1234.5 at two figures gives 1200, and 99999 gives 99000.
    // Negative values are cut toward zero as well, so -2.71 becomes -2.7 and not -2.8.
    void formatSignificant_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("figures");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pi 3") << 3.14159 << 3 << "3.14";
        QTest::newRow("2.5 keeps its figures") << 2.5 << 3 << "2.5";
        QTest::newRow("integer") << 5.0 << 3 << "5";
        QTest::newRow("large, truncated") << 1234.5 << 2 << "1200";
        QTest::newRow("small") << 0.0123 << 2 << "0.012";
        // As a double, 0.29 lies slightly below 0.29, so a plain cut at two figures would give
        // 0.28. The decimal text the value stands for has to win over its binary remainder.
        QTest::newRow("0.29 stays exact") << 0.29 << 2 << "0.29";
        // The sum is slightly above 0.3; three figures would be 0.300, and the trailing zeros are
        // dropped.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 3 << "0.3";
        QTest::newRow("negative toward zero") << -2.71 << 2 << "-2.7";
        QTest::newRow("negative small") << -0.0012345 << 3 << "-0.00123";
        // A request for no figures is raised to one, so 12.5 keeps its leading digit and becomes
        // 10.
        QTest::newRow("zero figures is one") << 12.5 << 0 << "10";
        QTest::newRow("zero") << 0.0 << 3 << "0";
        QTest::newRow("nines not rounded up") << 99999.0 << 2 << "99000";
        // The limit itself is still written in plain digits; only values above it change to
        // exponent form.
        QTest::newRow("1e14 is not above") << 1e14 << 1 << "100000000000000";
        // Exponent form keeps its trailing zeros, unlike plain form: three figures always show two
        // decimals, here 5.00.
        QTest::newRow("above 1e14") << 5e14 << 3 << "5.00E+14";
        QTest::newRow("huge") << 1.23456e20 << 3 << "1.23E+20";
        // Very small values take exponent form too and are cut in the same way, 1.56 to 1.5.
        QTest::newRow("tiny") << 1.56e-16 << 2 << "1.5E-16";
        QTest::newRow("tiny one figure") << -7.9e-20 << 1 << "-7E-20";
        QTest::newRow("more figures than digits") << 0.29 << 20 << "0.29";
        // Infinity and NaN have no figures to cut, and the result is empty text.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 3 << "";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 3 << "";
    }
    // The function is static and works on its arguments alone, so no session file is written here.
    void formatSignificant()
    {
        QFETCH(double, value);
        QFETCH(int, figures);
        QFETCH(QString, expected);
        QCOMPARE(clsSession::formatSignificant(value, figures), expected);
    }

    // A percentage is taken of the questions that are not deleted and rounded down: 75% of 10 is
    // 7.5 and gives 7, 75% of 3 is 2.25 and gives 2.
    void computeMinReply_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("requirement");
        QTest::addColumn<int>("expected");
        QTest::newRow("75% of 10") << 10 << 0 << "at least 75% of the questions" << 7;
        QTest::newRow("50% of 10") << 10 << 0 << "at least 50% of the questions" << 5;
        QTest::newRow("all but one of 10") << 10 << 0 << "all but one question" << 9;
        // Blanks around the text and the case of its letters make no difference.
        QTest::newRow("all but one, any case") << 10 << 0 << " All But One Question " << 9;
        QTest::newRow("100% of 10") << 10 << 0 << "100% of questions" << 10;
        QTest::newRow("one of 10") << 10 << 0 << "at least one question" << 1;
        QTest::newRow("75% of 3") << 3 << 0 << "at least 75% of the questions" << 2;
        QTest::newRow("all but one of 1") << 1 << 0 << "all but one question" << 0;
        // With no questions the result stays at 0 and does not become -1.
        QTest::newRow("all but one of none") << 0 << 0 << "all but one question" << 0;
        // A bare "75%" is not read as a percentage. It gives 1, the same as unrelated text, where
        // a percentage would have given 7.
        QTest::newRow("digits first") << 10 << 0 << "75%" << 1;
        QTest::newRow("other text") << 10 << 0 << "whatever" << 1;
        // One of the five questions is deleted, so all of the questions means four.
        QTest::newRow("deleted left out") << 5 << 1 << "100% of questions" << 4;
    }
    void computeMinReply()
    {
        QFETCH(int, questions);
        QFETCH(int, deleted);
        QFETCH(QString, requirement);
        QFETCH(int, expected);
        QString body;
        // The first questions are the deleted ones: with 5 questions and 1 deleted, question 1
        // carries isDel="Y" and questions 2 to 5 carry "N".
        for (int i = 1; i <= questions; ++i)
            body += QStringLiteral("<p qn=\"Question %1\" idx=\"%1\" isDel=\"%2\"/>")
                        .arg(i)
                        .arg(i <= deleted ? "Y" : "N");
        clsSession session(1, write(QString(), body), course.path(), QStringLiteral("L1402010900.xml"));
        QCOMPARE(session.computeMinReply(requirement), expected);
    }

    // Each resp_ attribute holds a vote count, a separator and the points. The first letter with a
    // count above 0 is wanted, so in the first row resp_a with 0 votes is passed over for resp_b
    // with 4.
    void firstChosenResponse_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first with votes") << "resp_a=\"0||1.00\" resp_b=\"4||1.00\" resp_c=\"2||0\""
                                          << "resp_b";
        // Older text separates count and points with a comma; "3,0.50" must be read as 3 votes.
        QTest::newRow("old separator") << "resp_a=\"0,1.00\" resp_c=\"3,0.50\""
                                       << "resp_c";
        // The result falls back to resp_e when a to d have no votes, whether resp_e has a count of
        // 0 or is absent. A caller therefore cannot tell from the result that anybody chose e.
        QTest::newRow("e is never checked") << "resp_a=\"0||0\" resp_e=\"0||9\""
                                            << "resp_e";
        QTest::newRow("none at all") << ""
                                     << "resp_e";
    }
    void firstChosenResponse()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, expected);
        QDomDocument document;
        QVERIFY(document.setContent(QStringLiteral("<p %1/>").arg(attributes)));
        QCOMPARE(clsSession::firstChosenResponse(document.documentElement()), expected);
    }

    // Two choice questions, correct answer A worth 1; X answers A then B,
    // Y answers A only; 2 participation points from two answers on.
    void twoQuestionExample()
    {
        // A correct answer is worth 1 point and a wrong one 0, since anypt is 0; the points after
        // "||" say the same for each letter.
        const QString question =
            QStringLiteral("cans=\"A\" anspt=\"1\" anypt=\"0\" resp_a=\"3||1.00\" resp_b=\"1||0.00\"");
        // A perf of 0 sets no cap here, so both questions count toward the performance points. The
        // empty answer of Y to question 2 is present in the file as a vote but must not count as a
        // response.
        const QString path = write(QStringLiteral("part=\"2\" perf=\"0\" minrep=\"2\""),
                                   choiceQuestion(1, question, {"#0000000X=A", "#0000000Y=A"}) +
                                       choiceQuestion(2, question, {"#0000000X=B", "#0000000Y="}));
        clsSession session(1, path, course.path(), QStringLiteral("L1402010900.xml"));
        const QHash<QString, double> x = session.studentScores.value("#0000000X");
        const QHash<QString, double> y = session.studentScores.value("#0000000Y");
        QCOMPARE(x.value("PerfPoints"), 1.0);
        QCOMPARE(x.value("responseCount"), 2.0);
        QCOMPARE(x.value("PartPoints"), 2.0);
        QCOMPARE(x.value("totalScore"), 3.0);
        QCOMPARE(y.value("PerfPoints"), 1.0);
        QCOMPARE(y.value("responseCount"), 1.0);
        // Y gave one answer and minrep asks for two, so the participation points are withheld
        // entirely, not shared out in proportion.
        QCOMPARE(y.value("PartPoints"), 0.0);
        QCOMPARE(y.value("totalScore"), 1.0);
        // Two questions worth 1 each and 2 participation points make 4.
        QCOMPARE(session.getTotalPointsPossible(), 4.0);
        QCOMPARE(session.performancePointsPossible, 2.0);
        QCOMPARE(session.getPerformancePointsPossible(), 2.0);
        double performance = 0;
        double participation = 0;
        // The averages run over the two remotes: performance is (1 + 1) / 2 = 1, participation is
        // (2 + 0) / 2 = 1, and the returned total is their sum.
        QCOMPARE(session.getAverageScores(&performance, &participation), 2.0);
        QCOMPARE(performance, 1.0);
        QCOMPARE(participation, 1.0);
        // The same two variables are reused and now receive percentages: 2 of 4 in total, 1 of 2
        // performance points and 1 of 2 participation points.
        QCOMPARE(session.getAveragePercentages(&performance, &participation), 50.0);
        QCOMPARE(performance, 50.0);
        QCOMPARE(participation, 50.0);
        QCOMPARE(session.sumPerfPoints, 2.0);
        QCOMPARE(session.sumPartPoints, 2.0);
        // Keyed by question index. Question 2 has one answer because the empty vote of Y is left
        // out.
        QCOMPARE(session.answeredCounts, (QMap<int, int>{{1, 2}, {2, 1}}));
        // The points of all remotes added up per question: both were right on question 1, nobody
        // on question 2.
        QCOMPARE(session.questionPerfPoints, (QMap<int, double>{{1, 2.0}, {2, 0.0}}));
        // An empty vote is still recorded, under the text "(NR)", so a remote's list of answers
        // has an entry for the question.
        QCOMPARE(session.clickerAnswers["#0000000Y"][2].answer, QStringLiteral("(NR)"));
        QCOMPARE(session.clickerAnswers["#0000000X"][2].answer, QStringLiteral("B"));
        QCOMPARE(session.clickerAnswers["#0000000X"][1].points, 1.0);
        QCOMPARE(session.clickerAnswers["#0000000X"][1].correctAnswer, QStringLiteral("A"));
        QCOMPARE(session.getCorrectAnswerPoints(), 1.0);
        QCOMPARE(session.getMinReply(), 2);
    }

    void remoteScores_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("questions");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("performance");
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("possible");

        const QString right = QStringLiteral("cans=\"A\" anspt=\"1\" anypt=\"0\" resp_a=\"1||1.00\"");
        // At most 1.5 performance points, plus 1 participation point from three answers on. The
        // next three rows add one question at a time to reach first the cap and then the minimum.
        const QString capped = QStringLiteral("part=\"1\" perf=\"1.5\" minrep=\"3\"");
        // With one question the cap of 1.5 is not reached, so 1 + 1 = 2 points are possible. One
        // answer is below the minimum of three and brings no participation.
        QTest::newRow("cap: one right")
            << capped << choiceQuestion(1, right, {"#00000001=A"}) << "#00000001" << 1.0 << 1.0 << 1.0 << 2.0;
        // Two right answers earn 2 and are cut to 1.5. The possible points follow the same cap:
        // 1.5 + 1 = 2.5.
        QTest::newRow("cap: two right")
            << capped << choiceQuestion(1, right, {"#00000001=A"}) + choiceQuestion(2, right, {"#00000001=A"})
            << "#00000001" << 1.5 << 1.5 << 2.0 << 2.5;
        // The cap holds back performance only; the participation point is added after it, so the
        // total reaches 1.5 + 1 = 2.5.
        QTest::newRow("cap: three right, participation after it")
            << capped
            << choiceQuestion(1, right, {"#00000001=A"}) + choiceQuestion(2, right, {"#00000001=A"}) +
                   choiceQuestion(3, right, {"#00000001=A"})
            << "#00000001" << 2.5 << 1.5 << 3.0 << 2.5;

        // An anonymous vote does not tell its letter, so it takes the points of the first response
        // with votes: resp_b with 1.00, not resp_a with 2.00 but no votes. The possible points
        // follow resp_b too. Blanks around the mark and its case are ignored.
        QTest::newRow("anonymous choice, old file")
            << "part=\"0\" perf=\"0\" minrep=\"0\""
            << choiceQuestion(1, "isap=\"Y\" resp_a=\"0||2.00\" resp_b=\"4||1.00\"",
                              {"#00000001=%ap%", "#00000002= %AP% "})
            << "#00000002" << 1.0 << 1.0 << 1.0 << 1.0;
        // With a correct answer set, an anonymous vote cannot be judged right. It gets the 0.5 of
        // anypt and not the 1.50 of resp_b, and the question adds only 0.5 to the possible points.
        QTest::newRow("anonymous choice earns answering points only")
            << "part=\"0\" perf=\"0\" minrep=\"0\""
            << choiceQuestion(1, "isap=\"Y\" cans=\"B\" anspt=\"1\" anypt=\"0.5\" resp_b=\"4||1.50\"",
                              {"#00000001=%ap%"})
            << "#00000001" << 0.5 << 0.5 << 1.0 << 0.5;

        // Typed answers are scored from the response list, where respCP holds the count and the
        // points; the 2.00 is 1 for the correct answer plus 1 for any answer.
        const QString paris = QStringLiteral(
            "<p qn=\"Question 1\" idx=\"1\" qType=\"AN\" cans=\"PARIS\" anspt=\"1\" anypt=\"1\"><respLs>"
            "<respR respLS=\"paris\" respS=\"Paris\" respCP=\"3||2.00\"/></respLs>"
            "<v id=\"#00000001\" ans=\"Paris \"/><v id=\"#00000002\" ans=\"PARIS\"/>"
            "<v id=\"#00000003\" ans=\"pari\"/></p>");
        // A negative perf sets no cap either, so the full 2 points of the question stay possible.
        const QString noCap = QStringLiteral("part=\"0\" perf=\"-1\" minrep=\"0\"");
        QTest::newRow("short answer, trailing blank")
            << noCap << paris << "#00000001" << 2.0 << 2.0 << 1.0 << 2.0;
        QTest::newRow("short answer, upper case")
            << noCap << paris << "#00000002" << 2.0 << 2.0 << 1.0 << 2.0;
        // The whole text must match a listed response. "pari" is not in the list and earns
        // nothing, not even the 1 point of anypt, but it still counts as one response.
        QTest::newRow("short answer, part of a word")
            << noCap << paris << "#00000003" << 0.0 << 0.0 << 1.0 << 2.0;

        // Both sides are cut to the two figures of sig: 3.19 and 3.14 become 3.1 and match, while
        // 3.2 does not. The listed "abc" with 5.00 points must neither pay that vote nor raise the
        // possible points.
        const QString numeric =
            QStringLiteral("<p qn=\"Question 1\" idx=\"1\" qType=\"NU\" sig=\"2\" cans=\"3.14\" anspt=\"1\" "
                           "anypt=\"0\"><respLs>"
                           "<respR respLS=\"3.14\" respS=\"3.14\" respCP=\"1||1.00\"/>"
                           "<respR respLS=\"abc\" respS=\"abc\" respCP=\"1||5.00\"/></respLs>"
                           "<v id=\"#00000001\" ans=\"3.19\"/><v id=\"#00000002\" ans=\"3.2\"/>"
                           "<v id=\"#00000003\" ans=\"abc\"/><v id=\"#00000004\" ans=\"inf\"/>"
                           "<v id=\"#00000005\" ans=\"nan\"/></p>");
        QTest::newRow("numeric, same figures") << noCap << numeric << "#00000001" << 1.0 << 1.0 << 1.0 << 1.0;
        QTest::newRow("numeric, other figures")
            << noCap << numeric << "#00000002" << 0.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("numeric, not a number") << noCap << numeric << "#00000003" << 0.0 << 0.0 << 1.0 << 1.0;
        // "inf" and "nan" are texts a number parser may accept, yet they must score as
        // non-numbers: counted as answers, without points.
        QTest::newRow("numeric, infinite") << noCap << numeric << "#00000004" << 0.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("numeric, nan") << noCap << numeric << "#00000005" << 0.0 << 0.0 << 1.0 << 1.0;

        // Lower-case "y" marks a deleted question too. Its vote leaves the count at 1, below the
        // minimum of 2, and only question 2 and the participation point remain possible.
        QTest::newRow("deleted question earns nothing")
            << "part=\"1\" perf=\"0\" minrep=\"2\""
            << choiceQuestion(1, right + " isDel=\"y\"", {"#00000001=A"}) +
                   choiceQuestion(2, right, {"#00000001=A"})
            << "#00000001" << 1.0 << 1.0 << 1.0 << 2.0;
        // Z has no resp_ attribute and so no points, but it is an answer: it reaches the minimum
        // of 1 and earns the participation point.
        QTest::newRow("choice without points still counts")
            << "part=\"1\" perf=\"0\" minrep=\"1\"" << choiceQuestion(1, right, {"#00000001=Z"})
            << "#00000001" << 1.0 << 0.0 << 1.0 << 2.0;
        // A minimum of 0 is met by no answers at all, yet participation still needs at least one,
        // so this remote gets 0 and not 1.
        QTest::newRow("no answer, no participation, minimum 0")
            << "part=\"1\" perf=\"0\" minrep=\"0\"" << choiceQuestion(1, right, {"#00000001=A", "#00000002="})
            << "#00000002" << 0.0 << 0.0 << 0.0 << 2.0;
        // Without a correct answer the 2 points of anspt cannot be earned, so the possible points
        // are the highest among the responses, 1.00. The vote "b" finds resp_b although its case
        // differs.
        QTest::newRow("no correct answer: highest awarded")
            << "part=\"0\" perf=\"0\" minrep=\"0\""
            << choiceQuestion(1, "anspt=\"2\" anypt=\"1\" resp_a=\"1||1.00\" resp_b=\"1||1.00\"",
                              {"#00000001=b"})
            << "#00000001" << 1.0 << 1.0 << 1.0 << 1.0;
    }
    void remoteScores()
    {
        QFETCH(QString, root);
        QFETCH(QString, questions);
        QFETCH(QString, remote);
        QFETCH(double, total);
        QFETCH(double, performance);
        QFETCH(double, count);
        QFETCH(double, possible);
        clsSession session(1, write(root, questions), course.path(), QStringLiteral("L1402010900.xml"));
        QCOMPARE(session.getStudentTotalScore(remote), total);
        QCOMPARE(session.getStudentPerfPoints(remote), performance);
        // Reading through value() returns 0 for a remote without scores and adds no entry, which
        // the contains check that follows depends on.
        QCOMPARE(session.studentScores.value(remote).value("responseCount"), count);
        // A remote gets an entry only once it has an answer that counts; a blank vote alone leaves
        // none.
        QCOMPARE(session.studentScores.contains(remote), count > 0);
        QCOMPARE(session.getTotalPointsPossible(), possible);
        // The tables hold no column for participation because it is what the total has beyond the
        // performance points.
        QCOMPARE(session.getStudentPartPoints(remote), total - performance);
    }

    void answersAsScored()
    {
        // Three questions: a deleted anonymous one, a numeric one with a lent remote, a blank vote
        // and a vote without a remote ID, and an anonymous one that counts.
        const QString path = write(
            QStringLiteral("part=\"0\" perf=\"0\" minrep=\"0\""),
            choiceQuestion(1, "isap=\"Y\" isDel=\"Y\" resp_a=\"1||1.00\"", {"#00000003=%ap%"}) +
                QStringLiteral(
                    "<p qn=\"Question 2\" idx=\"2\" qType=\"NU\" sig=\"3\" cans=\"2.72\"><respLs>"
                    "<respR respLS=\"2.718\" respS=\"2.718\" respCP=\"1||1.00\"/></respLs>"
                    "<v id=\"#00000001\" ans=\" 2.71828 \" lto=\"Ann\"/><v id=\" #00000002 \" ans=\"\"/>"
                    "<v id=\"\" ans=\"1\"/></p>") +
                choiceQuestion(3, "isap=\"Y\" resp_c=\"2||0.25\"", {"#00000001=%ap%"}));
        clsSession session(1, path, course.path(), QStringLiteral("L1402010900.xml"));
        const ClickerAnswer numeric = session.clickerAnswers["#00000001"][2];
        // The answer is kept with its outer blanks removed but all its digits, and the formatted
        // text beside it is cut to the three figures of sig: 2.71828 becomes 2.71.
        QCOMPARE(numeric.answer, QStringLiteral("2.71828"));
        QCOMPARE(numeric.formattedAnswer, QStringLiteral("2.71"));
        // The point comes from the listed response 2.718, which is also 2.71 at three figures. The
        // key 2.72 differs from that and is only reported as the correct answer.
        QCOMPARE(numeric.points, 1.0);
        QCOMPARE(numeric.correctAnswer, QStringLiteral("2.72"));
        // Answers are stored under the ID exactly as the file has it, blanks included, while
        // votingClickers below lists the same remote without them. A lookup has to use the
        // matching form.
        QCOMPARE(session.clickerAnswers[" #00000002 "][2].answer, QStringLiteral("(NR)"));
        QCOMPARE(session.clickerAnswers[" #00000002 "][2].formattedAnswer, QString());
        // Anonymous votes show as "-NA-" in place of the stored mark and take the points of the
        // first chosen response, here resp_c with 0.25.
        QCOMPARE(session.clickerAnswers["#00000001"][3].answer, QStringLiteral("-NA-"));
        QCOMPARE(session.clickerAnswers["#00000001"][3].points, 0.25);
        // The deleted question: voters listed, nothing scored.
        QVERIFY(!session.clickerAnswers["#00000003"].contains(1));
        QVERIFY(!session.studentScores.contains("#00000003"));
        // Every question has an entry, not just the deleted one, so a value of false means present
        // and kept.
        QCOMPARE(session.deletedQuestions, (QMap<int, bool>{{1, true}, {2, false}, {3, false}}));
        // Voters of a deleted question are listed too, but the vote with an empty ID is not.
        QCOMPARE(session.votingClickers.keys(), (QStringList{"#00000001", "#00000002", "#00000003"}));
        // The vote as nine texts, with the raw answer first and the remote's ID at position 2.
        // Unlike clickerAnswers, this keeps the votes of deleted questions.
        QCOMPARE(session.questionVotes[1]["#00000003"],
                 (QStringList{"%ap%", "", "#00000003", "", "", "", "", "", ""}));
        // Position 7 holds the lto attribute, the name the remote was lent to; loanedClickers is
        // filled from the same name.
        QCOMPARE(session.questionVotes[2]["#00000001"].value(7), QStringLiteral("Ann"));
        QCOMPARE(session.loanedClickers, (QHash<QString, QString>{{"#00000001", "Ann"}}));
        // An answer without a remote is scored under the empty text.
        QVERIFY(session.studentScores.contains(QString()));
        // The two are #00000001 and the vote without an ID; the blank vote of #00000002 is not
        // counted.
        QCOMPARE(session.answeredCounts.value(2), 2);
    }

    // A BLANK key question keeps its correct-answer points among the
    // possible points; no answer is correct there, "BLANK" typed included,
    // neither as scored, nor in its counts, nor after a rescoring.
    void blankKeyQuestion()
    {
        // The key is spelled "Blank" and the listed response "BLANK", so the key has to be
        // recognised in any case of its letters.
        const QString path = write(
            QStringLiteral("part=\"0\" perf=\"0\" minrep=\"0\" spp=\"true\""),
            QStringLiteral("<p qn=\"Question 1\" idx=\"1\" qType=\"AN_QUIZ\" cans=\"Blank\" anspt=\"2\" "
                           "anypt=\"0\"><respLs><respR respLS=\"blank\" respS=\"BLANK\" respCP=\"1||0.00\"/>"
                           "<respR respLS=\"x\" respS=\"x\" respCP=\"1||0.00\"/></respLs>"
                           "<v id=\"#00000001\" ans=\"BLANK\"/><v id=\"#00000002\" ans=\"x\"/></p>") +
                choiceQuestion(2, "cans=\"A\" anspt=\"1\" anypt=\"0\" resp_a=\"1||1.00\"", {"#00000001=A"}));
        clsSession session(1, path, course.path(), QStringLiteral("L1402010900.xml"));
        // 2 points for the BLANK question, although nobody can earn them, plus 1 for question 2.
        QCOMPARE(session.getTotalPointsPossible(), 3.0);
        QCOMPARE(session.getStudentTotalScore("#00000001"), 1.0);
        QCOMPARE(session.clickerAnswers["#00000001"][1].points, 0.0);
        // The key word is not passed on as a correct answer; the text is empty.
        QCOMPARE(session.clickerAnswers["#00000001"][1].correctAnswer, QString());
        session.parseQuestionInfo();
        const QHash<QString, QStringList> info = session.questionInfo.value(1);
        QCOMPARE(info.value("PointsPossible"), QStringList{"2.00"});
        // One vote equals the key word and still the correct count is 0, while both votes are
        // counted as responses.
        QCOMPARE(info.value("CorrectResponseCount"), QStringList{"0"});
        QCOMPARE(info.value("ResponseCount"), QStringList{"2"});
        // Joining makes the check hold for an empty list as well as for a list of empty texts.
        QCOMPARE(session.getCorrectAnswers(1).join(QString()), QString());

        // Rescored with other points: still nothing for "BLANK", still
        // counted among the possible points.
        QVERIFY(session.setScoringSettings(3, 0, QStringLiteral("at least one question"), 0, 0));
        // A correct answer is now worth 3: question 2 gives #00000001 its 3 points, and both
        // questions together make 6 possible.
        QCOMPARE(session.getStudentTotalScore("#00000001"), 3.0);
        QCOMPARE(session.clickerAnswers["#00000001"][1].points, 0.0);
        QCOMPARE(session.getTotalPointsPossible(), 6.0);
    }

    void anyPointsFollowTheResponses()
    {
        // Given once, then inferred: a response worth 1.5 on a question whose
        // correct answer is worth 1 brings it from 1 down to 0.5.
        const QString path = write(
            QStringLiteral("part=\"0\" perf=\"0\" minrep=\"0\""),
            choiceQuestion(1, "anypt=\"1\" resp_a=\"1||1.00\"", {"#00000001=A"}) +
                choiceQuestion(2, "anspt=\"1\" resp_a=\"1||1.50\" resp_b=\"0||0.50\"", {"#00000001=A"}));
        // Question 2 has no anypt, so its value is worked out from the response list: 1.50 for
        // resp_a minus 1 for the correct answer leaves 0.5.
        clsSession session(1, path, course.path(), QStringLiteral("L1402010900.xml"));
        QCOMPARE(session.anyPoints, 0.5);
        QCOMPARE(session.questionInfo[2]["Average"].value(0), QStringLiteral("0.50"));
    }

    // Files written as the exporter writes them: the file's total for every
    // remote is the document's total, and each answer's points its score.
    void totalsMatchTheWrittenTotals_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("meeting with cap, loans, numeric, anonymous") << "L1309231102.xml";
        QTest::newRow("no correct answer, minimum 0") << "L1311051030.xml";
        QTest::newRow("converted log") << "L1310011415.xml";
    }
    void totalsMatchTheWrittenTotals()
    {
        QFETCH(QString, fixture);
        const QString path = sessionFixturePath(fixture);
        clsSession session(1, path, course.path(), fixture);
        QVERIFY(session.isValid());
        QDomDocument document;
        // The file is parsed a second time here, apart from the session, so the computed scores
        // are held against the attributes as written.
        QVERIFY(document.setContent(readFile(path)));
        int votes = 0;
        for (QDomElement p = document.documentElement().firstChildElement("p"); !p.isNull();
             p = p.nextSiblingElement("p")) {
            const int idx = p.attribute("idx").toInt();
            const bool deleted = p.attribute("isDel") == "Y";
            for (QDomElement v = p.firstChildElement("v"); !v.isNull(); v = v.nextSiblingElement("v")) {
                const QString id = v.attribute("id");
                // tscr is the remote's total for the whole file, so it is compared on votes of
                // deleted questions as well.
                QCOMPARE(session.getStudentTotalScore(id), v.attribute("tscr").toDouble());
                // Only votes that are scored are compared one by one; a deleted question has no
                // entry in clickerAnswers.
                if (!deleted && !v.attribute("ans").isEmpty())
                    QCOMPARE(session.clickerAnswers[id][idx].points, v.attribute("scr").toDouble());
                ++votes;
            }
        }
        // A fixture without votes would pass every comparison above by never reaching one.
        QVERIFY(votes > 0);
    }

    void meetingTotals()
    {
        clsSession session(3, sessionFixturePath("L1309231102.xml"), course.path(), "L1309231102.xml");
        // Students and voting remotes are different counts: five remotes voted, four are counted.
        // A lent remote such as #00000A12 is not counted.
        QCOMPARE(session.getNumberOfStudents(), 4);
        QCOMPARE(session.votingClickers.size(), 5);
        QCOMPARE(session.getTotalPointsPossible(), 5.0);
        QCOMPARE(session.getPerformancePointsPossible(), 3.0);
        QCOMPARE(session.getPerformanceMaxPoints(), 3.0);
        QCOMPARE(session.getParticipationPoints(), 2.0);
        double performance = 0;
        double participation = 0;
        // 2 performance and 1.5 participation points on average make 3.5, which is 70% of the 5
        // possible.
        QCOMPARE(session.getAverageScores(&performance, &participation), 3.5);
        QCOMPARE(performance, 2.0);
        QCOMPARE(participation, 1.5);
        QCOMPARE(session.getAveragePercentages(&performance, &participation), 70.0);
        // 2 of 3 points has no finite decimal form, so the expected value is computed; QCOMPARE
        // allows doubles a small relative difference.
        QCOMPARE(performance, 200.0 / 3.0);
        QCOMPARE(participation, 75.0);
        QCOMPARE(session.getLoanedClickers(), (QHash<QString, QString>{{"#00000A12", "Mary Major"}}));
        QVERIFY(!session.isClickerCounted("#00000A12"));
        QCOMPARE(session.clickerAnswers["#0A1B2C3D"][3].answer, QStringLiteral("-NA-"));
        QCOMPARE(session.clickerAnswers["#0A1B2C3D"][2].formattedAnswer, QStringLiteral("3.14"));

        clsSession legacy(4, sessionFixturePath("L1310011415.xml"), course.path(), "L1310011415.xml");
        // The maximum of 0 means no cap here as well, so 3 points remain possible.
        QCOMPARE(legacy.getTotalPointsPossible(), 3.0);
        QCOMPARE(legacy.getPerformanceMaxPoints(), 0.0);
        QCOMPARE(legacy.anyPoints, 1.0);
        QCOMPARE(legacy.getNumberOfStudents(), 2);
        QCOMPARE(legacy.votingClickers.size(), 3);
        QCOMPARE(legacy.getQuestionCount(), 2);
        QCOMPARE(legacy.computeMinReply(legacy.getParticipationRequirement()), 1);

        clsSession lent(5, sessionFixturePath("L1311051030.xml"), course.path(), "L1311051030.xml");
        // By borrower, the name is a lower-case key and the IDs come without "#". By remote, the
        // ID keeps its "#" and the name its case and accents.
        QCOMPARE(lent.getLoanedClickersByBorrower().value(QStringLiteral("doe, jane \"jd\"")),
                 QStringList{"00C0FFEF"});
        QCOMPARE(lent.getLoanedClickers().value("#00C0FFEE"), QStringLiteral("Zoë Ångström"));
    }

    void unreadableFileScoresAsEmpty()
    {
        // No test writes a file of this name, so the session has nothing to load.
        clsSession session(9, course.path() + "/SessionData/L0000000000.xml", course.path(),
                           "L0000000000.xml");
        QVERIFY(!session.isValid());
        QVERIFY(session.studentScores.isEmpty());
        QCOMPARE(session.getTotalPointsPossible(), 0.0);
        // Starting at 1 shows that the functions write their outputs even without students, and do
        // not leave them as they were.
        double performance = 1;
        double participation = 1;
        QCOMPARE(session.getAverageScores(&performance, &participation), 0.0);
        // Nothing is possible here, so a plain division would be 0 by 0; the percentages must be 0
        // and not NaN.
        QCOMPARE(session.getAveragePercentages(&performance, &participation), 0.0);
        QCOMPARE(performance, 0.0);
        QCOMPARE(participation, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestSessionScoring)
#include "tst_sessionscoring.moc"
