/*
 * Checks the way from a session log to its XML document: splitting log lines into cells, building
 * the root and question elements, converting a whole log file, and writing the result together
 * with a second copy. The smaller tests drive ClsXml with hand-made lines and tables, while the
 * conversion tests put real files into a WorkingFolder and run CsvProcessingThread on them. Tables
 * and logs share one layout: three leading cells, then six per question, so question n (from 0)
 * starts at cell 3 + 6n in header, response and remote rows alike. Tests share no state but the
 * constant legacyLog, so they do not depend on their order.
 */
#include "domcompare.h"
#include "sessions/clsxml.h"
#include "sessions/csvprocessingthread.h"
#include "support/workingfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// One question block of a header line: the value and five blanks.
QStringList block(const QString &value)
{
    // The length of six matters more than the blanks: it puts the next block's name six cells
    // further on, at 9 after 3 and at 15 after 9. A cell more or less here would shift the later
    // questions away from their response and remote cells.
    return QStringList{value,
                       QStringLiteral(" "),
                       QStringLiteral(" "),
                       QStringLiteral(" "),
                       QStringLiteral(" "),
                       QStringLiteral(" ")};
}

// An old session log: MC with correct answer B, anonymous NU, a demographic
// question, then a short-answer question; one remote lent to a student
// whose name holds a comma.
const char *legacyLog =
    "Scoring,Performance = 1,Participation = 1,Min Reply = 2,Min Correct = 0,\"Bio, Monday\"\n"
    "Question, , , \"Question 1|MC|0\", Score, Final Answer Time, Number of Attempts, First Response, Time, "
    "\"Question 2|NU|3|AP\", Score, Final Answer Time, Number of Attempts, First Response, Time, "
    "\"Demographics Question 1|MC|0\", Score, Final Answer Time, Number of Attempts, First Response, Time, "
    "\"|AN|16\", Score, Final Answer Time, Number of Attempts, First Response, Time, \n"
    "Start Time, , , 11:02:00, , , , , ,11:04:00, , , , , ,11:05:00, , , , , ,11:06:00, , , , , ,\n"
    "Stop Time, , ,11:03:00, , , , , ,11:04:30, , , , , ,11:05:30, , , , , ,11:07:00, , , , , ,\n"
    "Correct Answer, , ,B, , , , , , , , , , , , , , , , , ,PARIS, , , , , ,\n"
    "\n"
    "Response A, , ,1, , , , , , , , , , , , , , , , , , , , , , , ,\n"
    "Response B, , ,1, , , , , , , , , , , , , , , , , , , , , , , ,\n"
    "Response 3.14, , , , , , , , ,2,0.00, , , , , , , , , , , , , , , , ,\n"
    "Response Paris, , , , , , , , , , , , , , , , , , , , ,1,2.00, , , , ,\n"
    "Response paris, , , , , , , , , , , , , , , , , , , , ,1,1.00, , , , ,\n"
    "Response Rome, , , , , , , , , , , , , , , , , , , , ,0,0.00, , , , ,\n"
    "#0A1B2C3D,\"Smith, Jo\", 3,B,1.00,3.50,2,A,1.25,%ap%,0.00,2.00,1,%ap%,2.00,A,0.00,1.00,1,A,1.00,"
    "Paris,2.00,4.00,1,Paris,4.00,\n"
    "#00000A11,\"\", 1, , , , , , ,%ap%,0.00,2.50,1,%ap%,2.50, , , , , , ,paris,2.00,5.00,1,paris,5.00,\n"
    "#00000B22,\"\", 0,A,0.00,1.00,1,A,1.00\n";

// Index counts from 0 in document order, while the idx attribute in the file counts from 1. An
// index past the end gives a null element whose attributes read as empty, so a question that was
// not written shows up as a failed comparison and not as a crash.
QDomElement questionAt(const QDomDocument &doc, int index)
{
    return doc.documentElement().elementsByTagName(sessionfile::tagP).at(index).toElement();
}

// A file that cannot be opened or parsed is not reported here: the caller gets a document without
// a root, and its first check on the root's tag name fails.
QDomDocument parse(const QString &path)
{
    QDomDocument doc;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        doc.setContent(&file);
    return doc;
}

} // namespace

// The private slots are the tests; Qt Test finds them through the meta-object and calls a slot
// named like a test plus _data first, to fill that test's table of rows.
class TestClsXml : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { WorkingFolder::quietDebugLog(); }

    void namingConventionComesFirst()
    {
        // The root is created first but appended after the comments, because writeNamingConvention
        // adds to the document where it stands at the time of the call. Appending the root earlier
        // would put it before the comments and fail the lastChild check below.
        QDomDocument doc;
        QDomElement root = doc.createElement(sessionfile::tagSsn);
        ClsXml writer;
        writer.writeNamingConvention(doc);
        doc.appendChild(root);
        const QStringList comments = commentsOf(ClsXml::fileText(doc));
        // The sum gives 43 comments by group: index 0 is the banner, 1 to 34 the tag explanations,
        // 35 and 36 the next two, 37 to 41 the group of five, and 42 the closing line. The checks
        // below pick entries by these positions, so a comment added to one group moves the indexes
        // after it.
        QCOMPARE(comments.size(), 1 + 34 + 2 + 5 + 1);
        QCOMPARE(comments.first(), QStringLiteral("**************** Naming Convention **********"));
        QCOMPARE(comments.at(1), QStringLiteral("qn : Question Name"));
        // Index 34 is the last of the 34 explanations, so together with the check at index 1 it
        // pins both ends of that group.
        QCOMPARE(comments.at(34),
                 QStringLiteral("anypt : this tag will be used to store response any choice points"));
        QCOMPARE(comments.at(40), QStringLiteral("11 - Hour"));
        // The closing line is 42 asterisks with no text; its length is compared too.
        QCOMPARE(comments.last(), QString(42, QLatin1Char('*')));
        QVERIFY(doc.lastChild().isElement());
        // CR LF line ends, no declaration.
        const QByteArray text = ClsXml::fileText(doc);
        QVERIFY(text.contains("-->\r\n<!--"));
        QVERIFY(!text.contains("<?xml"));
        // With the CR LF pairs taken out, a line feed left over would be one written without its
        // carriage return. The contains check above would not notice such a mixture.
        QVERIFY(!QByteArray(text).replace("\r\n", "").contains('\n'));
    }

    void rootFromScoringLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("logPath");
        // The expected text is five attributes joined by single blanks, so an empty attribute
        // shows as two blanks in a row or as one at the end. Trimming these strings would hide a
        // name or date that should be empty.
        QTest::addColumn<QString>("expected"); // perf part minrep ssnn cdts
        // The date part comes from the file name: of L1309231102 the first six digits, 130923, are
        // kept and the last four dropped. The quotes around the name are removed.
        QTest::newRow("legacy with name")
            << QStringList{QStringLiteral("Scoring,Performance = 1,Participation = 1,Min Reply = 2,"
                                          "Min Correct = 0,\"Dr. Who\"")}
            << QStringLiteral("/c/SessionData/L1309231102.csv") << QStringLiteral("1 1 2 Dr. Who 130923");
        // Negative and fractional figures pass through as text. Without a log path there is no
        // date, so the expected string ends in two blanks, one for the empty name and one for the
        // empty date.
        QTest::newRow("live empty name")
            << QStringList{QStringLiteral("Scoring,Performance = -1,Participation = 2.5,Min Reply = 3,"
                                          "Min Correct = 0,\"\"")}
            << QString() << QStringLiteral("-1 2.5 3  ");
        // Both lines go to the same root. The second replaces all three figures, and as it carries
        // no name it also clears the one the first line had set, which leaves the name empty
        // before 140102.
        QTest::newRow("second line wins")
            << QStringList{QStringLiteral("Scoring,Performance = 1,Participation = 1,Min Reply = 2,Name"),
                           QStringLiteral("Scoring,Performance = 4,Participation = 0,Min Reply = 1")}
            << QStringLiteral("L1401020304.csv") << QStringLiteral("4 0 1  140102");
        // A name counts only if no figure follows it: here Performance comes after Name and the
        // session name ends up empty.
        QTest::newRow("name then value clears it")
            << QStringList{QStringLiteral("Scoring,Name,Performance = 2,Participation = 1,Min Reply = 1")}
            << QString() << QStringLiteral("2 1 1  ");
    }
    void rootFromScoringLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, logPath);
        QFETCH(QString, expected);
        QDomDocument doc;
        QDomElement root = doc.createElement(sessionfile::tagSsn);
        ClsXml writer;
        // Root and writer are kept across the lines of one row on purpose, so that what an earlier
        // line left behind is there to be overwritten or cleared by the next.
        for (const QString &line : lines)
            writer.formatRootNode(root, line, QStringLiteral(" at least one question "), logPath,
                                  QStringLiteral("u-u-i-d"), false, QStringLiteral("key.db"), QString());
        const QString got =
            QStringList{root.attribute(sessionfile::tagPerf), root.attribute(sessionfile::tagPart),
                        root.attribute(sessionfile::tagMinrep), root.attribute(sessionfile::tagSsnn),
                        root.attribute(sessionfile::tagCdts)}
                .join(QLatin1Char(' '));
        QCOMPARE(got, expected);
        // The requirement text was passed with a blank at both ends and has to come out trimmed.
        QCOMPARE(root.attribute(sessionfile::tagMinPartS), QStringLiteral("at least one question"));
        QCOMPARE(root.attribute(sessionfile::tagSpp), QStringLiteral("false"));
        // The key file name was passed, but with the self-paced argument false it must not reach
        // the file. The comparison accepts an absent attribute as well as an empty one, since both
        // read as an empty string.
        QCOMPARE(root.attribute(sessionfile::tagAkfile), QString());
        QCOMPARE(root.attribute(sessionfile::tagSuuid), QStringLiteral("u-u-i-d"));
    }

    void questionCellParts_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected"); // qn qType sig isap isspp isDel
        // AP sets the first of the three flags to Y, and the 3 replaces the default figure of 16.
        QTest::newRow("numeric anonymous") << "Question 2|NU|3|AP"
                                           << "Question 2|NU|3|Y|N|N";
        // A bare name shows the defaults for whatever is left out: type MC, figure 16 and three
        // times N.
        QTest::newRow("defaults") << "Question 1"
                                  << "Question 1|MC|16|N|N|N";
        // An empty name is replaced by one made from the question's position, here Question 1, and
        // the type is raised to upper case.
        QTest::newRow("empty name") << "|an|5"
                                    << "Question 1|AN|5|N|N|N";
        // Blanks around the parts are trimmed, SPP sets the second flag and YY the third. The 17
        // is not taken over, unlike the 3 and 5 in the rows above, so the figure stays at 16.
        QTest::newRow("old flags") << " Q | LA | SPP | YY | 17 "
                                   << "Q|LA|16|N|Y|Y";
        // A type with an underscore has to survive whole and must not be shortened to AN.
        QTest::newRow("quiz") << "Question 9|AN_QUIZ|16"
                              << "Question 9|AN_QUIZ|16|N|N|N";
        // A 0 counts as not given, so the result is 16 and not 0. The headers in legacyLog use
        // this form for their MC questions.
        QTest::newRow("zero figures stay default") << "Question 1|MC|0"
                                                   << "Question 1|MC|16|N|N|N";
    }
    void questionCellParts()
    {
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        QDomDocument doc;
        QDomElement root = doc.createElement(sessionfile::tagSsn);
        doc.appendChild(root);
        ClsXml::LogTable table;
        // The smallest table that yields a question: three leading cells, one block, and the line
        // end as a cell of its own. Response and remote rows stay empty, so the question has to be
        // written from its header cell alone.
        table.questionCells = QStringList{"Question", " ", " "} + block(cell) + QStringList{"\n"};
        ClsXml writer;
        writer.buildPollingAndVotes(doc, root, table);
        const QDomElement q = questionAt(doc, 0);
        QVERIFY(!q.isNull());
        const QString got =
            QStringList{q.attribute(sessionfile::tagQn),    q.attribute(sessionfile::tagQType),
                        q.attribute(sessionfile::tagSig),   q.attribute(sessionfile::tagIsap),
                        q.attribute(sessionfile::tagIsspp), q.attribute(sessionfile::tagIsDel)}
                .join(QLatin1Char('|'));
        QCOMPARE(got, expected);
        QCOMPARE(q.attribute(sessionfile::tagIdx), QStringLiteral("1"));
    }

    // Rows end where their last question was: each column sees the rows
    // that reach it and only those, with their own labels.
    void rowsEndingAtDifferentColumns()
    {
        // The table is filled by hand instead of from log text, so the row lengths are exactly
        // those given here. That matters because the test is about rows that stop before a
        // question's first cell.
        QDomDocument doc;
        QDomElement root = doc.createElement(sessionfile::tagSsn);
        doc.appendChild(root);
        ClsXml::LogTable table;
        table.questionCells = QStringList{"Question", " ", " "} + block("Q1|MC") + block("Q2|AN") +
                              block("Q3|MC") + QStringList{"\n"};
        // Six blanks skip one question: three leading cells and one blank list reach cell 9, and a
        // second blank list reaches cell 15.
        const QStringList blank{" ", " ", " ", " ", " ", " "};
        // Columns: Q1 count 3 and points 4, Q2 at 9 and 10, Q3 at 15 and 16.
        table.responseRows = {QStringList{"Response A", " ", " ", "4"},
                              QStringList{"Response Paris", " ", " "} + blank + QStringList{"2", "1.00"},
                              QStringList{"Response B", " ", " "} + blank + blank + QStringList{"5", "2.00"},
                              QStringList{"Response Rome", " ", " "} + blank + QStringList{"1", "0.50"}};
        // Remote #1 has nine cells, 0 to 8, and so ends just before question 2 begins at 9. Remote
        // #2 leaves question 1 blank, answers Rome from cell 9 and B from cell 15.
        table.remoteRows = {QStringList{"#1", "", "0", "A", "0", "1", "1", "A", "1"},
                            QStringList{"#2", "", "0"} + blank +
                                QStringList{"Rome", "0", "1", "1", "Rome", "1"} +
                                QStringList{"B", "2", "1", "1", "B", "1"}};
        ClsXml().buildPollingAndVotes(doc, root, table);

        const QDomElement q1 = questionAt(doc, 0);
        // The Response A row ends right after its count, so there is no points cell and the value
        // is the bare 4. With a points cell it would be count and points joined by two bars, as in
        // 5||2.00 for question 3.
        QCOMPARE(q1.attribute(QStringLiteral("resp_a")), QStringLiteral("4"));
        // The Response B row does pass through cell 3, but with a blank there, so question 1 keeps
        // its default for B and does not pick up the 5 meant for question 3.
        QCOMPARE(q1.attribute(QStringLiteral("resp_b")), sessionfile::defaultResponse);
        // Both remotes count: #2 reaches question 1 with blank cells, and blanks still give a vote
        // element. What leaves a remote out is a row that ends too early.
        QCOMPARE(q1.elementsByTagName(sessionfile::tagV).size(), 2);
        QCOMPARE(q1.firstChildElement(sessionfile::tagV).attribute(sessionfile::tagAns), QStringLiteral("A"));

        const QDomElement q2 = questionAt(doc, 1);
        const QDomElement responses = q2.firstChildElement(sessionfile::tagRespLs);
        // Paris and Rome have figures at cell 9. The Response B row is blank there and must not
        // become a typed answer of question 2.
        QCOMPARE(responses.elementsByTagName(sessionfile::tagRespR).size(), 2);
        // This attribute holds the answer in lower case, while tagRespS, checked below for Rome,
        // keeps the spelling of the row label.
        QCOMPARE(responses.firstChildElement().attribute(sessionfile::tagRespLS), QStringLiteral("paris"));
        QCOMPARE(responses.firstChildElement().attribute(sessionfile::tagRespCP), QStringLiteral("2||1.00"));
        QCOMPARE(responses.lastChildElement().attribute(sessionfile::tagRespS), QStringLiteral("Rome"));
        QCOMPARE(q2.elementsByTagName(sessionfile::tagV).size(), 1);
        QCOMPARE(q2.firstChildElement(sessionfile::tagV).attribute(sessionfile::tagAns),
                 QStringLiteral("Rome"));

        const QDomElement q3 = questionAt(doc, 2);
        QCOMPARE(q3.attribute(QStringLiteral("resp_b")), QStringLiteral("5||2.00"));
        // The Response A row stops at cell 3, well short of 15, so question 3 falls back to the
        // default and does not borrow question 1's count.
        QCOMPARE(q3.attribute(QStringLiteral("resp_a")), sessionfile::defaultResponse);
        QCOMPARE(q3.elementsByTagName(sessionfile::tagV).size(), 1);
        QCOMPARE(q3.firstChildElement(sessionfile::tagV).attribute(sessionfile::tagAns), QStringLiteral("B"));
    }

    // Cells with commas and quotes read back whole; old unquoted cells
    // lose their stray quotes.
    void logLineCells_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        // Blanks around a cell are kept as they are, and two commas in a row give an empty cell.
        // Trimming is left to whoever reads the cells, because blank cells hold the columns in
        // place.
        QTest::newRow("plain") << "a, b ,,c" << QStringList{"a", " b ", "", "c"};
        QTest::newRow("quoted comma") << "#1,\"Smith, Jo\", 3" << QStringList{"#1", "Smith, Jo", " 3"};
        QTest::newRow("empty quotes") << "#1,\"\", 3" << QStringList{"#1", "", " 3"};
        // Inside a quoted cell two quotes stand for one, so the last three quotes of this cell are
        // one quote of the text and the closing one.
        QTest::newRow("doubled quote") << "x,\"say \"\"hi\"\"\",y" << QStringList{"x", "say \"hi\"", "y"};
        // The quote opens after a blank, as in the header lines of the old logs. The blank stays
        // in the cell and the quotes go.
        QTest::newRow("space before quote") << "Question, , , \"Q 1|MC|0\", Score"
                                            << QStringList{"Question", " ", " ", " Q 1|MC|0", " Score"};
        // A quote in the middle of an unquoted cell is dropped and does not open a quoted part. If
        // it did, the comma after c would be swallowed and the line would end up as one cell.
        QTest::newRow("stray quote") << "ab\"c,d" << QStringList{"abc", "d"};
        QTest::newRow("non-ASCII") << "Réponse, 東京" << QStringList{"Réponse", " 東京"};
    }
    void logLineCells()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(ClsXml::splitLogLine(line), expected);
        // Quoting every cell reads back the same cells.
        QStringList quoted;
        // The expected cells are quoted and joined again with bare commas, which checks that
        // quoteLogCell and splitLogLine are inverse to each other for commas, quotes, blanks and
        // empty cells alike.
        for (const QString &cell : expected)
            quoted.append(ClsXml::quoteLogCell(cell));
        QCOMPARE(ClsXml::splitLogLine(quoted.join(QLatin1Char(','))), expected);
    }

    void legacyLogConverts()
    {
        WorkingFolder folder;
        // The folder name contains .xml, so a conversion that replaced a suffix anywhere in the
        // path would look for its files in the wrong folder.
        const QString dir = folder.filePath(QStringLiteral("Bio.xml 101/SessionData"));
        QVERIFY(QDir().mkpath(dir));
        const QString csv = dir + QStringLiteral("/L1309231102.csv");
        writeFile(csv, legacyLog);
        // The companion file starts out with the log text, so its equality with the XML file below
        // proves that the conversion replaced its contents.
        writeFile(dir + QStringLiteral("/L1309231102.raw"), legacyLog);

        CsvProcessingThread converter;
        QVERIFY(converter.convertCsvToXml(csv));
        const QString xmlPath = dir + QStringLiteral("/L1309231102.xml");
        QVERIFY(QFileInfo::exists(xmlPath));
        QVERIFY(QFileInfo::exists(csv)); // retiring it is the caller's step
        QCOMPARE(readFile(dir + QStringLiteral("/L1309231102.raw")), readFile(xmlPath));
        QVERIFY(readFile(xmlPath).contains("\r\n"));

        const QDomDocument doc = parse(xmlPath);
        const QDomElement root = doc.documentElement();
        QCOMPARE(root.tagName(), sessionfile::tagSsn);
        QCOMPARE(root.attribute(sessionfile::tagSsnn), QStringLiteral("Bio, Monday"));
        QCOMPARE(root.attribute(sessionfile::tagCdts), QStringLiteral("130923"));
        QCOMPARE(root.attribute(sessionfile::tagPerf), QStringLiteral("1"));
        QCOMPARE(root.attribute(sessionfile::tagMinrep), QStringLiteral("2"));
        QCOMPARE(root.attribute(sessionfile::tagSpp), QStringLiteral("false"));

        // The demographic question is skipped; idx counts written questions.
        QCOMPARE(root.elementsByTagName(sessionfile::tagP).size(), 3);
        // Question 1 reads from cell 3. The Response A line has a count there but a blank for its
        // points, which gives 1||0.00, and C has no line in the log, which gives 0||0.00.
        const QDomElement mc = questionAt(doc, 0);
        QCOMPARE(mc.attribute(sessionfile::tagCans), QStringLiteral("B"));
        QCOMPARE(mc.attribute(QStringLiteral("resp_a")), QStringLiteral("1||0.00"));
        QCOMPARE(mc.attribute(QStringLiteral("resp_c")), QStringLiteral("0||0.00"));
        QCOMPARE(mc.elementsByTagName(sessionfile::tagV).size(), 3);
        // The first remote's cells 3 to 8 are B, 1.00, 3.50, 2, A and 1.25: answer, score, time,
        // attempts, first response and its time. Its total is " 3" in the log and comes out
        // trimmed.
        const QDomElement lent = mc.firstChildElement(sessionfile::tagV);
        QCOMPARE(lent.attribute(sessionfile::tagId), QStringLiteral("#0A1B2C3D"));
        QCOMPARE(lent.attribute(sessionfile::tagLto), QStringLiteral("Smith, Jo"));
        QCOMPARE(lent.attribute(sessionfile::tagTscr), QStringLiteral("3"));
        QCOMPARE(lent.attribute(sessionfile::tagAns), QStringLiteral("B"));
        QCOMPARE(lent.attribute(sessionfile::tagFans), QStringLiteral("A"));
        QCOMPARE(lent.attribute(sessionfile::tagAtt), QStringLiteral("2"));
        // The second remote's cells for this question hold single blanks. They have to come out as
        // empty strings, not as blanks, while the vote element itself is still written.
        const QDomElement unanswered = lent.nextSiblingElement(sessionfile::tagV);
        QCOMPARE(unanswered.attribute(sessionfile::tagLto), QString());
        QCOMPARE(unanswered.attribute(sessionfile::tagAns), QString());
        QCOMPARE(unanswered.attribute(sessionfile::tagScr), QString());

        // Question 2 starts at cell 9. Its correct-answer cell is blank, so no list of correct
        // answers is written, and its start time is the one at cell 9, 11:04:00.
        const QDomElement nu = questionAt(doc, 1);
        QCOMPARE(nu.attribute(sessionfile::tagQType), QStringLiteral("NU"));
        QCOMPARE(nu.attribute(sessionfile::tagSig), QStringLiteral("3"));
        QCOMPARE(nu.attribute(sessionfile::tagIsap), QStringLiteral("Y"));
        QCOMPARE(nu.attribute(sessionfile::tagStrt), QStringLiteral("11:04:00"));
        QVERIFY(!nu.hasAttribute(sessionfile::tagQuuid));
        QVERIFY(nu.firstChildElement(sessionfile::tagCansLs).isNull());
        QCOMPARE(nu.firstChildElement(sessionfile::tagRespLs)
                     .firstChildElement()
                     .attribute(sessionfile::tagRespCP),
                 QStringLiteral("2||0.00"));
        // A remote line too short for a question gives no vote there.
        QCOMPARE(nu.elementsByTagName(sessionfile::tagV).size(), 2);

        // The cell |AN|16 has no name, so the name is made from the position among the written
        // questions. It is the fourth block of the log but the third question of the file, hence
        // Question 3.
        const QDomElement an = questionAt(doc, 2);
        QCOMPARE(an.attribute(sessionfile::tagQn), QStringLiteral("Question 3"));
        QCOMPARE(an.attribute(sessionfile::tagIdx), QStringLiteral("3"));
        QCOMPARE(
            an.firstChildElement(sessionfile::tagCansLs).firstChildElement().attribute(sessionfile::tagCans),
            QStringLiteral("PARIS"));
        // Paris and paris merge: counts added, highest points kept; Rome has
        // neither count nor points.
        const QDomElement responses = an.firstChildElement(sessionfile::tagRespLs);
        QCOMPARE(responses.elementsByTagName(sessionfile::tagRespR).size(), 1);
        const QDomElement paris = responses.firstChildElement();
        QCOMPARE(paris.attribute(sessionfile::tagRespLS), QStringLiteral("paris"));
        QCOMPARE(paris.attribute(sessionfile::tagRespCP), QStringLiteral("2||2.00"));
        QCOMPARE(paris.attribute(sessionfile::tagRespS), QStringLiteral("paris"));
    }

    void existingXmlIsLeftAlone()
    {
        WorkingFolder folder;
        // The folder name ends in .csv, the very suffix that is replaced in the file name.
        const QString dir = folder.filePath(QStringLiteral("stats.csv/SessionData"));
        QVERIFY(QDir().mkpath(dir));
        const QString csv = dir + QStringLiteral("/L1309231102.csv");
        writeFile(csv, legacyLog);
        const QString xmlPath = dir + QStringLiteral("/L1309231102.xml");
        writeFile(xmlPath, "<ssn/>");
        CsvProcessingThread converter;
        // An XML file already there counts as success: its contents stay, here a root that could
        // not come from this log, and the log is still retired by giving it the .bak suffix.
        QVERIFY(converter.convertAndRetire(csv));
        QCOMPARE(readFile(xmlPath), QByteArray("<ssn/>"));
        QVERIFY(!QFileInfo::exists(csv));
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/L1309231102.bak")));
        // Only the file name's suffix is replaced, never a folder's.
        QCOMPARE(CsvProcessingThread::companionPath(csv, QStringLiteral(".raw")),
                 dir + QStringLiteral("/L1309231102.raw"));
    }

    void conversionFailures()
    {
        WorkingFolder folder;
        const QString dir = folder.filePath(QStringLiteral("SessionData"));
        QVERIFY(QDir().mkpath(dir));
        CsvProcessingThread converter;
        // No file of that name was written to the folder, so the log cannot be read and the
        // conversion has to report failure.
        QVERIFY(!converter.convertCsvToXml(dir + QStringLiteral("/L0000000000.csv")));

        // Only a demographic question: nothing to write, and that is success.
        const QString onlyDemographic = dir + QStringLiteral("/L1111111111.csv");
        writeFile(onlyDemographic,
                  "Question, , , \"Demographics Question 1|MC|0\", Score, Final Answer Time, Number of "
                  "Attempts, First Response, Time, \n#00000001,\"\", 0,A,0.00,1.00,1,A,1.00,\n");
        // The return value alone does not tell that an XML file exists: true also covers a log in
        // which no question is left to write.
        QVERIFY(converter.convertCsvToXml(onlyDemographic));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/L1111111111.xml")));
    }

    // A folder that refuses writes fails the first file and leaves both
    // files as they were.
    void unwritableFileLeavesOldGeneration()
    {
        WorkingFolder folder;
        const QString dir = folder.filePath(QStringLiteral("SessionData"));
        QVERIFY(QDir().mkpath(dir));
        const QString first = dir + QStringLiteral("/L1.xml");
        const QString second = dir + QStringLiteral("/L1.xraw");
        QVERIFY(ClsXml::writeFiles("one", first, second));
        QCOMPARE(readFile(second), QByteArray("one"));
        // A folder in the place of the live copy: the first file is written,
        // the second fails and is named.
        QVERIFY(QFile::remove(second));
        QVERIFY(QDir().mkpath(second));
        QString failed;
        QVERIFY(!ClsXml::writeFiles("two", first, second, &failed));
        QCOMPARE(failed, second);
        // The first file is not rolled back when the second fails: it already holds the new text,
        // and the path in failed tells the caller which of the two is out of date.
        QCOMPARE(readFile(first), QByteArray("two"));
        // A missing folder fails the first file; nothing is created.
        failed.clear();
        // The path is cleared before this call so that a value left from the previous failure
        // cannot satisfy the check. An empty second path asks for no copy at all.
        QVERIFY(!ClsXml::writeFiles("three", dir + QStringLiteral("/gone/L2.xml"), QString(), &failed));
        QCOMPARE(failed, dir + QStringLiteral("/gone/L2.xml"));
        QCOMPARE(readFile(first), QByteArray("two"));
    }

    // The copy is a file of its own with the same bytes: the session file
    // damaged in place, or replaced alone, leaves it as it was.
    void copyIsAFileOfItsOwn()
    {
        WorkingFolder folder;
        const QString dir = folder.filePath(QStringLiteral("SessionData"));
        QVERIFY(QDir().mkpath(dir));
        const QString first = dir + QStringLiteral("/L1.xml");
        const QString second = dir + QStringLiteral("/L1.xraw");
        QVERIFY(ClsXml::writeFiles("one", first, second));
        // The second call replaces files that exist, so the independence of the copy is tested
        // after a replacement and not just after the first creation.
        QVERIFY(ClsXml::writeFiles("two", first, second));
        QCOMPARE(readFile(first), QByteArray("two"));
        QCOMPARE(readFile(second), QByteArray("two"));
        {
            // Opening for reading and writing keeps the contents, so two bytes over "two" give
            // "XXo". The inner scope closes the file and flushes it before it is read back. If
            // both names led to the same file, the copy would show XXo as well.
            QFile damaged(first);
            QVERIFY(damaged.open(QIODevice::ReadWrite));
            QVERIFY(damaged.write("XX") == 2);
        }
        QCOMPARE(readFile(first), QByteArray("XXo"));
        QCOMPARE(readFile(second), QByteArray("two"));
        QVERIFY(ClsXml::writeFiles("three", first, QString()));
        QCOMPARE(readFile(first), QByteArray("three"));
        QCOMPARE(readFile(second), QByteArray("two"));
        // Hidden files are listed too, so a temporary file left over from one of the three writes
        // would fail here.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("L1.xml"), QStringLiteral("L1.xraw")}));
    }
};

// The tests need no windows, so the application object is made without the GUI. The moc output is
// included below because the Q_OBJECT class lives in this source file and has no header.
QTEST_GUILESS_MAIN(TestClsXml)
#include "tst_clsxml.moc"
