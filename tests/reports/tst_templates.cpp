// The built-in report templates: each definition's step lines, the session,
// student and overall summary workbooks as packages and as cells, and the
// workbooks as a spreadsheet program reads them.

#include "reportfixture.h"
#include "reports/myexcelreport.h"
#include "reports/myreport.h"
#include "sessiondata.h"
#include "summarydata.h"
#include "support/packagecheck.h"
#include "support/workingfolder.h"

#include <QDomDocument>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <JlCompress.h>

#include <memory>

namespace {

using Lines = QStringList;

// One cell of a worksheet part as written.
struct Cell
{
    // Tells a cell that is missing from one that is there but has no style, type or text, since
    // both leave the other fields empty.
    bool present = false;
    // The number as written in the cell's s attribute, which is an index into the cell formats of
    // styles.xml. Reordering those formats changes the numbers the tests below expect.
    QString style;
    QString type;
    QString formula;
    QString value; // <v>, or the inline text
};

// Finds a cell by its reference, such as "G26", and returns its attributes and text unconverted,
// so "1234.5" and "1234.50" differ. A sheet that is empty or does not parse has no cells, and the
// result is then the same as for a missing cell: present stays false.
Cell cellOf(const QByteArray &sheet, const QString &ref)
{
    QDomDocument doc;
    // Without namespace processing the tag names are matched as written, prefix included.
    doc.setContent(sheet, false);
    const QDomNodeList cells = doc.elementsByTagName(QStringLiteral("c"));
    for (int i = 0; i < cells.size(); ++i) {
        const QDomElement c = cells.at(i).toElement();
        if (c.attribute(QStringLiteral("r")) != ref)
            continue;
        Cell cell;
        cell.present = true;
        cell.style = c.attribute(QStringLiteral("s"));
        cell.type = c.attribute(QStringLiteral("t"));
        cell.formula = c.firstChildElement(QStringLiteral("f")).text();
        // An inline string keeps its text in a child of its own, while numbers and formula results
        // stand in the value element. Reading only the latter would make text such as "(NR)" look
        // empty.
        cell.value = cell.type == QLatin1String("inlineStr")
                         ? c.firstChildElement(QStringLiteral("is")).text()
                         : c.firstChildElement(QStringLiteral("v")).text();
        return cell;
    }
    return {};
}

// Gives one entry for each matching element, in document order, and an empty string where the
// attribute is missing. The size of the result is therefore the number of elements, which
// packageParts uses to count pictures. Names must include their prefix as written, as in "a:blip".
QStringList attributesOf(const QByteArray &part, const QString &element, const QString &attribute)
{
    QDomDocument doc;
    doc.setContent(part, false);
    QStringList values;
    const QDomNodeList nodes = doc.elementsByTagName(element);
    for (int i = 0; i < nodes.size(); ++i)
        values << nodes.at(i).toElement().attribute(attribute);
    return values;
}

// Looks at the row number written in the sheet, so a row counts as present even if it has no
// cells.
bool hasRow(const QByteArray &sheet, int row)
{
    return attributesOf(sheet, QStringLiteral("row"), QStringLiteral("r")).contains(QString::number(row));
}

// Only the name is set. Points, correct answer and averages keep the values SessionData gives a
// new question, and several expected figures below rest on them.
SessionData::Question question(const QString &name)
{
    SessionData::Question q;
    q.name = name;
    return q;
}

// Three questions, two students: a 1,234.50 score, a wrong answer under a
// marked question and under an unmarked one, a missing answer.
SessionData threeQuestions()
{
    // On the summary sheet the three questions take columns G, H and I, and the two students rows
    // 26 and 27. The cell references in scoreCells_data follow from this order.
    SessionData data;
    data.questions = {question(QStringLiteral("Speed")), question(QStringLiteral("Mass")),
                      question(QStringLiteral("Open"))};
    // The grouping comma is there to be removed: the cell G22 must hold 2000.
    data.questions[0].possiblePoints = QStringLiteral("2,000.00");
    // Without a correct answer the question counts as unmarked, so Jane's zero under it must not
    // turn red.
    data.questions[2].correctAnswer.clear();
    SessionData::Student jane{QStringLiteral("Doe, Jane"),
                              QStringLiteral("s1"),
                              QStringLiteral("#1A2B3C"),
                              QStringLiteral("1.00"),
                              {}};
    // An answer starts with the index of its question, then come the points and the answer given.
    jane.answers = {{0, QStringLiteral("1,234.50"), QStringLiteral("A"), QStringLiteral("1")},
                    {1, QStringLiteral("0.00"), QStringLiteral("B"), QStringLiteral("0")},
                    {2, QStringLiteral("0.00"), QStringLiteral("C"), QStringLiteral("0")}};
    SessionData::Student rick{QStringLiteral("Roe, Rick"),
                              QStringLiteral("s2"),
                              QStringLiteral("#2B3C4D"),
                              QStringLiteral("1.00"),
                              {}};
    rick.partic = QStringLiteral("0.50");
    // There is no entry for question 2, which is a different case from "(NR)": the sheet must then
    // have no cell I27 at all.
    rick.answers = {{0, QStringLiteral("(NR)"), QStringLiteral("(NR)"), QStringLiteral("1")},
                    {1, QStringLiteral("1.00"), QStringLiteral("A"), QStringLiteral("1")}};
    // Their points as the builder writes them, the answers' sums (no cap).
    jane.perform = QStringLiteral("1,234.50");
    // Performance 1,234.50 plus participation 1.00. For Rick it is 1.00 plus 0.50, his "(NR)"
    // adding nothing.
    jane.total = QStringLiteral("1,235.50");
    rick.perform = QStringLiteral("1.00");
    rick.total = QStringLiteral("1.50");
    data.students = {jane, rick};
    return data;
}

// Leaves the session's figures at their initial values, which is where the expected 4, 3 and 75%
// of the first session come from.
StudentSummaryData::Session summarySession(const QString &label)
{
    StudentSummaryData::Session session;
    session.label = label;
    return session;
}

// Two students and two sessions: a score with a grouping comma, an absence,
// a session whose figures are absences.
StudentSummaryData twoStudents(const QStringList &fields, int sessions = 2)
{
    StudentSummaryData data;
    data.fields = fields;
    // Total, performance and participation, in this order: they come out in B9, D9 and, in the
    // closing row, E17.
    data.pp = QStringList{QStringLiteral("1,012.50"), QStringLiteral("1,000.00"), QStringLiteral("12.50")};
    for (int k = 0; k < sessions; ++k)
        data.sessions << summarySession(QStringLiteral("Quiz %1 - 3/%2/24").arg(k + 1).arg(14 + k));
    // With no session or only one there is no second entry to change, and the index would be out
    // of range.
    if (sessions > 1)
        data.sessions[1].pp = data.sessions[1].avg = data.sessions[1].avgPer = QStringLiteral("Ab");
    StudentSummaryData::Student jane{
        QStringLiteral("Doe, Jane"), QStringLiteral("s1"), QStringLiteral("#1A2B3C"), {}};
    // Cut to the number of sessions, so a student has one score for each session and
    // studentHeadings can ask for none or one. With three sessions the lists stay at two scores.
    jane.scores = QStringList{QStringLiteral("1,012.50"), QStringLiteral("Ab")}.mid(0, sessions);
    jane.total = QStringLiteral("1,013.50");
    StudentSummaryData::Student rick{
        QStringLiteral("Roe, Rick"), QStringLiteral("s2"), QStringLiteral("#2B3C4D"), {}};
    rick.scores = QStringList{QStringLiteral("0.00"), QStringLiteral("3.50")}.mid(0, sessions);
    data.students = {jane, rick};
    return data;
}

// The two strings of a HYPERLINK formula with their doubled quotes undone;
// empty when the formula is not one HYPERLINK of two strings.
QStringList hyperlinkArguments(const QString &formula)
{
    // Between the outer quotes a string may hold anything but a quote, or a quote written twice. A
    // single quote inside a name would end the string early, the rest would not fit the pattern,
    // and the caller would get an empty list instead of two arguments.
    static const QRegularExpression call(
        QStringLiteral("^HYPERLINK\\(\"((?:[^\"]|\"\")*)\",\"((?:[^\"]|\"\")*)\"\\)$"));
    const QRegularExpressionMatch m = call.match(formula);
    if (!m.hasMatch())
        return {};
    // For example, say ""hi"" in the formula comes back as say "hi", which the tests compare with
    // the name in the data.
    return {m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")),
            m.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""))};
}

// Writes a copy step in the one form that both definitionLines and the expected lists use, for
// example "q4.: /charts/q (4).png -> outrepaired/_files/q (4).png". A change here alters both
// sides alike.
QString copyLine(const QString &id, const QString &from, const QString &to)
{
    return id + QStringLiteral(": ") + from + QStringLiteral(" -> ") + to;
}

} // namespace

// Two ways of testing meet here. definitionLines runs only a template's Report.xsl and returns the
// steps it writes, while the workbook overloads write a data file and hand it to workbookOf, which
// has the engine make the whole package, checks it for damage and returns its parts. The tests
// then read those parts with cellOf and attributesOf. The working folder, the report folder and
// the sample picture are made anew before each test row, so only what is held in memory lasts from
// one row to the next.
class TestTemplates : public QObject
{
    Q_OBJECT
    std::unique_ptr<WorkingFolder> folder;
    QString destination;
    // The path has blanks and parentheses in it, so copy steps and relationship targets are tried
    // with names that need care.
    QString jpeg;

    // The step lines "Report.xsl" of a built-in template writes over data;
    // copy lines as "id: source -> destination", their operands as the
    // engine reads them.
    Lines definitionLines(const QString &resource, const QString &data)
    {
        const QString archive = folder->filePath(QStringLiteral("template.zip"));
        // QFile::copy does not overwrite, so an archive left by an earlier call in the same test
        // would make the copy fail.
        QFile::remove(archive);
        // Failures in this method come back as a single line of text. It matches no expected list,
        // so the comparison fails and shows the reason.
        if (!QFile::copy(resource, archive))
            return {QStringLiteral("no template ") + resource};
        const QString dir = folder->filePath(QStringLiteral("template"));
        // Clears what an earlier template unpacked, so that Report.xsl is sure to come from this
        // archive.
        QDir(dir).removeRecursively();
        if (JlCompress::extractDir(archive, dir).isEmpty())
            return {QStringLiteral("template not extracted")};
        const QString out = folder->filePath(QStringLiteral("def.txt"));
        if (MyReport::runXslt(dir + QStringLiteral("/Report.xsl"), QString(), data, out) != 0)
            return {QStringLiteral("definition failed")};
        Lines lines;
        MyExcelReport reader;
        for (const QString &line : reader.readReportDef(out)) {
            // Only copy steps are rewritten. Other lines go into the result exactly as the
            // definition holds them, including their blanks and commas.
            if (MyReport::classifyLine(line) != MyReport::CopyLine) {
                lines << line;
                continue;
            }
            const QStringList operands = MyReport::copyOperands(line);
            // The id is the second word of the line, counted between single blanks. value() gives
            // an empty string for a missing operand, so a malformed copy step shows up as a
            // difference in the comparison.
            lines << copyLine(line.section(QLatin1Char(' '), 1, 1), operands.value(0), operands.value(1));
        }
        return lines;
    }

    // Returns an empty path when writing fails. The path is the same each time, so a second call
    // in one test replaces the first data file.
    QString writeData(const SessionData &data)
    {
        const QString path = folder->filePath(QStringLiteral("Session_Report_Quiz_1_3.14.24.xml"));
        return data.write(path) ? path : QString();
    }

    // The session workbook of data, checked for damage; its parts by name.
    ZipEntries workbook(const SessionData &data, const QString &name = QStringLiteral("Rep.xlsx"))
    {
        // The three overloads differ only in the report name, the data file's name and the default
        // name of the result. Which one runs is decided by the type of the data.
        return workbookOf(QStringLiteral("sessionSummary.xlsx"), writeData(data), name);
    }

    ZipEntries workbook(const StudentSummaryData &data, const QString &name = QStringLiteral("Students.xlsx"))
    {
        const QString path = folder->filePath(QStringLiteral("Student_Summary_Report.xml"));
        // A data file that could not be written becomes an empty path here and is passed on,
        // leaving it to the checks in workbookOf to report the failure.
        return workbookOf(QStringLiteral("studentSummary.xlsx"), data.write(path) ? path : QString(), name);
    }

    ZipEntries workbook(const OverallSummaryData &data, const QString &name = QStringLiteral("Overall.xlsx"))
    {
        const QString path = folder->filePath(QStringLiteral("Overall_Summary_Report.xml"));
        return workbookOf(QStringLiteral("Overall_Summary_Report.xlsx"), data.write(path) ? path : QString(),
                          name);
    }

    // The workbook of reportName over the data file, checked for damage.
    ZipEntries workbookOf(const QString &reportName, const QString &dataPath, const QString &name)
    {
        MyExcelReport report;
        // The engine gets the file name both with and without its ending: "Rep.xlsx" and "Rep".
        const int code = report.createReport(reportName, destination, dataPath, name,
                                             QFileInfo(name).completeBaseName(), nullptr);
        int errorCode = 0;
        // QCOMPARE leaves its function with a plain return, which a function returning ZipEntries
        // cannot contain, so it stands in a lambda. After a failure the method still goes on to
        // check and read the file.
        [&] { QCOMPARE(code, 0); }();
        const QString path = destination + QLatin1Char('/') + name;
        // Since the workbook overloads all end up here, a test that looks at a single cell also
        // fails when the package around it is damaged.
        const QStringList problems = checkXlsxPackage(path);
        [&] {
            QVERIFY2(problems.isEmpty(),
                     qPrintable(problems.join(QLatin1Char('\n')) + report.getLastError(errorCode)));
        }();
        return readZip(path);
    }

private slots:
    void initTestCase() { MyReport::initParameters(); }

    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        // A relative path, made in the directory that is current after the WorkingFolder has been
        // set up.
        QVERIFY(QDir().mkpath(QStringLiteral("Resources")));
        destination = folder->filePath(QStringLiteral("Reports"));
        QVERIFY(QDir().mkpath(destination));
        jpeg = folder->filePath(QStringLiteral("Bio (Fall)/Images/shot 1.jpg"));
        QVERIFY(QDir().mkpath(QFileInfo(jpeg).path()));
        // A real picture, because packageParts compares its bytes with those of the media part and
        // definitions needs a file that exists.
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(jpeg, "JPG"));
    }

    void cleanup() { folder.reset(); }

    // The expected lists are compared whole, so the order of the steps counts as well as their
    // text. Qt Test calls this function before init() makes the folder for the first row, so
    // nothing here may depend on that folder.
    void definitions_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("questions");
        QTest::addColumn<Lines>("expected");

        const QString xlsx = QStringLiteral(":/Reports/Excel/rpt_SessionSummary_xslt.zip");
        const QString html = QStringLiteral(":/Reports/Html/htmRpt_SessionSummary_xslt.zip");
        // This local function hides the workbook methods of the class for the rest of the
        // function. It takes the number of questions and their ids run together, such as "3" and
        // "q1.q3.q4.", in the form in which they stand in the step lines.
        auto workbook = [](const QString &count, const QString &list) {
            // Builds a step that is repeated for the questions. The "%1" stays in the text as it
            // is, since no arg() is applied to it. The first number is 2 for worksheets, because
            // sheet1 is the summary, and 1 for drawings, so question 1 has sheet2 and drawing1.
            auto each = [&](const QString &sheet, const QString &out, int first) -> QString {
                return sheet + QStringLiteral(", Session_01data.xml, ") + out +
                       QStringLiteral(", param-QN-%1, beginwithsheet(") + QString::number(first) +
                       QStringLiteral("), NumberOfQuestions(") + count + QStringLiteral("), QuestionList(") +
                       list + QLatin1Char(')');
            };
            return Lines{
                "root_[Content_Types].xml.xsl, Session_01data.xml, outrepaired/[Content_Types].xml",
                "root_docProps_app.xsl, Session_01data.xml, outrepaired/docProps/app.xml",
                "root_xl_workbook.xml.xsl, Session_01data.xml, outrepaired/xl/workbook.xml",
                "root_xl_worksheet_sheet1.xsl, Session_01data.xml, outrepaired/xl/worksheets/sheet1.xml",
                each("root_xl_worksheets_sheetN.xml.xsl", "outrepaired/xl/worksheets/sheet%1.xml", 2),
                "root_xl__rels_workbook.xml.rels.xsl, Session_01data.xml, "
                "outrepaired/xl/_rels/workbook.xml.rels",
                each("root_xl_drawings_drawingN.xml.xsl", "outrepaired/xl/drawings/drawing%1.xml", 1),
                each("root_xl_drawings__rels_drawingN.xml.rels.xsl",
                     "outrepaired/xl/drawings/_rels/drawing%1.xml.rels", 1),
                each("root_xl_worksheets__rels_sheetN.xml.rels.xsl",
                     "outrepaired/xl/worksheets/_rels/sheet%1.xml.rels", 2)};
        };
        // The HTML template has one repeated step only. It ends with a copy step, which is why its
        // expected form comes from copyLine and not from plain text.
        auto pages = [](const QString &count, const QString &list) {
            return Lines{
                "root_session_html_filelist.xsl, Session_01data.xml, outrepaired/_files/filelist.xml",
                "root_session_html.xsl, Session_01data.xml, outrepaired/top.htm",
                "root_session_html_sheet1.xsl, Session_01data.xml, outrepaired/_files/sheet1.htm",
                "root_session_html_sheetN.xsl, Session_01data.xml, outrepaired/_files/sheet%1.htm, "
                "param-QN-%1, "
                "beginwithsheet(2), NumberOfQuestions(" +
                    count + "), QuestionList(" + list + ")",
                "root_session_html_tabstrip.xsl, Session_01data.xml, outrepaired/_files/tabstrip.htm",
                copyLine("css.", "stylesheet.css", "outrepaired/_files/stylesheet.css")};
        };
        // With three questions the second has both images, the third a chart only.
        const QString chart = QStringLiteral("/charts/q (4).png");
        // The ids skip a number: the second question is "q3." and the third "q4.". "%JPEG%" holds
        // the place of the picture's path, which lies in a folder that does not exist yet, and
        // definitions puts the path in.
        auto images = [&](const QString &folder) {
            return Lines{copyLine("q3.", "%JPEG%", folder + "shot 1.jpg"),
                         copyLine("q3.", "/charts/c(3).png", folder + "c(3).png"),
                         copyLine("q4.", chart, folder + "q (4).png")};
        };
        QTest::newRow("session workbook, none") << xlsx << 0 << workbook("0", "");
        // With one question no image is set in the data, so the list ends with the repeated steps
        // and has no copy lines.
        QTest::newRow("session workbook, one") << xlsx << 1 << workbook("1", "q1.");
        QTest::newRow("session workbook, three")
            << xlsx << 3 << workbook("3", "q1.q3.q4.") + images("outrepaired/xl/media/");
        QTest::newRow("session pages, none") << html << 0 << pages("0", "");
        QTest::newRow("session pages, three")
            << html << 3 << pages("3", "q1.q3.q4.") + images("outrepaired/_files/");

        // One sheet only, so there is no repeated step and no parameter.
        const Lines student = {
            "root_[Content_Types].xml.xsl, Session_01data.xml, outrepaired/[Content_Types].xml",
            "root_docProps_app.xml.xsl, Session_01data.xml, outrepaired/docProps/app.xml",
            "root_xl_workbook.xml.xsl, Session_01data.xml, outrepaired/xl/workbook.xml",
            "root_xl_worksheet_sheet1.xsl, Session_01data.xml, outrepaired/xl/worksheets/sheet1.xml",
            "root_xl__rels_workbook.xml.rels.xsl, Session_01data.xml, "
            "outrepaired/xl/_rels/workbook.xml.rels"};
        const Lines overall = {
            "root_xl_worksheet_sheet1.xsl, Session_01data.xml, outrepaired/xl/worksheets/sheet1.xml"};
        // The fixed lists do not follow the data.
        for (int n : {0, 3}) {
            // Makes the row names unique: each template appears once without questions and once
            // with three, with the same expected list.
            const QByteArray suffix = n ? ", three" : ", none";
            QTest::newRow(QByteArray("student workbook" + suffix).constData())
                << ":/Reports/Excel/rpt_StudentSummary_xslt.zip" << n << student;
            QTest::newRow(QByteArray("overall workbook" + suffix).constData())
                << ":/Reports/Excel/rpt_OverallSummary_xslt.zip" << n << overall;
            QTest::newRow(QByteArray("student page" + suffix).constData())
                << ":/Reports/Html/htmRpt_StudentSummary_xslt.zip" << n
                << Lines{"root_student_html.xsl, Session_01data.xml, outrepaired/top.htm"};
            QTest::newRow(QByteArray("overall page" + suffix).constData())
                << ":/Reports/Html/htmRpt_OverallSummary_xslt.zip" << n
                << Lines{"root_overall_html.xsl, Session_01data.xml, outrepaired/top.htm"};
        }
    }

    void definitions()
    {
        QFETCH(QString, resource);
        QFETCH(int, questions);
        QFETCH(Lines, expected);
        SessionData data;
        for (int i = 0; i < questions; ++i)
            data.questions << question(QStringLiteral("Q%1").arg(i));
        // Images are set only in this case, and the copy lines expected for it name the same
        // files. Questions 1 and 2 counted from 0 are the ones with the ids "q3." and "q4.".
        if (questions == 3) {
            data.questions[1].desktopImage = jpeg;
            data.questions[1].file = QStringLiteral("shot 1.jpg");
            // No such file is made, yet a copy line is expected: the definition only lists the
            // steps, and no copying is done in this test.
            data.questions[1].chartImage = QStringLiteral("/charts/c(3).png");
            data.questions[1].cFile = QStringLiteral("c(3).png");
            // A chart only: no line for the missing screenshot.
            data.questions[2].desktopImage = QStringLiteral("/gone.jpg");
            data.questions[2].chartImage = QStringLiteral("/charts/q (4).png");
            data.questions[2].cFile = QStringLiteral("q (4).png");
        }
        // The folder exists by now, so the real path can take its place before the lists are
        // compared.
        expected.replaceInStrings(QStringLiteral("%JPEG%"), jpeg);
        QCOMPARE(definitionLines(resource, writeData(data)), expected);
    }

    // The package holds only the parts its relationships name, the base
    // package's parts among them; the images the data names are in it.
    void packageParts()
    {
        SessionData data = threeQuestions();
        // Only the first question gets a picture, so drawing1 and drawing2 show the two cases side
        // by side.
        data.questions[0].desktopImage = jpeg;
        data.questions[0].file = QStringLiteral("shot 1.jpg");
        const ZipEntries parts = workbook(data);
        QStringList names = parts.keys();
        // Makes the comparison independent of the container's order. Sorting goes by character
        // code, so "[Content_Types].xml" comes before "_rels" and both before the lower-case
        // names.
        names.sort();
        // Three questions give sheet2 to sheet4 and drawing1 to drawing3. The styles, the theme,
        // the shared strings, core.xml and _rels/.rels have no step of their own in the
        // definition, so they have to come from the base package.
        QCOMPARE(names, (QStringList{"[Content_Types].xml",
                                     "_rels/.rels",
                                     "docProps/app.xml",
                                     "docProps/core.xml",
                                     "xl/_rels/workbook.xml.rels",
                                     "xl/drawings/_rels/drawing1.xml.rels",
                                     "xl/drawings/_rels/drawing2.xml.rels",
                                     "xl/drawings/_rels/drawing3.xml.rels",
                                     "xl/drawings/drawing1.xml",
                                     "xl/drawings/drawing2.xml",
                                     "xl/drawings/drawing3.xml",
                                     "xl/media/shot 1.jpg",
                                     "xl/sharedStrings.xml",
                                     "xl/styles.xml",
                                     "xl/theme/theme1.xml",
                                     "xl/workbook.xml",
                                     "xl/worksheets/_rels/sheet2.xml.rels",
                                     "xl/worksheets/_rels/sheet3.xml.rels",
                                     "xl/worksheets/_rels/sheet4.xml.rels",
                                     "xl/worksheets/sheet1.xml",
                                     "xl/worksheets/sheet2.xml",
                                     "xl/worksheets/sheet3.xml",
                                     "xl/worksheets/sheet4.xml"}));
        QFile original(jpeg);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The picture must be copied byte for byte, not decoded and saved again.
        QCOMPARE(parts.value(QStringLiteral("xl/media/shot 1.jpg")), original.readAll());
        // The picture with its image; the drawing without one has no picture.
        QCOMPARE(attributesOf(parts.value("xl/drawings/drawing1.xml"), "a:blip", "r:embed").size(), 1);
        // A relationship target is a URI, so the blank is written as %20, while the part's own
        // name in the package keeps the blank.
        QCOMPARE(attributesOf(parts.value("xl/drawings/_rels/drawing1.xml.rels"), "Relationship", "Target"),
                 QStringList{"../media/shot%201.jpg"});
        // The attribute name does not matter here. A picture element would add an entry even
        // without that attribute, so an empty list means no picture.
        QVERIFY(attributesOf(parts.value("xl/drawings/drawing2.xml"), "xdr:pic", "x").isEmpty());
        // The relationships part is still written for a drawing without a picture, as the list
        // above shows, but it has no entries.
        QVERIFY(
            attributesOf(parts.value("xl/drawings/_rels/drawing2.xml.rels"), "Relationship", "Id").isEmpty());
        // Tells the spreadsheet program to work out the formulas on opening, so the cached values
        // in the sheet are only what a reader without a calculator sees.
        QCOMPARE(attributesOf(parts.value("xl/workbook.xml"), "calcPr", "fullCalcOnLoad"), QStringList{"1"});
    }

    // Score cells: a number without its grouping comma, bold red only for a
    // wrong or missing answer under a marked question, "(NR)" as text.
    void scoreCells_data()
    {
        // Row 22 has the possible points, 23 the averages and 24 the percentages. Columns D and E
        // have a student's total and performance. Values are the text in the file, so 1,234.50 has
        // to appear as "1234.5".
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("1,234.50") << "G26"
                                  << "55"
                                  << "n"
                                  << "1234.5";
        QTest::newRow("wrong, marked") << "H26"
                                       << "56"
                                       << "n"
                                       << "0";
        QTest::newRow("wrong, unmarked") << "I26"
                                         << "55"
                                         << "n"
                                         << "0";
        // Red because the question is marked. The cell is text, so a formula over the column
        // passes over it.
        QTest::newRow("no response, marked") << "G27"
                                             << "56"
                                             << "inlineStr"
                                             << "(NR)";
        QTest::newRow("right") << "H27"
                               << "55"
                               << "n"
                               << "1";
        // An empty style stands for "there must be no cell".
        QTest::newRow("no answer at all") << "I27"
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("possible points") << "G22"
                                         << "46"
                                         << "n"
                                         << "2000";
        QTest::newRow("perform, cached") << "E26"
                                         << "55"
                                         << "n"
                                         << "1234.5";
        QTest::newRow("total, cached") << "D26"
                                       << "54"
                                       << "n"
                                       << "1235.5";
        // "(NR)" is not a number and does not count as a zero: the average is 1234.5 over one
        // student, not 617.25 over two.
        QTest::newRow("average over numbers") << "G23"
                                              << "46"
                                              << "n"
                                              << "1234.5";
        // 1234.5 divided by the 2000 possible points is 0.61725.
        QTest::newRow("average %, cached") << "G24"
                                           << "52"
                                           << "n"
                                           << "0.61725";
        // The cached value is the one the data carries and not a sum over the questions, as G22
        // alone already holds 2000.
        QTest::newRow("possible, cached") << "D22"
                                          << "44"
                                          << "n"
                                          << "13";
    }

    void scoreCells()
    {
        QFETCH(QString, ref);
        QFETCH(QString, style);
        QFETCH(QString, type);
        QFETCH(QString, value);
        // The workbook is made for the first row and its parts are kept in memory for the others.
        // They stay usable after cleanup has removed the folder they were read from.
        static ZipEntries parts;
        if (parts.isEmpty())
            parts = workbook(threeQuestions());
        const Cell cell = cellOf(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")), ref);
        // Compares presence in both directions, so a cell that should not exist fails the test
        // just as a missing one does.
        QCOMPARE(cell.present, !style.isEmpty());
        QCOMPARE(cell.style, style);
        QCOMPARE(cell.type, type);
        QCOMPARE(cell.value, value);
    }

    // The smallest session workbook: without questions there are no question sheets, no heading
    // over question columns and nothing to link to.
    void noQuestions()
    {
        SessionData data;
        data.students = {{QStringLiteral("Doe, Jane"),
                          QStringLiteral("s1"),
                          QStringLiteral("#1A2B3C"),
                          QStringLiteral("1.00"),
                          {}}};
        const ZipEntries parts = workbook(data);
        QCOMPARE(attributesOf(parts.value("xl/workbook.xml"), "sheet", "name"),
                 QStringList{"Session - Summary"});
        // One relationship for the single sheet and three for the theme, the styles and the shared
        // strings. The numbering must close up when there are no question sheets.
        QCOMPARE(attributesOf(parts.value("xl/_rels/workbook.xml.rels"), "Relationship", "Id"),
                 (QStringList{"rId1", "rId2", "rId3", "rId4"}));
        // Skips the sheet's own target, which comes first.
        QCOMPARE(attributesOf(parts.value("xl/_rels/workbook.xml.rels"), "Relationship", "Target").mid(1),
                 (QStringList{"theme/theme1.xml", "styles.xml", "sharedStrings.xml"}));
        const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        // Only the heading over columns D to F is merged. The count attribute has to match the
        // number of merges, or the package checker complains.
        QCOMPARE(attributesOf(sheet, "mergeCell", "ref"), QStringList{"D17:F17"});
        QCOMPARE(attributesOf(sheet, "mergeCells", "count"), QStringList{"1"});
        QVERIFY(attributesOf(sheet, "hyperlink", "ref").isEmpty());
        // Perform stays the student's, not Partic's.
        QCOMPARE(cellOf(sheet, "E26").value, QStringLiteral("0"));
        // Total 1 is performance 0 plus the student's participation of 1.00.
        QCOMPARE(cellOf(sheet, "D26").value, QStringLiteral("1"));
    }

    void oneQuestionNoStudent()
    {
        SessionData data;
        data.questions = {question(QStringLiteral("Only"))};
        // With students the average is worked out from their scores. Here it has to be taken from
        // the data, again without its comma.
        data.questions[0].averagePoints = QStringLiteral("1,500.25");
        const ZipEntries parts = workbook(data);
        const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        const Cell header = cellOf(sheet, "G17");
        QCOMPARE(header.value, QStringLiteral("Question Results"));
        QCOMPARE(header.style, QStringLiteral("65"));
        // The question heading covers only column G, and a merge of one cell is damage to the
        // package checker, so none may be written for it.
        QCOMPARE(attributesOf(sheet, "mergeCell", "ref"), QStringList{"D17:F17"});
        // No student: the data's average stands in row 23, no row 25.
        const Cell average = cellOf(sheet, "G23");
        // No formula either, since there are no scores to average over.
        QVERIFY(average.formula.isEmpty());
        QCOMPARE(average.value, QStringLiteral("1500.25"));
        QVERIFY(!hasRow(sheet, 25));
        QVERIFY(hasRow(sheet, 24));
        // Row 36 stands directly above the first student's row 37 on a question sheet, and it is
        // left out when no student follows.
        QVERIFY(!hasRow(parts.value("xl/worksheets/sheet2.xml"), 36));
    }

    // Sheet names come from the data, as the builder makes them; every link
    // lands on a sheet of the workbook.
    void sheetNamesAndLinks()
    {
        SessionData data;
        // Two equal names with characters a sheet name cannot have, and one with an apostrophe,
        // which has to be doubled inside a link.
        data.questions = {question(QStringLiteral("What is 2/3 [approx]?")),
                          question(QStringLiteral("What is 2/3 [approx]?")),
                          question(QStringLiteral("It's"))};
        const ZipEntries parts = workbook(data);
        const QStringList sheets = attributesOf(parts.value("xl/workbook.xml"), "sheet", "name");
        // The slash, the brackets and the question mark are dropped, and the second of the equal
        // names gets " (2)". The apostrophe stays.
        QCOMPARE(sheets,
                 (QStringList{"Session - Summary", "What is 23 approx", "What is 23 approx (2)", "It's"}));
        const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        const QStringList locations = attributesOf(sheet, "hyperlink", "location");
        // Two links for each of the three questions.
        QCOMPARE(locations.size(), 6);
        for (int i = 0; i < locations.size(); ++i) {
            QString location = locations.at(i);
            QVERIFY2(location.startsWith('\'') && location.endsWith(QStringLiteral("'!A1")),
                     qPrintable(location));
            // Takes off the leading apostrophe and the four closing characters, five in all.
            // 'It''s'!A1 has ten characters, so five are left, It''s, and undoing the doubled
            // apostrophe gives It's.
            location =
                location.mid(1, location.size() - 5).replace(QStringLiteral("''"), QStringLiteral("'"));
            // The links come in pairs: 0 and 1 belong to the first question, 2 and 3 to the
            // second, 4 and 5 to the third. The 1 passes over the summary sheet.
            QCOMPARE(location, sheets.at(1 + i / 2));
        }
        // Only the sheet's name is altered. The heading cell shows the question as it was asked.
        QCOMPARE(cellOf(sheet, "H18").value, QStringLiteral("What is 2/3 [approx]?"));
    }

    void longQuestionName()
    {
        // Still 300 characters long, since three are replaced by three. The different beginning
        // shows that the cut is made at the end.
        const QString name = QString(300, QLatin1Char('x')).replace(0, 3, QStringLiteral("abc"));
        SessionData data = threeQuestions();
        data.questions[1].name = name;
        const ZipEntries parts = workbook(data);
        const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        // Cut to 254 characters with three dots added, 257 in all. The same holds where the name
        // appears again in row 25.
        QCOMPARE(cellOf(sheet, "H18").value, name.left(254) + QStringLiteral("..."));
        QCOMPARE(cellOf(sheet, "H25").value, name.left(254) + QStringLiteral("..."));
        // Entry 2 is the first link of the second question. Its display text is cut at the same
        // place but has no dots, which keeps it at 254 characters.
        QCOMPARE(attributesOf(sheet, "hyperlink", "display").at(2), name.left(254));
    }

    void questionSheet()
    {
        const ZipEntries parts = workbook(threeQuestions());
        // The summary is sheet1, so the second question has sheet3 and the third sheet4.
        const QByteArray mass = parts.value(QStringLiteral("xl/worksheets/sheet3.xml"));
        QCOMPARE(cellOf(mass, "A1").value, QStringLiteral("Quiz 1 - Mass"));
        // The condition keeps a question with no possible points from dividing by zero.
        QCOMPARE(cellOf(mass, "B10").formula, QStringLiteral("IF(B8=0, 0, B9/B8)"));
        // Cached beside the formula: Jane's 0.00 and Rick's 1.00 average 0.5, out of one possible
        // point.
        QCOMPARE(cellOf(mass, "B10").value, QStringLiteral("0.5"));
        // Jane answered wrong under a marked question, Rick right.
        QCOMPARE(cellOf(mass, "B37").style, QStringLiteral("40"));
        QCOMPARE(cellOf(mass, "B38").style, QStringLiteral("41"));
        const QByteArray open = parts.value(QStringLiteral("xl/worksheets/sheet4.xml"));
        // Jane's answer earned nothing here either, but the question is unmarked, so she gets the
        // same style as a right answer.
        QCOMPARE(cellOf(open, "B37").style, QStringLiteral("41"));
        // Rick has no entry for this question, so the cell holds no text.
        QCOMPARE(cellOf(open, "B38").value, QString());
        QCOMPARE(attributesOf(open, "drawing", "r:id"), QStringList{"rId1"});
    }

    // Row 13 of the student sheet by the number of identifier columns and of
    // sessions: the totals heading, the session heading, where the sessions
    // start, every merge written and counted.
    void studentHeadings_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QStringList>("merges");
        // These six merges belong to the course figures above the table and do not move with the
        // identifier columns. The comparison goes by order, so they have to be written first.
        const QStringList fixed = {"B8:C8", "E8:F8", "B9:C9", "E10:F10", "B10:C10", "E9:F9"};
        const QStringList all = {"@name", "@StudentId", "@RemoteId"};
        QTest::newRow("I = 1") << QStringList(all.mid(0, 1)) << 2 << "B13"
                               << "F13" << fixed + QStringList{"B13:E13", "F13:G13"};
        QTest::newRow("I = 2") << QStringList(all.mid(0, 2)) << 2 << "C13"
                               << "G13" << fixed + QStringList{"C13:F13", "G13:H13"};
        QTest::newRow("I = 3") << all << 3 << "D13"
                               << "H13" << fixed + QStringList{"D13:G13", "H13:J13"};
        // Without chosen fields the sheet is laid out as with three, so the references match those
        // for I = 3.
        QTest::newRow("no field: three columns") << QStringList() << 2 << "D13"
                                                 << "H13" << fixed + QStringList{"D13:G13", "H13:I13"};
        // The session heading is still there without sessions, but it is not merged.
        QTest::newRow("no session") << QStringList(all.mid(0, 1)) << 0 << "B13"
                                    << "F13" << fixed + QStringList{"B13:E13"};
        // A single session would give a merge of one cell, F13 to F13, so the heading stays
        // unmerged here as well.
        QTest::newRow("one session") << QStringList(all.mid(0, 1)) << 1 << "B13"
                                     << "F13" << fixed + QStringList{"B13:E13"};
    }

    void studentHeadings()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, sessions);
        QFETCH(QString, totals);
        QFETCH(QString, session);
        QFETCH(QStringList, merges);
        const ZipEntries parts = workbook(twoStudents(fields, sessions));
        const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        QCOMPARE(cellOf(sheet, totals).value, QStringLiteral("Totals"));
        QCOMPARE(cellOf(sheet, totals).style, QStringLiteral("56"));
        QCOMPARE(cellOf(sheet, session).value, QStringLiteral("Session"));
        QCOMPARE(attributesOf(sheet, "mergeCell", "ref"), merges);
        // The count must follow the merges really written: eight with several sessions, seven with
        // one or none.
        QCOMPARE(attributesOf(sheet, "mergeCells", "count"), QStringList{QString::number(merges.size())});
        // The session columns begin behind the session heading, in rows 14 and 15.
        const QString first = session.left(1);
        // The letter just behind the last session column: F plus 2 sessions is H. This works only
        // while the columns have a single letter, which they have in the rows above.
        const QString past = QString(QChar(first.at(0).unicode() + sessions));
        QCOMPARE(cellOf(sheet, first + "14").value,
                 sessions ? QStringLiteral("Quiz 1 - 3/14/24") : QString());
        QCOMPARE(cellOf(sheet, first + "15").present, sessions > 0);
        // Nothing may be written behind the last session, and with no sessions this means the
        // column under the session heading itself.
        QVERIFY(!cellOf(sheet, past + "14").present);
        QVERIFY(!cellOf(sheet, past + "15").present);
        const int identifiers = fields.isEmpty() ? 3 : fields.size();
        // Two column entries are fixed, and the identifiers and sessions add one each. One
        // identifier and two sessions make 5, three of both make 8.
        QCOMPARE(attributesOf(sheet, "col", "min").size(), 2 + identifiers + sessions);
        QCOMPARE(attributesOf(parts.value("xl/workbook.xml"), "sheet", "name"), QStringList{"Student List"});
    }

    // The student sheet's cells: numbers without their grouping comma, an
    // absence as red text, the course figures, the closing rows.
    void studentCells_data()
    {
        // Here the number of identifier columns is given and not the fields. The same figure moves
        // with it: the first score is in F15 with one column and in H15 with three.
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("title") << 1 << "A1"
                               << "1"
                               << "inlineStr"
                               << "Student Summary";
        QTest::newRow("sessions") << 1 << "B5"
                                  << "24"
                                  << "n"
                                  << "2";
        QTest::newRow("possible points") << 1 << "B9"
                                         << "60"
                                         << "n"
                                         << "1012.5";
        QTest::newRow("performance") << 1 << "D9"
                                     << "8"
                                     << "n"
                                     << "1000";
        // Points and percentage share one cell, so it is text and no number can be read from it.
        QTest::newRow("class average") << 1 << "B10"
                                       << "60"
                                       << "inlineStr"
                                       << "6.00 (75%)";
        QTest::newRow("participation average") << 1 << "E10"
                                               << "61"
                                               << "inlineStr"
                                               << "1.00 (50%)";
        QTest::newRow("heading") << 1 << "A14"
                                 << "10"
                                 << "inlineStr"
                                 << "Name";
        QTest::newRow("name") << 1 << "A15"
                              << "53"
                              << "inlineStr"
                              << "Doe, Jane";
        QTest::newRow("percent") << 1 << "B15"
                                 << "27"
                                 << "inlineStr"
                                 << "75%";
        QTest::newRow("total") << 1 << "C15"
                               << "40"
                               << "n"
                               << "1013.5";
        QTest::newRow("1,012.50") << 1 << "F15"
                                  << "41"
                                  << "n"
                                  << "1012.5";
        // An absence is text with style 50. The same style is expected among the possible points
        // in G17 and the percentages in G19, so an absence looks alike in all three places.
        QTest::newRow("Ab") << 1 << "G15"
                            << "50"
                            << "inlineStr"
                            << "Ab";
        QTest::newRow("3.50") << 1 << "G16"
                              << "41"
                              << "n"
                              << "3.5";
        QTest::newRow("possible label") << 1 << "A17"
                                        << "29"
                                        << "inlineStr"
                                        << "Possible Points";
        QTest::newRow("possible total") << 1 << "C17"
                                        << "43"
                                        << "n"
                                        << "1012.5";
        QTest::newRow("possible part") << 1 << "E17"
                                       << "44"
                                       << "n"
                                       << "12.5";
        // The session's own possible points, while C17 to E17 show those of the course.
        QTest::newRow("session possible") << 1 << "F17"
                                          << "51"
                                          << "n"
                                          << "4";
        QTest::newRow("session possible Ab") << 1 << "G17"
                                             << "50"
                                             << "inlineStr"
                                             << "Ab";
        QTest::newRow("average total") << 1 << "C18"
                                       << "45"
                                       << "n"
                                       << "6";
        QTest::newRow("session average") << 1 << "F18"
                                         << "52"
                                         << "n"
                                         << "3";
        // Percentages on this sheet are text, unlike the overall sheet, where 0.75 is a number
        // with a percent format.
        QTest::newRow("average %") << 1 << "C19"
                                   << "39"
                                   << "inlineStr"
                                   << "75%";
        QTest::newRow("session average %") << 1 << "F19"
                                           << "48"
                                           << "inlineStr"
                                           << "75%";
        QTest::newRow("session average % Ab") << 1 << "G19"
                                              << "50"
                                              << "inlineStr"
                                              << "Ab";
        QTest::newRow("I = 3: id") << 3 << "B15"
                                   << "26"
                                   << "inlineStr"
                                   << "s1";
        QTest::newRow("I = 3: remote") << 3 << "C15"
                                       << "38"
                                       << "inlineStr"
                                       << "#1A2B3C";
        QTest::newRow("I = 3: score") << 3 << "H15"
                                      << "41"
                                      << "n"
                                      << "1012.5";
        // With several identifier columns the label of a closing row moves to the last of them.
        // The cells before it are written with a style but no content, hence the empty type and
        // value.
        QTest::newRow("I = 3: lead") << 3 << "A17"
                                     << "37"
                                     << ""
                                     << "";
        QTest::newRow("I = 3: second") << 3 << "B18"
                                       << "11"
                                       << ""
                                       << "";
        QTest::newRow("I = 3: label") << 3 << "C19"
                                      << "30"
                                      << "inlineStr"
                                      << "Average %";
        QTest::newRow("I = 3: dash") << 3 << "D19"
                                     << "32"
                                     << "inlineStr"
                                     << "-";
        QTest::newRow("I = 3: session") << 3 << "H17"
                                        << "51"
                                        << "n"
                                        << "4";
    }

    void studentCells()
    {
        QFETCH(int, columns);
        QFETCH(QString, ref);
        QFETCH(QString, style);
        QFETCH(QString, type);
        QFETCH(QString, value);
        // One sheet is kept for each number of identifier columns, so the rows need two workbooks
        // between them and not one apiece.
        static QMap<int, QByteArray> sheets;
        if (!sheets.contains(columns)) {
            const QStringList fields = QStringList{"@name", "@StudentId", "@RemoteId"}.mid(0, columns);
            sheets[columns] = workbook(twoStudents(fields)).value(QStringLiteral("xl/worksheets/sheet1.xml"));
        }
        const Cell cell = cellOf(sheets.value(columns), ref);
        // Needed for the cells with a style only: a missing cell would have an empty type and
        // value as well.
        QVERIFY(cell.present);
        QCOMPARE(cell.style, style);
        QCOMPARE(cell.type, type);
        QCOMPARE(cell.value, value);
    }

    // One row per session from row 12, the totals behind them; a session
    // with a report beside it links there, with its quotes doubled.
    void overallSheet()
    {
        // The sessions' names are hostile and one session has no report, so both the linked and
        // the unlinked case are met in the loop below.
        const OverallSummaryData data = OverallSummaryData::hostile(QStringLiteral(".xlsx"));
        const ZipEntries parts = workbook(data);
        QCOMPARE(attributesOf(parts.value("xl/workbook.xml"), "sheet", "name"), QStringList{"Sessions"});
        const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml"));
        QCOMPARE(cellOf(sheet, "A2").value, data.course);
        QCOMPARE(cellOf(sheet, "B5").value, QStringLiteral("3"));
        for (int k = 0; k < 3; ++k) {
            const QString row = QString::number(12 + k);
            const Cell name = cellOf(sheet, "A" + row);
            // The type for text that results from a formula. The cached value has to be the plain
            // name, so that it can be read without working out the formula.
            QCOMPARE(name.type, QStringLiteral("str"));
            QCOMPARE(name.style, QStringLiteral("32"));
            QCOMPARE(name.value, data.sessions.at(k).name);
            // Without a report there is nothing to link to, so the name stands alone. Otherwise
            // the formula must split into exactly the file name and the session's name, which
            // fails if a quote in the name is not doubled.
            if (data.sessions.at(k).report.isEmpty())
                QVERIFY2(name.formula.isEmpty(), qPrintable(name.formula));
            else
                QCOMPARE(hyperlinkArguments(name.formula),
                         (QStringList{data.sessions.at(k).report, data.sessions.at(k).name}));
            QCOMPARE(cellOf(sheet, "B" + row).value, data.sessions.at(k).date);
            // A number this time, and the style shows it as a percentage.
            QCOMPARE(cellOf(sheet, "F" + row).value, QStringLiteral("0.75"));
            QCOMPARE(cellOf(sheet, "F" + row).style, QStringLiteral("26"));
        }
        QCOMPARE(cellOf(sheet, "E13").value, QStringLiteral("1010"));
        // Three sessions take rows 12 to 14, so the total is in row 15, the average in 16, and
        // nothing follows.
        QCOMPARE(cellOf(sheet, "B15").value, QStringLiteral("Course Total"));
        QCOMPARE(cellOf(sheet, "D15").value, QStringLiteral("8"));
        QCOMPARE(cellOf(sheet, "E15").style, QStringLiteral("36"));
        QCOMPARE(cellOf(sheet, "B16").value, QStringLiteral("Course Average"));
        QCOMPARE(cellOf(sheet, "F16").value, QStringLiteral("0.75"));
        QCOMPARE(cellOf(sheet, "F16").style, QStringLiteral("38"));
        QVERIFY(!hasRow(sheet, 17));
    }

    void overallWithoutSessions()
    {
        OverallSummaryData data;
        // The totals are given as text, as for a course in which nothing has been run yet.
        data.sAvg = data.qAvg = data.qTotal = QStringLiteral("0");
        data.ppTotal = data.ppAvg = data.sAvgAvg = QStringLiteral("0.00");
        const QByteArray sheet = workbook(data).value(QStringLiteral("xl/worksheets/sheet1.xml"));
        QCOMPARE(cellOf(sheet, "A11").value, QStringLiteral("Name"));
        // With no session rows the total moves up directly under the headings, and the average
        // follows it.
        QCOMPARE(cellOf(sheet, "B12").value, QStringLiteral("Course Total"));
        QCOMPARE(cellOf(sheet, "B13").value, QStringLiteral("Course Average"));
        QCOMPARE(cellOf(sheet, "C13").value, QStringLiteral("0"));
        QVERIFY(!hasRow(sheet, 14));
    }

    // The checker itself: each kind of damage it names is found.
    void packageCheckerFindsDamage_data()
    {
        // An entry names a part, a piece of it to replace, the replacement and the words the
        // checker must use. The piece has to occur in the workbook made from threeQuestions, or
        // the test stops before the damage is tried.
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("grouped number") << "xl/worksheets/sheet1.xml"
                                        << "<v>1234.5</v>"
                                        << "<v>1,234.50</v>"
                                        << "no number in G26";
        QTest::newRow("one-cell merge") << "xl/worksheets/sheet1.xml"
                                        << "<mergeCell ref=\"G17:I17\"/>"
                                        << "<mergeCell ref=\"G17:G17\"/>"
                                        << "one-cell merge";
        // Starting at F17, the merge shares that cell with the heading merged over D17 to F17.
        QTest::newRow("overlap") << "xl/worksheets/sheet1.xml"
                                 << "<mergeCell ref=\"G17:I17\"/>"
                                 << "<mergeCell ref=\"F17:I17\"/>"
                                 << "overlapping merge";
        // A question mark cannot be part of a sheet name.
        QTest::newRow("sheet name") << "xl/workbook.xml"
                                    << "name=\"Mass\""
                                    << "name=\"Mass?\""
                                    << "invalid sheet name";
        // The first question's sheet is already named "Speed". Sheet names are the same whatever
        // their case, so the lower-case spelling must be found too.
        QTest::newRow("sheet twice") << "xl/workbook.xml"
                                     << "name=\"Mass\""
                                     << "name=\"speed\""
                                     << "sheet name twice";
        // The relationship now names a part that the package does not have, while styles.xml
        // itself is still there.
        QTest::newRow("target") << "xl/_rels/workbook.xml.rels"
                                << "styles.xml"
                                << "style.xml"
                                << "target missing";
        // The sheet refers to an id that its relationships part does not define.
        QTest::newRow("r:id") << "xl/worksheets/sheet2.xml"
                              << "r:id=\"rId1\""
                              << "r:id=\"rId7\""
                              << "unresolved r:id";
        // Takes away the content type given for the ending "rels", so the first part without one
        // is reported by name.
        QTest::newRow("content type") << "[Content_Types].xml"
                                      << "Extension=\"rels\""
                                      << "Extension=\"relz\""
                                      << "no content type: _rels/.rels";
        // The sheet has two merges, one over the totals and one over the questions.
        QTest::newRow("merge count") << "xl/worksheets/sheet1.xml"
                                     << "<mergeCells count=\"2\">"
                                     << "<mergeCells count=\"3\">"
                                     << "mergeCells count 3 for 2 merges";
    }

    void packageCheckerFindsDamage()
    {
        QFETCH(QString, part);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, complaint);
        // workbookOf has already found this package free of problems, so a complaint below comes
        // from the change made here.
        ZipEntries parts = workbook(threeQuestions());
        QByteArray &bytes = parts[part];
        // A part that does not exist would be added empty by the line above, and this check
        // catches that case as well.
        QVERIFY2(bytes.contains(from.toUtf8()), qPrintable(from));
        // Replaces the piece wherever it occurs. The value 1234.5 also stands in E26 and G23, so
        // several cells may be damaged at once.
        bytes.replace(from.toUtf8(), to.toUtf8());
        const QString damaged = folder->filePath(QStringLiteral("damaged.xlsx"));
        QVERIFY(writeZip(damaged, parts));
        const QStringList problems = checkXlsxPackage(damaged);
        // It is enough that the expected words occur, as one change can lead to more than one
        // complaint.
        QVERIFY2(problems.join(QLatin1Char('\n')).contains(complaint),
                 qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // What a spreadsheet program shows, every sheet of four workbooks read in one run.
    void readBySpreadsheetProgram()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("soffice (libreoffice-calc-nogui) is not installed");
        // The returned parts are not needed. The call is made for the file it leaves in the
        // destination folder, which the program opens below.
        workbook(threeQuestions(), QStringLiteral("Three.xlsx"));
        SessionData none;
        none.questions = {question(QStringLiteral("Only"))};
        // No student answered this question, so the program has to show this figure from the data.
        none.questions[0].averagePoints = QStringLiteral("0.75");
        workbook(none, QStringLiteral("NoStudent.xlsx"));
        workbook(twoStudents({QStringLiteral("@name")}), QStringLiteral("Students.xlsx"));
        workbook(OverallSummaryData::hostile(QStringLiteral(".xlsx")), QStringLiteral("Overall.xlsx"));

        const QString out = folder->filePath(QStringLiteral("csv"));
        QProcess office;
        office.setProcessChannelMode(QProcess::MergedChannels);
        // The program gets a profile inside the working folder, so it neither uses nor alters the
        // settings of the person running the test, and another running instance does not take over
        // the job.
        office.start(
            soffice,
            {QStringLiteral("-env:UserInstallation=file://") + folder->filePath("profile"),
             QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
             // UTF-8, raw values rather than as shown, every sheet to a file of its own.
             QStringLiteral(
                 "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1"),
             QStringLiteral("--outdir"), out, destination + QStringLiteral("/Three.xlsx"),
             destination + QStringLiteral("/NoStudent.xlsx"), destination + QStringLiteral("/Students.xlsx"),
             destination + QStringLiteral("/Overall.xlsx")});
        // Also false when the program did not start. One run converts the four files, so this
        // limit covers all of them together.
        QVERIFY(office.waitForFinished(25000));
        const QByteArray log = office.readAll();
        QVERIFY2(office.exitCode() == 0, log.constData());

        // Reads a CSV file into rows of fields. A file that cannot be opened gives an empty list,
        // while an opened one gives at least one row, so isEmpty() below means that the file is
        // not there. Lines are split before quotes are looked at, so a cell's text has to fit on
        // one line.
        auto read = [&](const QString &file) {
            QFile csv(out + QLatin1Char('/') + file);
            QList<QStringList> rows;
            if (!csv.open(QIODevice::ReadOnly))
                return rows;
            for (const QString &line : QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'))) {
                QStringList fields;
                QString field;
                bool quoted = false;
                for (int i = 0; i < line.size(); ++i) {
                    const QChar c = line.at(i);
                    // Two quotes inside a quoted field stand for one, and the second is skipped.
                    // This has to be tested before the single quote, which would close the field.
                    if (c == '"' && quoted && i + 1 < line.size() && line.at(i + 1) == '"') {
                        field += c;
                        ++i;
                    } else if (c == '"') {
                        quoted = !quoted;
                    } else if (c == ',' && !quoted) {
                        fields << field;
                        field.clear();
                    } else if (c != '\r') {
                        field += c;
                    }
                }
                // The last field of a line has no comma behind it, so it is added here.
                rows << (fields << field);
            }
            return rows;
        };
        // Turns a reference into indexes: letters count in base 26 with A as 1, so "D26" is column
        // 4 and row 26, and "AA" would be column 27. value() gives an empty string outside the
        // table, so a missing cell reads as an empty one.
        auto at = [](const QList<QStringList> &rows, const QString &ref) {
            int column = 0;
            int i = 0;
            for (; i < ref.size() && ref.at(i).isLetter(); ++i)
                column = column * 26 + (ref.at(i).unicode() - 'A' + 1);
            const int row = ref.mid(i).toInt();
            return rows.value(row - 1).value(column - 1);
        };
        // The converter names a file after the workbook and the sheet, joined by a hyphen, so the
        // sheet names are tested here as well.
        const auto summary = read(QStringLiteral("Three-Session - Summary.csv"));
        QVERIFY2(!summary.isEmpty(), qPrintable(QDir(out).entryList().join(' ') + log));
        // These are the values the program shows after opening the file, so they also test the
        // formulas and not just the cached figures. H23 is the average of 0 and 1, and G23 and I23
        // rest on Jane's answer alone.
        const QList<QPair<QString, QString>> values = {// A percent cell reads as its full value in per cent.
                                                       {"A1", "Quiz 1 - Summary"},
                                                       {"B5", "3"},
                                                       {"B6", "2"},
                                                       {"B7", "4"},
                                                       {"B8", "1"},
                                                       {"D26", "1235.5"},
                                                       {"E26", "1234.5"},
                                                       {"D27", "1.5"},
                                                       {"G26", "1234.5"},
                                                       {"G27", "(NR)"},
                                                       {"G23", "1234.5"},
                                                       {"H23", "0.5"},
                                                       {"I23", "0"},
                                                       {"D24", "57.6923076923077%"},
                                                       {"G22", "2000"}};
        // The reference is added to both sides so that a failure says which cell is wrong.
        for (const auto &v : values)
            QCOMPARE(QString(at(summary, v.first) + " at " + v.first), QString(v.second + " at " + v.first));
        const auto mass = read(QStringLiteral("Three-Mass.csv"));
        // The sheet caches 0.5 here, and its percent format makes the program write 50%.
        QCOMPARE(at(mass, "B10"), QStringLiteral("50%"));
        QCOMPARE(at(mass, "A37"), QStringLiteral("Doe, Jane"));
        const auto alone = read(QStringLiteral("NoStudent-Session - Summary.csv"));
        QCOMPARE(at(alone, "G23"), QStringLiteral("0.75"));
        // The row with the headings over the students is missing when there are none, so this
        // reads as empty.
        QCOMPARE(at(alone, "A25"), QString());

        // Numbers without their grouping comma, absences as text.
        const auto students = read(QStringLiteral("Students-Student List.csv"));
        QVERIFY2(!students.isEmpty(), qPrintable(QDir(out).entryList().join(' ')));
        // Mostly the cells that studentCells looks at in the XML, here as another program
        // understands them. The commas in "Doe, Jane" and the numbers would show up as shifted
        // columns if quoting went wrong.
        const QList<QPair<QString, QString>> studentValues = {{"A1", "Student Summary"},
                                                              {"B5", "2"},
                                                              {"B9", "1012.5"},
                                                              {"B10", "6.00 (75%)"},
                                                              {"B14", "Student %"},
                                                              {"A15", "Doe, Jane"},
                                                              {"C15", "1013.5"},
                                                              {"F15", "1012.5"},
                                                              {"G15", "Ab"},
                                                              {"G16", "3.5"},
                                                              {"C17", "1012.5"},
                                                              {"F17", "4"},
                                                              {"G17", "Ab"},
                                                              {"F18", "3"},
                                                              {"F19", "75%"}};
        for (const auto &v : studentValues)
            QCOMPARE(QString(at(students, v.first) + " at " + v.first), QString(v.second + " at " + v.first));
        // A formula that does not parse reads as an error (Err:508), not the name.
        const auto overall = read(QStringLiteral("Overall-Sessions.csv"));
        // Made from the same call as the workbook, so the names can be compared without repeating
        // them here.
        const OverallSummaryData sessions = OverallSummaryData::hostile(QStringLiteral(".xlsx"));
        // The first and third names are results of link formulas and the second is plain text, and
        // all three must read as the name itself.
        const QList<QPair<QString, QString>> overallValues = {{"A2", sessions.course},
                                                              {"A12", sessions.sessions.at(0).name},
                                                              {"A13", sessions.sessions.at(1).name},
                                                              {"A14", sessions.sessions.at(2).name},
                                                              {"F12", "75%"},
                                                              {"E13", "1010"},
                                                              {"B15", "Course Total"},
                                                              {"D15", "8"},
                                                              {"E16", "4"},
                                                              {"F16", "75%"}};
        for (const auto &v : overallValues)
            QCOMPARE(QString(at(overall, v.first) + " at " + v.first), QString(v.second + " at " + v.first));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
