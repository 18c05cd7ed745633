// Session files damaged or crafted: read without a crash, and their odd
// shapes scored as any other file. How the large shapes scale is shown by
// bench_course_load.

#include "sessions/clssession.h"
#include "sessions/sessionfiles.h"

#include <QtTest>

namespace {

// The fallback test spells out the same stem with the extension .xraw for the live copy, so the
// two names have to change together.
const QString sessionName = QStringLiteral("L2401081000.xml");
const QString root = QStringLiteral("part=\"0\" perf=\"0\" minrep=\"1\"");

// Pads to eight hex digits and uppercases them: remote(1) is "#0000A001" and remote(10) is
// "#0000A00A". Writer and assertions both go through here, so a vote and the lookup of its score
// always use the same id.
QString remote(int i)
{
    return QStringLiteral("#%1").arg(0xA000 + i, 8, 16, QLatin1Char('0')).toUpper();
}

// The same answer goes into ans and fans. Both values are passed in a single arg() call, so a
// percent sign inside an answer would not be taken for a placeholder.
QString vote(int i, const QString &answer)
{
    return QStringLiteral("  <v id=\"%1\" ans=\"%2\" fans=\"%2\" tm=\"1\"/>\n").arg(remote(i), answer);
}

// Elements nested depth deep inside one question.
QByteArray nestedSession(int depth)
{
    QByteArray inner;
    // A level takes seven bytes, three to open and four to close, so eight per level holds the
    // whole nest without regrowing: 175000 of 200000 bytes at 25000 levels.
    inner.reserve(depth * 8);
    for (int i = 0; i < depth; ++i)
        inner += "<x>";
    for (int i = 0; i < depth; ++i)
        inner += "</x>";
    // The vote stands before the nest, so a reader going through the file in order meets a
    // scorable answer before it reaches the depth that makes it refuse.
    return sessionXml(root, QStringLiteral("<p qn=\"Q\" idx=\"1\" qType=\"MC\" cans=\"A\" anspt=\"1\" "
                                           "resp_a=\"1||1.00\">\n") +
                                vote(1, QStringLiteral("A")) + QString::fromLatin1(inner) +
                                QStringLiteral("</p>\n"));
}

} // namespace

// Each test builds its file in a WorkingFolder of its own and opens a clsSession on it, so the
// tests share no files and can run in any order. A refused file has to show as an invalid session
// with zero scores and a load message giving the reason.
class TestHostileSessionFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    // The expected figures are the written number held to 1 through 16: 17 and everything larger
    // become 16, -4 becomes 1, and 3 stays as it is. The largest row does not fit in 32 bits, so
    // it also covers a number that fails plain int conversion.
    void significantFiguresOutsideTheWrittenRange_data()
    {
        QTest::addColumn<QString>("sig");
        QTest::addColumn<int>("figures");
        QTest::newRow("two thousand million") << "2000000000" << 16;
        QTest::newRow("four hundred million") << "400000000" << 16;
        QTest::newRow("beyond an unsigned int") << "99999999999" << 16;
        QTest::newRow("one past the range") << "17" << 16;
        QTest::newRow("negative") << "-4" << 1;
        QTest::newRow("within the range") << "3" << 3;
    }
    void significantFiguresOutsideTheWrittenRange()
    {
        QFETCH(QString, sig);
        QFETCH(int, figures);
        WorkingFolder folder;
        // Fifteen significant digits, which is what the threshold in the last check of this test
        // depends on.
        const QString value = QStringLiteral("3.14159265358979");
        const QString question =
            QStringLiteral(
                "<p qn=\"Q\" idx=\"1\" qType=\"NU\" sig=\"%1\" cans=\"%2\" anspt=\"1\" anypt=\"0\">\n"
                "  <respLs><respR respLS=\"%2\" respS=\"%2\" respCP=\"1||1.00\"/></respLs>\n")
                .arg(sig, value) +
            vote(1, value) + QStringLiteral("</p>\n");
        const QString path = writeSessionFile(folder.path(), sessionName, sessionXml(root, question));
        clsSession session(1, path, folder.path(), sessionName);
        QVERIFY(session.isValid());
        QCOMPARE(session.getSigCharacters(1), figures);
        const ClickerAnswer answer = session.clickerAnswers.value(remote(1)).value(1);
        QCOMPARE(answer.formattedAnswer, clsSession::formatSignificant(value.toDouble(), figures));
        // At this point the points come from the response entry in the file, so the score is 1.0
        // whatever the figures are. Only the new scoring settings below make the figures matter.
        QCOMPARE(session.getStudentTotalScore(remote(1)), 1.0);
        QStringList values;
        QStringList correct;
        QVERIFY(session.getQuestionProperties(1, &values, &correct));
        QCOMPARE(values.value(7), QString::number(figures));
        // The editors read it the same way: the regrouped response is the
        // correct text only where the figures keep all fifteen of its digits.
        QVERIFY(session.setScoringSettings(2, 0, QStringLiteral("at least one question"), 0, 0));
        // The rows held to 16 figures score 2.0; those with 1 and 3 figures lose digits, no longer
        // match the correct text and score 0.0.
        QCOMPARE(session.getStudentTotalScore(remote(1)), figures >= 15 ? 2.0 : 0.0);
    }

    // The two depths lie on either side of the limit without fixing its exact value.
    void deepNestingIsRefusedLikeADamagedFile_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("valid");
        QTest::newRow("within the limit") << 200 << true;
        QTest::newRow("25000 levels") << 25000 << false;
    }
    void deepNestingIsRefusedLikeADamagedFile()
    {
        QFETCH(int, depth);
        QFETCH(bool, valid);
        WorkingFolder folder;
        const QByteArray bytes = nestedSession(depth);
        const QString path = writeSessionFile(folder.path(), sessionName, bytes);
        clsSession session(1, path, folder.path(), sessionName);
        QCOMPARE(session.isValid(), valid);
        // Must come before the votes are removed below, since that call takes away the answer
        // being scored here.
        QCOMPARE(session.getStudentTotalScore(remote(1)), valid ? 1.0 : 0.0);
        // The document road refuses the same files.
        QCOMPARE(session.removeClickerVotes(remote(1)), valid);
        if (!valid) {
            QVERIFY(session.loadMessage().contains(QStringLiteral("nested deeper")));
            // A refused edit must leave the damaged file byte for byte as it was.
            QCOMPARE(readFile(path), bytes);
        }
        // Holds for both rows: neither a successful edit nor a refused one leaves a parsed
        // document in the session.
        QVERIFY(session.document.isNull());
    }

    void deeplyNestedFileFallsBackToItsLiveCopy()
    {
        WorkingFolder folder;
        const QString path = writeSessionFile(folder.path(), sessionName, nestedSession(25000));
        // Same folder and stem as the refused file, with a single level of nesting, so the copy is
        // readable and the score of 1.0 can only come from it.
        writeSessionFile(folder.path(), QStringLiteral("L2401081000.xraw"), nestedSession(1));
        clsSession session(1, path, folder.path(), sessionName);
        QVERIFY(session.isValid());
        QVERIFY(session.isFromLiveCopy());
        QCOMPARE(session.getStudentTotalScore(remote(1)), 1.0);
        QCOMPARE(session.parsedDocument().documentElement().tagName(), QStringLiteral("ssn"));
    }

    void manyAttributesOnOneQuestion_data()
    {
        QTest::addColumn<int>("choices");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a thousand") << 1000 << true;
        // Past what any session element has: refused like a damaged file.
        QTest::newRow("five thousand") << 5000 << false;
    }
    // Choice i carries i % 4 quarter points, so x21 is written as "1||0.25". Remote i votes for
    // choice i * 7; the highest is x273, so every vote names a listed choice in both rows. Remote
    // 3 votes x21 and must get 0.25.
    void manyAttributesOnOneQuestion()
    {
        QFETCH(int, choices);
        QFETCH(bool, valid);
        WorkingFolder folder;
        QString attributes;
        for (int i = 0; i < choices; ++i)
            attributes +=
                QStringLiteral(" resp_x%1=\"%2||%3\"").arg(i).arg(i % 2).arg(i % 4 * 0.25, 0, 'f', 2);
        QString votes;
        for (int i = 0; i < 40; ++i)
            votes += vote(i, QStringLiteral("x%1").arg(i * 7));
        const QString question =
            QStringLiteral("<p qn=\"Q\" idx=\"1\" qType=\"MC\" cans=\"x0\" anspt=\"1\" anypt=\"0\"%1>\n")
                .arg(attributes) +
            votes + QStringLiteral("</p>\n");
        const QString path = writeSessionFile(folder.path(), sessionName, sessionXml(root, question));
        clsSession session(1, path, folder.path(), sessionName);
        QCOMPARE(session.isValid(), valid);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(session.getStudentTotalScore(remote(i)), valid ? i * 7 % 4 * 0.25 : 0.0);
        // One entry per listed choice, although only 40 of them received a vote.
        QCOMPARE(session.getResponseDistribution(1, nullptr).size(), valid ? choices : 0);
        if (!valid)
            QVERIFY(session.loadMessage().contains(QStringLiteral("attributes")));
    }

    // Response i is worth i % 3 halves, giving 0, 0.5 or 1 point, and remote i is the only one to
    // send it. The votes use the uppercase spelling found in respS, while respLS and cans hold the
    // lowercase one.
    void typedQuestionWithManyDistinctResponses()
    {
        WorkingFolder folder;
        constexpr int responses = 3000;
        QString items;
        for (int i = 0; i < responses; ++i)
            items += QStringLiteral("   <respR respLS=\"w%1\" respS=\"W%1\" respCP=\"1||%2\"/>\n")
                         .arg(i)
                         .arg(i % 3 * 0.5, 0, 'f', 2);
        // A response listed twice: its first entry gives the points.
        items += QStringLiteral("   <respR respLS=\"w1\" respS=\"W1\" respCP=\"1||9.00\"/>\n");
        QString votes;
        for (int i = 0; i < responses; ++i)
            votes += vote(i, QStringLiteral("W%1").arg(i));
        const QString question = QStringLiteral("<p qn=\"Q\" idx=\"1\" qType=\"AN\" cans=\"w0\" anspt=\"1\" "
                                                "anypt=\"0\">\n  <respLs>\n") +
                                 items + QStringLiteral("  </respLs>\n") + votes + QStringLiteral("</p>\n");
        const QString path = writeSessionFile(folder.path(), sessionName, sessionXml(root, question));
        clsSession session(1, path, folder.path(), sessionName);
        QVERIFY(session.isValid());
        // A step of seven still meets all three point values: responses 0, 7 and 14 are worth 0,
        // 0.5 and 1.
        for (int i = 0; i < responses; i += 7)
            QCOMPARE(session.getStudentTotalScore(remote(i)), i % 3 * 0.5);
        // The loop above skips remote 1, the one whose response is listed twice. A lookup in which
        // the last entry won would give 9 here.
        QCOMPARE(session.getStudentTotalScore(remote(1)), 0.5);
        // Rescoring reads the same.
        double performance = 0;
        session.getAverageScores(&performance, nullptr);
        QCOMPARE(session.getStudentTotalScore(remote(2)), 1.0);
        QCOMPARE(session.getNumberOfStudents(), responses);
    }
};

// Runs on a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestHostileSessionFiles)
#include "tst_hostilesessionfiles.moc"
