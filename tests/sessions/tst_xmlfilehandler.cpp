/*
 * Runs the stylesheets that XmlFileHandler supplies over small session documents and checks what
 * comes out. The helpers at the top fill a stylesheet's numbered placeholders, run it on an XML
 * string and hand back the output, and the test slots compare that output with a literal document.
 * Whole documents go through canonical() on both sides before they are compared. The slots share
 * no state except the constant sample shortAnswers, so each can run alone. Slots whose names end
 * in _data supply the rows for the slot of the same name without that ending.
 */
#include "domcompare.h"
#include "sessions/xmlfilehandler.h"
#include "support/workingfolder.h"

#include <QDomDocument>
#include <QtTest>

namespace {

// Fills %1 with the question number and %2 with the flag in a single arg() call, so the number has
// to be passed as a string. The caller gets the return code only if it passes status. Without it a
// failed run shows up only as unexpected output.
QString mark(const QString &xml, int idx, const QString &flag, int *status = nullptr)
{
    QString result;
    const int rc = XmlFileHandler::applyTemplate_xsl_xml_FromStrings(
        XmlFileHandler::getMarkQuestionStylesheet().arg(QString::number(idx), flag), xml, result);
    if (status)
        *status = rc;
    return result;
}

QString recalc(const QString &xml)
{
    QString result;
    const int rc = XmlFileHandler::applyTemplate_xsl_xml_FromStrings(
        XmlFileHandler::getRecalcMinrepStylesheet(), xml, result);
    // A failure comes back as text, for example "failed -100", so the comparison in the calling
    // test breaks and shows the code instead of an unexplained empty string.
    return rc == 0 ? result : QStringLiteral("failed %1").arg(rc);
}

QString minrepOf(const QString &xml)
{
    QDomDocument document;
    document.setContent(xml);
    // The default value tells a missing attribute apart from an empty one, which recalcMinrep()
    // needs to prove that minrep was not added.
    return document.documentElement().attribute(QStringLiteral("minrep"), QStringLiteral("<none>"));
}

// Question 1 starts with a response list that does not match its votes: it counts two for PARIS,
// while the votes are Paris, parma and Lyon. A list that was merely kept is therefore easy to tell
// from one rebuilt from the votes. Question 2 has no list and must stay untouched when question 1
// is processed.
const QString shortAnswers =
    QStringLiteral("<ssn minrep=\"1\">"
                   "<p idx=\"1\" qType=\"AN\" sig=\"16\" cans=\"PAR\"><cansLs><cansR cans=\"PAR\"/></cansLs>"
                   "<respLs><respR respLS=\"paris\" respS=\"PARIS\" respCP=\"2||1.50\"/></respLs>"
                   "<v id=\"#0000000A\" ans=\"Paris\" tm=\"1\"/><v id=\"#0000000B\" ans=\"parma\" tm=\"2\"/>"
                   "<v id=\"#0000000C\" ans=\"Lyon\" tm=\"3\"/></p>"
                   "<p idx=\"2\" qType=\"AN\" sig=\"16\"><v id=\"#0000000A\" ans=\"Rome\"/></p>"
                   "</ssn>");

// Here %1 is the question number and %2 the number of characters to keep. Failures are turned into
// text in the same way as in recalc().
QString significant(const QString &xml, int idx, int characters)
{
    QString result;
    const int rc = XmlFileHandler::applyTemplate_xsl_xml_FromStrings(
        XmlFileHandler::getSignificantCharactersStylesheet().arg(QString::number(idx),
                                                                 QString::number(characters)),
        xml, result);
    return rc == 0 ? result : QStringLiteral("failed %1").arg(rc);
}

} // namespace

class TestXmlFileHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void builtInNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The expected value comes from the getter itself, so these rows check only which
        // stylesheet a name leads to and not what the stylesheet contains.
        QTest::newRow("recalc") << "XSLT_For_RecalcMinrep" << XmlFileHandler::getRecalcMinrepStylesheet();
        QTest::newRow("recalc, other case")
            << "xslt_for_recalcMINREP" << XmlFileHandler::getRecalcMinrepStylesheet();
        QTest::newRow("characters") << "XSLT_For_SignificantCharacters"
                                    << XmlFileHandler::getSignificantCharactersStylesheet();
        QTest::newRow("remove remote")
            << "RemoveClickerQuestion.xslt" << XmlFileHandler::getRemoveClickerStylesheet();
        // An empty result means that no stylesheet is stored under the name. The marking
        // stylesheet needs a question number and a flag, so it is fetched through
        // getMarkQuestionStylesheet() as mark() does.
        QTest::newRow("mark has its own builder") << "MarkQuestion.xslt" << QString();
        QTest::newRow("unknown") << "nothing" << QString();
    }
    void builtInNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(XmlFileHandler::getBuiltInStylesheet(name), expected);
    }

    void failures()
    {
        // The starting text is a sentinel: after a run with an empty stylesheet it must still be
        // there, which shows that the output argument is left alone in that case.
        QString result = QStringLiteral("kept");
        QCOMPARE(
            XmlFileHandler::applyTemplate_xsl_xml_FromStrings(QString(), QStringLiteral("<ssn/>"), result),
            -100);
        QCOMPARE(result, QStringLiteral("kept"));
        QCOMPARE(XmlFileHandler::applyTemplate_xsl_xml_FromStrings(QStringLiteral("<xsl:stylesheet"),
                                                                   QStringLiteral("<ssn/>"), result),
                 -100);
        // A document that does not parse fails the run.
        QVERIFY(XmlFileHandler::applyTemplate_xsl_xml_FromStrings(XmlFileHandler::getRecalcMinrepStylesheet(),
                                                                  QStringLiteral("<ssn><p></ssn>"),
                                                                  result) != 0);
        // Only a non-zero code is required for a missing file, whereas the two stylesheet failures
        // above are pinned to -100.
        QVERIFY(XmlFileHandler::applyTemplate_xsl_xml_FromStringFile(
                    XmlFileHandler::getRecalcMinrepStylesheet(), QStringLiteral("/nonexistent/L1.xml"),
                    result) != 0);
        // Reading a missing file yields an empty string, so a caller cannot tell it from an empty
        // file by the result alone.
        QCOMPARE(XmlFileHandler::ReadFileToString(QStringLiteral("/nonexistent/L1.xml")), QString());
    }

    void fileForm()
    {
        WorkingFolder folder;
        const QString path = folder.filePath(QStringLiteral("L2401011000.xml"));
        // The accented letter becomes two bytes in UTF-8, so it shows whether the file is decoded
        // correctly. The percent sign in the rule must also survive. The stored minrep of 9 is
        // deliberately wrong: 100% of one undeleted question is 1.
        const QString text = QStringLiteral("<ssn minrep=\"9\" MinPart_S=\"100% of questions\">"
                                            "<p idx=\"1\" isDel=\"N\" qn=\"Qu\u00e9bec\"/></ssn>");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing flushes the buffered bytes to disk. Without it the reads below, which open the
        // file by path, could find it empty or cut short.
        file.close();
        QCOMPARE(XmlFileHandler::ReadFileToString(path), text);
        QString result;
        QCOMPARE(XmlFileHandler::applyTemplate_xsl_xml_FromStringFile(
                     XmlFileHandler::getRecalcMinrepStylesheet(), path, result),
                 0);
        QCOMPARE(canonical(result),
                 canonical(QStringLiteral("<ssn minrep=\"1\" MinPart_S=\"100% of questions\">"
                                          "<p idx=\"1\" isDel=\"N\" qn=\"Qu\u00e9bec\"/></ssn>")));
    }

    // Each row gives the rule text, the number of undeleted questions and the minrep expected
    // afterwards. The input document always starts with minrep 7, so an expected 7 means that the
    // rule was not applied.
    void recalcMinrep_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("undeleted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("75%, 3") << "at least 75% of the questions" << 3 << "2";
        QTest::newRow("75%, 4") << "at least 75% of the questions" << 4 << "3";
        // Half of 5 is 2.5 and the expected value is 2, so the fraction is dropped and not rounded
        // up. In the same way 75% of 3 is 2.25 and gives 2.
        QTest::newRow("50%, 5") << "at least 50% of the questions" << 5 << "2";
        QTest::newRow("100%") << "100% of questions" << 4 << "4";
        QTest::newRow("all but one") << "all but one question" << 3 << "2";
        // The subtraction is not held at zero: with no undeleted question, 0 - 1 gives -1.
        QTest::newRow("all but one of none") << "all but one question" << 0 << "-1";
        QTest::newRow("one") << "at least one question" << 5 << "1";
        // The capital letter keeps the rule from being recognised, so the 7 already in the
        // document stays.
        QTest::newRow("case counts") << "At least one question" << 5 << "7";
        QTest::newRow("no rule") << "" << 5 << "7";
    }
    void recalcMinrep()
    {
        QFETCH(QString, rule);
        QFETCH(int, undeleted);
        QFETCH(QString, expected);
        QString questions;
        for (int i = 0; i < undeleted; ++i)
            questions += QStringLiteral("<p idx=\"%1\" isDel=\"N\"/>").arg(i + 1);
        // Deleted and unmarked questions are not counted.
        questions += QStringLiteral("<p idx=\"90\" isDel=\"Y\"/><p idx=\"91\"/>");
        // An empty rule leaves the attribute out altogether, so the "no rule" row tests a missing
        // MinPart_S and not an empty one.
        const QString ruleAttribute =
            rule.isEmpty() ? QString() : QStringLiteral(" MinPart_S=\"%1\"").arg(rule);
        const QString xml = QStringLiteral("<ssn minrep=\"7\"%1>%2</ssn>").arg(ruleAttribute, questions);
        QCOMPARE(minrepOf(recalc(xml)), expected);
        // Without minrep nothing is added.
        QCOMPARE(minrepOf(recalc(QStringLiteral("<ssn%1>%2</ssn>").arg(ruleAttribute, questions))),
                 QStringLiteral("<none>"));
    }

    void markQuestion_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("idx");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("expected");
        // The comment node and the nested vote are there to show that everything outside the
        // marked question is copied through unchanged.
        const QString two = QStringLiteral("<ssn><!--c--><p idx=\"1\" isDel=\"N\" qn=\"a\"><v id=\"#1\"/></p>"
                                           "<p idx=\"2\" isDel=\"N\" qn=\"b\"/></ssn>");
        QTest::newRow("delete") << two << 2 << "Y"
                                << "<ssn><!--c--><p idx=\"1\" isDel=\"N\" qn=\"a\"><v id=\"#1\"/></p>"
                                   "<p idx=\"2\" qn=\"b\" isDel=\"Y\"/></ssn>";
        // A number that matches no question is not an error: the status is still 0 and the
        // document comes back as it was.
        QTest::newRow("no such question") << two << 5 << "Y" << two;
        QTest::newRow("mark was absent") << "<ssn><p idx=\"1\" qn=\"a\"/></ssn>" << 1 << "Y"
                                         << "<ssn><p idx=\"1\" qn=\"a\" isDel=\"Y\"/></ssn>";
        QTest::newRow("restore") << "<ssn><p idx=\"3\" isDel=\"Y\"/></ssn>" << 3 << "N"
                                 << "<ssn><p idx=\"3\" isDel=\"N\"/></ssn>";
    }
    void markQuestion()
    {
        QFETCH(QString, input);
        QFETCH(int, idx);
        QFETCH(QString, flag);
        QFETCH(QString, expected);
        // Starting from -1 means that the check for 0 passes only if mark() really stored the
        // return code.
        int status = -1;
        const QString result = mark(input, idx, flag, &status);
        QCOMPARE(status, 0);
        QCOMPARE(canonical(result), canonical(expected));
    }

    void significantCharacters()
    {
        // Three characters: answers cut, originals kept, responses regrouped.
        const QString cut = significant(shortAnswers, 1, 3);
        // Cut to three characters, Paris and parma become Par and par, which count as one response
        // regardless of case. This gives PAR with 2 votes and LYO with 1, listed in alphabetical
        // order. The old list with its 1.50 is gone, sig becomes 3, and ansO holds each answer as
        // it was received.
        QCOMPARE(canonical(cut),
                 canonical(QStringLiteral(
                     "<ssn minrep=\"1\">"
                     "<p idx=\"1\" qType=\"AN\" sig=\"3\" cans=\"PAR\"><cansLs><cansR cans=\"PAR\"/></cansLs>"
                     "<v id=\"#0000000A\" tm=\"1\" ansO=\"Paris\" ans=\"Par\"/>"
                     "<v id=\"#0000000B\" tm=\"2\" ansO=\"parma\" ans=\"par\"/>"
                     "<v id=\"#0000000C\" tm=\"3\" ansO=\"Lyon\" ans=\"Lyo\"/>"
                     "<respLs><respR respS=\"LYO\" respLS=\"lyo\" respCP=\"1,0.00\"/>"
                     "<respR respS=\"PAR\" respLS=\"par\" respCP=\"2,0.00\"/></respLs></p>"
                     "<p idx=\"2\" qType=\"AN\" sig=\"16\"><v id=\"#0000000A\" ans=\"Rome\"/></p>"
                     "</ssn>")));
        // Back to more characters: the received answers come back from ansO.
        const QString restored = significant(cut, 1, 16);
        // This run starts from the cut document, where ans holds only "Par" and "par". The full
        // words can come only from ansO, and with 16 characters Paris and parma separate again
        // into one vote each.
        QCOMPARE(
            canonical(restored),
            canonical(QStringLiteral(
                "<ssn minrep=\"1\">"
                "<p idx=\"1\" qType=\"AN\" sig=\"16\" cans=\"PAR\"><cansLs><cansR cans=\"PAR\"/></cansLs>"
                "<v id=\"#0000000A\" tm=\"1\" ansO=\"Paris\" ans=\"Paris\"/>"
                "<v id=\"#0000000B\" tm=\"2\" ansO=\"parma\" ans=\"parma\"/>"
                "<v id=\"#0000000C\" tm=\"3\" ansO=\"Lyon\" ans=\"Lyon\"/>"
                "<respLs><respR respS=\"LYON\" respLS=\"lyon\" respCP=\"1,0.00\"/>"
                "<respR respS=\"PARIS\" respLS=\"paris\" respCP=\"1,0.00\"/>"
                "<respR respS=\"PARMA\" respLS=\"parma\" respCP=\"1,0.00\"/></respLs></p>"
                "<p idx=\"2\" qType=\"AN\" sig=\"16\"><v id=\"#0000000A\" ans=\"Rome\"/></p>"
                "</ssn>")));
        // The same number again changes nothing.
        QCOMPARE(canonical(significant(restored, 1, 16)), canonical(restored));
        // Longer than every answer: answers stay, ansO is added.
        const QString longer = significant(shortAnswers, 2, 40);
        // Rome has 4 characters, fewer than the 40 asked for, so ans stays whole. The response
        // entry ROME is created although question 2 had no list before.
        QVERIFY(longer.contains(QLatin1String("ansO=\"Rome\"")));
        QVERIFY(longer.contains(QLatin1String("ans=\"Rome\"")));
        QVERIFY(longer.contains(QLatin1String("respS=\"ROME\"")));
    }

    void removeClickerTakesIdsAsParameters()
    {
        // The last ID contains quotes on purpose. Pasted into a quoted XPath comparison it would
        // read @id='x' or '1'='1', which is true for every vote, so it shows whether IDs are
        // passed as values.
        const QString xml = QStringLiteral("<ssn><p idx=\"1\"><v id=\"#0000000A\"/><v id=\"#A\"/>"
                                           "<v id=\"#0000000B\"/><v id=\"x' or '1'='1\"/></p></ssn>");
        QString result;
        QCOMPARE(XmlFileHandler::applyTemplate_xsl_xml_FromStrings(
                     XmlFileHandler::getBuiltInStylesheet(QStringLiteral("RemoveClickerQuestion.xslt")), xml,
                     result,
                     {{QStringLiteral("firstId"), QStringLiteral("#0000000A")},
                      {QStringLiteral("secondId"), QStringLiteral("#A")}}),
                 0);
        // Both IDs are removed in one run, and the other two votes stay.
        QCOMPARE(canonical(result),
                 canonical(QStringLiteral(
                     "<ssn><p idx=\"1\"><v id=\"#0000000B\"/><v id=\"x' or '1'='1\"/></p></ssn>")));
        // An ID that looks like an expression is only a value.
        QCOMPARE(XmlFileHandler::applyTemplate_xsl_xml_FromStrings(
                     XmlFileHandler::getRemoveClickerStylesheet(), xml, result,
                     {{QStringLiteral("firstId"), QStringLiteral("x' or '1'='1")},
                      {QStringLiteral("secondId"), QStringLiteral("x' or '1'='1")}}),
                 0);
        // Only the vote whose ID equals the whole text is gone. Had the text been evaluated as a
        // condition, all four votes would have been removed.
        QCOMPARE(canonical(result),
                 canonical(QStringLiteral("<ssn><p idx=\"1\"><v id=\"#0000000A\"/><v id=\"#A\"/>"
                                          "<v id=\"#0000000B\"/></p></ssn>")));
    }
};

// Nothing here needs widgets, so a QCoreApplication is enough. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestXmlFileHandler)
#include "tst_xmlfilehandler.moc"
