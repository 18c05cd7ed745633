// A workbook report of 300 students and 40 questions (5 default steps and
// 4 per-question steps, so 166 transforms) made by createReport, against the
// xsltproc program running the same transforms: stylesheets, data and
// parameters, one process each, in the same run. Then the same with the
// built-in templates: the session summary of one session of 300 students and
// 40 questions and of a course of 60 sessions of 300 students and 30
// questions, the student summary of 500 students and 60 sessions, and the
// overall summary of 200 sessions. Each also against in-process libxslt with
// each stylesheet compiled once and the data parsed once per report; and a
// whole report run (builder, engine, archive) of a generated course, its
// workbooks also made by several workers side by side.
//
// BENCH_SESSIONS (default 4) is the number of session workbooks the report
// run and the course case make of the 60 they stand for: the figures are
// ratios over the same steps, 4 gives two and four workers equal shares, and
// it keeps the whole benchmark within five minutes on two busy cores, most
// of it in the xsltproc baselines.
// BENCH_WORKERS lists the worker counts of the report run (default 2 and 4,
// as far as the cores the process may use allow); each is measured twice,
// in turn with the one-core baseline, and the shorter times count.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "gradebook/model/coursegradebook.h"
#include "reports/datalayer/dlsessionsummary.h"
#include "reports/myexcelreport.h"
#include "reports/progress.h"
#include "reports/reportfixture.h"
#include "reports/sessiondata.h"
#include "reports/summarydata.h"
#include "support/besttime.h"
#include "support/generatedcourse.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>

namespace {

// reportData and xsltprocSteps both count on these two values. The number of transforms follows
// from the questions alone: 1 for the definition, 5 default steps and 4 * 40 per-question steps
// make 166.
constexpr int students = 300;
constexpr int questions = 40;
constexpr int runs = 3;

// Every stylesheet below begins with this text and must close the stylesheet element itself. The
// default for QN lets the steps that get no parameter run with the same opening.
const QByteArray head =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:param name=\"QN\" select=\"'Q0'\"/>\n";

// Returns Report.xsl, a stylesheet whose text output is the list of steps. Five lines are fixed;
// the four per-question lines carry XSLT instructions that fill in the number of questions and
// their ids from the data when the transform runs. The steps must stay the same as those in
// xsltprocSteps, or the two sides would time different work.
QByteArray reportDefinition()
{
    QByteArray steps;
    const char *defaults[][2] = {{"content.xsl", "outrepaired/[Content_Types].xml"},
                                 {"app.xsl", "outrepaired/docProps/app.xml"},
                                 {"workbook.xsl", "outrepaired/xl/workbook.xml"},
                                 {"summary.xsl", "outrepaired/xl/worksheets/sheet1.xml"},
                                 {"rels.xsl", "outrepaired/xl/_rels/workbook.xml.rels"}};
    for (auto &step : defaults)
        steps += QByteArray(step[0]) + ", Session_01data.xml, " + step[1] + "\n";
    // The third column is the number of the first output file. Sheets start at 2 because
    // sheet1.xml is the summary, while drawings start at 1, so question 1 gets sheet2.xml and
    // drawing1.xml.
    const char *perQuestion[][3] = {
        {"sheetN.xsl", "outrepaired/xl/worksheets/sheet%1.xml", "2"},
        {"drawingN.xsl", "outrepaired/xl/drawings/drawing%1.xml", "1"},
        {"drawingrelsN.xsl", "outrepaired/xl/drawings/_rels/drawing%1.xml.rels", "1"},
        {"root_xl_worksheets__rels_sheetN.xml.rels.xsl", "outrepaired/xl/worksheets/_rels/sheet%1.xml.rels",
         "2"}};
    // The order of the fields matters to stepsOfDefinition, which takes the first file number from
    // field 4 and the ids from field 6, counted from 0. The ids are parted by dots, as in
    // q1.q2.q3., because commas already part the fields.
    for (auto &step : perQuestion)
        steps += QByteArray(step[0]) + ", Session_01data.xml, " + step[1] + ", param-QN-%1, beginwithsheet(" +
                 step[2] +
                 "), NumberOfQuestions(<xsl:value-of select=\"count(/ROOT/SESSION/QUESTIONS/*)\"/>), "
                 "QuestionList(<xsl:for-each select=\"/ROOT/SESSION/QUESTIONS/question\"><xsl:value-of "
                 "select=\"@id\"/>.</xsl:for-each>)\n";
    // Text output writes the step lines without markup or an XML declaration, so the result can be
    // read line by line.
    return head +
           "<xsl:output method=\"text\" encoding=\"UTF-8\"/>\n<xsl:template match=\"/\"># generated\n" +
           steps + "</xsl:template></xsl:stylesheet>\n";
}

// Builds the entries of the template archive by name: the definition, the nine stylesheets that it
// names, and the lookup document list02.xml. An entry's name must match the name in the step list
// exactly, since the baselines open the stylesheets by those names.
ZipEntries stylesheets()
{
    const QByteArray xml = "<xsl:output method=\"xml\" encoding=\"UTF-8\" standalone=\"yes\"/>\n";
    ZipEntries sheets;
    sheets.insert(QStringLiteral("Report.xsl"), reportDefinition());
    sheets.insert(QStringLiteral("content.xsl"),
                  head + xml +
                      "<xsl:template match=\"/\"><Types><xsl:for-each select=\"//question\"><Override "
                      "PartName=\"/xl/worksheets/sheet{position() + 1}.xml\"/></xsl:for-each></Types>"
                      "</xsl:template></xsl:stylesheet>\n");
    sheets.insert(QStringLiteral("app.xsl"),
                  head + xml +
                      "<xsl:template match=\"/\"><Properties><xsl:for-each select=\"//question\"><t>"
                      "<xsl:value-of select=\"@name\"/></t></xsl:for-each></Properties></xsl:template>"
                      "</xsl:stylesheet>\n");
    sheets.insert(QStringLiteral("workbook.xsl"),
                  head + xml +
                      "<xsl:template match=\"/\"><workbook><xsl:for-each select=\"//question\"><sheet "
                      "name=\"{@name}\" sheetId=\"{position() + 1}\"/></xsl:for-each></workbook>"
                      "</xsl:template></xsl:stylesheet>\n");
    // Writes a row per student and a cell per answer, and looks up the column letter in
    // list02.xml. In XSLT 1.0 key() searches the document of the context node, so the inner
    // for-each over document() is there to switch to the list. That also changes position(), which
    // is why row and column are saved in variables first. The third answer of the second student
    // becomes cell C2.
    sheets.insert(QStringLiteral("summary.xsl"),
                  head + xml +
                      "<xsl:key name=\"col\" match=\"string\" use=\"@id\"/>\n"
                      "<xsl:template match=\"/\"><worksheet><sheetData><xsl:for-each select=\"//student\">"
                      "<xsl:variable name=\"r\" select=\"position()\"/><row r=\"{$r}\"><xsl:for-each "
                      "select=\"a\"><xsl:variable name=\"c\" select=\"position()\"/><xsl:variable "
                      "name=\"letter\"><xsl:for-each select=\"document('list02.xml')\"><xsl:value-of "
                      "select=\"key('col', $c)\"/></xsl:for-each></xsl:variable><c r=\"{$letter}{$r}\">"
                      "<v><xsl:value-of select=\".\"/></v></c></xsl:for-each></row></xsl:for-each>"
                      "</sheetData></worksheet></xsl:template></xsl:stylesheet>\n");
    sheets.insert(QStringLiteral("rels.xsl"),
                  head + xml +
                      "<xsl:template match=\"/\"><Relationships><xsl:for-each select=\"//question\">"
                      "<Relationship Id=\"rId{position() + 1}\"/></xsl:for-each></Relationships>"
                      "</xsl:template></xsl:stylesheet>\n");
    // The parameter is the bare number and the ids in the data have a q in front, so QN 7 selects
    // question q7 and the answers whose q attribute is q7.
    sheets.insert(QStringLiteral("sheetN.xsl"),
                  head + xml +
                      "<xsl:template match=\"/\"><xsl:variable name=\"q\" select=\"concat('q', $QN)\"/>"
                      "<worksheet><title><xsl:value-of select=\"//question[@id = $q]/@name\"/></title>"
                      "<xsl:for-each select=\"//student\"><row r=\"{position()}\"><c><xsl:value-of "
                      "select=\"@name\"/></c><c><xsl:value-of select=\"a[@q = $q]\"/></c></row>"
                      "</xsl:for-each></worksheet></xsl:template></xsl:stylesheet>\n");
    // The result does not depend on QN, so this step measures what a transform costs when it has
    // next to nothing to compute.
    sheets.insert(QStringLiteral("drawingN.xsl"),
                  head + xml +
                      "<xsl:template match=\"/\"><wsDr><pic id=\"2049\"/><pic id=\"2\"/></wsDr>"
                      "</xsl:template></xsl:stylesheet>\n");
    // The target comes from the question's file attribute, which reportData sets to twice the
    // question number: QN 3 gives ../media/image6.jpeg.
    sheets.insert(QStringLiteral("drawingrelsN.xsl"),
                  head + xml +
                      "<xsl:template match=\"/\"><xsl:variable name=\"q\" select=\"concat('q', $QN)\"/>"
                      "<Relationships><xsl:for-each select=\"//question[@id = $q]\"><Relationship "
                      "Target=\"../media/{@file}\"/></xsl:for-each></Relationships></xsl:template>"
                      "</xsl:stylesheet>\n");
    // Ties a sheet to its drawing. The output file number is one ahead of QN, so sheet2.xml.rels
    // points to drawing1.xml.
    sheets.insert(QStringLiteral("root_xl_worksheets__rels_sheetN.xml.rels.xsl"),
                  head + xml +
                      "<xsl:template match=\"/\"><Relationships><Relationship Target=\"../drawings/"
                      "drawing{$QN}.xml\"/></Relationships></xsl:template></xsl:stylesheet>\n");
    QByteArray list = "<strings>";
    // Sixty labels are more than the 40 answer columns need. An answer beyond the list would get
    // an empty letter and so a cell reference without a column.
    for (int id = 1; id <= 60; ++id) {
        QByteArray label;
        // Column letters count from 1 and have no zero digit, hence the n - 1 in both places. Id
        // 26 gives Z and stops; id 27 gives A, then n becomes 1 and gives another A, so AA; id 60
        // gives H, then B in front, so BH.
        for (int n = id; n > 0; n = (n - 1) / 26)
            label.prepend(char('A' + (n - 1) % 26));
        list += "<string id=\"" + QByteArray::number(id) + "\">" + label + "</string>";
    }
    sheets.insert(QStringLiteral("list02.xml"), list + "</strings>\n");
    return sheets;
}

// Builds the data for the custom template: one session with the questions first and then the
// students, each with an answer to every question. An answer's q attribute repeats the question's
// id, which sheetN.xsl relies on to find it.
QByteArray reportData()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><SESSION><QUESTIONS>";
    for (int q = 1; q <= questions; ++q)
        xml += "<question id=\"q" + QByteArray::number(q) + "\" name=\"Question " + QByteArray::number(q) +
               "\" file=\"image" + QByteArray::number(2 * q) + ".jpeg\"/>";
    xml += "</QUESTIONS><STUDENTS>";
    for (int s = 0; s < students; ++s) {
        xml += "<student name=\"Student " + QByteArray::number(s) + "\">";
        // Answers cycle through A to E, shifted by one per student, so neighbouring cells differ:
        // student 0 starts with B, C, D and student 1 with C, D, E.
        for (int q = 1; q <= questions; ++q)
            xml += "<a q=\"q" + QByteArray::number(q) + "\">" + char('A' + (s + q) % 5) + "</a>";
        xml += "</student>";
    }
    return xml + "</STUDENTS></SESSION></ROOT>\n";
}

// The transforms of the report definition, in its order, as xsltproc arguments.
QList<QStringList> xsltprocSteps(const QString &sheets, const QString &dataPath, const QString &out)
{
    QList<QStringList> steps;
    // The order of the arguments is a contract with inProcessMillis, which reads the same lists by
    // position: output at 1, --param at 2 if there is a parameter, its value at 4, the stylesheet
    // last but one and the data file last.
    steps.append({QStringLiteral("-o"), out + QStringLiteral("/report__.def.txt"),
                  sheets + QStringLiteral("/Report.xsl"), dataPath});
    const char *defaults[][2] = {{"content.xsl", "[Content_Types].xml"},
                                 {"app.xsl", "docProps/app.xml"},
                                 {"workbook.xsl", "xl/workbook.xml"},
                                 {"summary.xsl", "xl/worksheets/sheet1.xml"},
                                 {"rels.xsl", "xl/_rels/workbook.xml.rels"}};
    for (auto &step : defaults)
        steps.append({QStringLiteral("-o"), out + QLatin1Char('/') + QLatin1String(step[1]),
                      sheets + QLatin1Char('/') + QLatin1String(step[0]), dataPath});
    const char *perQuestion[][3] = {
        {"sheetN.xsl", "xl/worksheets/sheet%1.xml", "2"},
        {"drawingN.xsl", "xl/drawings/drawing%1.xml", "1"},
        {"drawingrelsN.xsl", "xl/drawings/_rels/drawing%1.xml.rels", "1"},
        {"root_xl_worksheets__rels_sheetN.xml.rels.xsl", "xl/worksheets/_rels/sheet%1.xml.rels", "2"}};
    for (auto &step : perQuestion) {
        // Question ids run q1, q2, ... in order, so position and id agree.
        for (int i = 0; i < questions; ++i) {
            const int qn = i + 1;
            // xsltproc evaluates the value of --param as an XPath expression, so the inner quotes
            // make it a string. For i = 0 the sheet step gets QN 1 and writes sheet2.xml; for i =
            // 39 it gets QN 40 and writes sheet41.xml.
            steps.append(
                {QStringLiteral("-o"),
                 out + QLatin1Char('/') + QString::fromLatin1(step[1]).arg(QByteArray(step[2]).toInt() + i),
                 QStringLiteral("--param"), QStringLiteral("QN"), QStringLiteral("\"%1\"").arg(qn),
                 sheets + QLatin1Char('/') + QLatin1String(step[0]), dataPath});
        }
    }
    return steps;
}

// The second baseline, nearer the limit than a process per step: the same
// steps by libxslt in this process, each stylesheet compiled once for all
// reports and the data parsed once per report (all steps of a report read
// the same data). The milliseconds; ok false when a step failed.
double inProcessMillis(const QList<QStringList> &steps, int reports, int rounds, bool &ok)
{
    // Registers the EXSLT functions, which the stylesheets may call, before the clock starts. ok
    // is only ever set to false here, so the caller must start it at true and can pass the same
    // flag through several calls.
    exsltRegisterAll();
    return bestMillisOf(rounds, [&] {
        // The cache lives inside the timed function, so each round pays for compiling every
        // stylesheet once, however many reports it makes.
        QHash<QString, xsltStylesheetPtr> compiled;
        for (int r = 0; r < reports; ++r) {
            xmlDocPtr data = nullptr;
            QString dataPath;
            for (const QStringList &arguments : steps) {
                const QString out = arguments.at(1);
                const QString sheet = arguments.at(arguments.size() - 2);
                const bool withQn = arguments.at(2) == QLatin1String("--param");
                const QByteArray qn = withQn ? arguments.at(4).toUtf8() : QByteArray();
                // A new parse happens when the path changes. Steps therefore have to be grouped by
                // data file, as the callers do; alternating between two files would parse at every
                // step and slow the baseline. After a failed parse data stays null and the next
                // step tries again.
                if (!data || arguments.last() != dataPath) {
                    if (data)
                        xmlFreeDoc(data);
                    dataPath = arguments.last();
                    data = xmlReadFile(dataPath.toUtf8().constData(), nullptr, XSLT_PARSE_OPTIONS);
                }
                // The reference points into the hash, so a compiled stylesheet is stored for the
                // later steps. A failed one stays null and is tried again by the next step that
                // uses it.
                xsltStylesheetPtr &style = compiled[sheet];
                if (!style) {
                    xmlDocPtr doc = xmlReadFile(sheet.toUtf8().constData(), nullptr, XSLT_PARSE_OPTIONS);
                    // A stylesheet that compiles takes over its document, so freeing the
                    // stylesheet at the end releases both and doc must not be freed here.
                    style = doc ? xsltParseStylesheetDoc(doc) : nullptr;
                }
                // A failed step is skipped but the rest still run, so the caller must look at ok
                // before it uses the time.
                if (!style || !data) {
                    ok = false;
                    continue;
                }
                // Name and value pairs closed by a null pointer. libxslt evaluates the value as
                // XPath, just as xsltproc does, so the quotes kept from the argument list are
                // needed here too. qn must outlive the call because the array only points to its
                // bytes.
                const char *params[] = {"QN", qn.constData(), nullptr};
                xmlDocPtr result = xsltApplyStylesheet(style, data, withQn ? params : nullptr);
                // Saving is part of the timed work, since xsltproc writes its results as well. A
                // negative return is an error; an empty result with 0 bytes written is not.
                if (!result || xsltSaveResultToFilename(out.toUtf8().constData(), result, style, 0) < 0)
                    ok = false;
                if (result)
                    xmlFreeDoc(result);
            }
            // Dropping the tree after each report makes the next one parse the file anew, which
            // keeps the count at one parse per report.
            if (data)
                xmlFreeDoc(data);
        }
        // Entries of stylesheets that failed to compile are null and are passed over.
        for (xsltStylesheetPtr style : qAsConst(compiled))
            if (style)
                xsltFreeStylesheet(style);
    });
}

// Makes up a session whose content depends on the two counts alone, so repeated runs compare the
// same workbook. Question and student indexes start at 0 while the question names start at 1.
SessionData sessionOf(int studentCount, int questionCount)
{
    SessionData data;
    for (int q = 0; q < questionCount; ++q) {
        SessionData::Question question;
        question.name = QStringLiteral("Question %1").arg(q + 1);
        question.possiblePoints = QStringLiteral("2.00");
        data.questions << question;
    }
    for (int s = 0; s < studentCount; ++s) {
        // Remote ids are six hex digits counting up from 100000, so student 10 gets #10000a.
        SessionData::Student student{QStringLiteral("Student %1").arg(s),
                                     QStringLiteral("id%1").arg(s),
                                     QStringLiteral("#%1").arg(0x100000 + s, 0, 16),
                                     QStringLiteral("1.00"),
                                     {}};
        int points = 0;
        for (int q = 0; q < questionCount; ++q) {
            // An answer is wrong when student plus question index divides by 3. With 40 questions
            // student 0 misses 14 and gets 26 right, which makes 52 points and, with the 1.00
            // added below, a total of 53.
            const bool right = (s + q) % 3 != 0;
            points += right ? 2 : 0;
            student.answers << SessionData::Answer{q, right ? QStringLiteral("2.00") : QStringLiteral("0.00"),
                                                   QString(QChar('A' + (s + q) % 5)),
                                                   right ? QStringLiteral("1") : QStringLiteral("0")};
        }
        student.perform = QStringLiteral("%1.00").arg(points);
        // The extra point matches the 1.00 given to every student above, so the total agrees with
        // the sum of its parts.
        student.total = QStringLiteral("%1.00").arg(points + 1);
        data.students << student;
    }
    return data;
}

// The transforms a definition file names, as xsltproc arguments: stylesheets
// from the template folder, outputs under out.
QList<QStringList> stepsOfDefinition(const QString &definition, const QString &sheets,
                                     const QString &dataPath, const QString &out)
{
    QList<QStringList> steps;
    // The transform that makes the definition is part of the engine's work too, so it is put in
    // front of the steps that the file lists.
    steps.append({QStringLiteral("-o"), out + QStringLiteral("/report__.def.txt"),
                  sheets + QStringLiteral("/Report.xsl"), dataPath});
    // The engine's own reader, field splitter and line classifier are used, so the baseline
    // interprets the definition as the engine classes do. Lines of any other kind add no step.
    MyExcelReport reader;
    for (const QString &line : reader.readReportDef(definition)) {
        const QStringList fields = MyReport::splitFields(line);
        // The definition names paths inside the engine's working folder; without that prefix the
        // same relative path can be placed under out.
        const QString output = QString(fields.value(2)).remove(QStringLiteral("outrepaired/"));
        if (MyReport::classifyLine(line) == MyReport::DefaultLine) {
            steps.append({QStringLiteral("-o"), out + QLatin1Char('/') + output,
                          sheets + QLatin1Char('/') + fields.at(0), dataPath});
        } else if (MyReport::classifyLine(line) == MyReport::PerQuestionLine) {
            // Takes what stands between the brackets: beginwithsheet(2) is cut to 2) and then to
            // 2.
            const int first =
                fields.at(4).section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).toInt();
            // The list ends in a dot, so q1.q2. would split into an empty third id; skipping empty
            // parts prevents a step for a question that does not exist.
            const QStringList ids = fields.at(6)
                                        .section(QLatin1Char('('), 1)
                                        .section(QLatin1Char(')'), 0, 0)
                                        .split(QLatin1Char('.'), Qt::SkipEmptyParts);
            // The sheet relations take the position in the list, the other stylesheets the id
            // without its first letter. For the ids q5 and q7 that makes 1 and 2 against 5 and 7.
            // Output files are numbered by position in both cases.
            const bool byPosition = fields.at(0).contains(QLatin1String("root_xl_worksheets__rels_sheetN"));
            for (int i = 0; i < ids.size(); ++i) {
                const QString qn = byPosition ? QString::number(i + 1) : ids.at(i).mid(1);
                // replace changes the string in place, so it works on a copy; output is still
                // needed with its %1 for the next question.
                steps.append(
                    {QStringLiteral("-o"),
                     out + QLatin1Char('/') + QString(output).replace("%1", QString::number(first + i)),
                     QStringLiteral("--param"), QStringLiteral("QN"),
                     QLatin1Char('"') + qn + QLatin1Char('"'), sheets + QLatin1Char('/') + fields.at(0),
                     dataPath});
            }
        }
    }
    return steps;
}

// Makes up a student summary with one score per student and session. The scores of a student are
// in the order of the sessions, which is the only link between the two lists.
StudentSummaryData studentSummaryOf(int studentCount, int sessionCount)
{
    StudentSummaryData data;
    data.fields =
        QStringList{QStringLiteral("@name"), QStringLiteral("@StudentId"), QStringLiteral("@RemoteId")};
    for (int k = 0; k < sessionCount; ++k)
        data.sessions << StudentSummaryData::Session{QStringLiteral("Session %1 - 3/14/24").arg(k + 1)};
    for (int s = 0; s < studentCount; ++s) {
        StudentSummaryData::Student student{QStringLiteral("Student %1").arg(s),
                                            QStringLiteral("id%1").arg(s),
                                            QStringLiteral("#%1").arg(0x100000 + s, 0, 16),
                                            {}};
        // One score in seven is the text Ab, the others carry a thousands comma and two decimals,
        // so both text and formatted numbers occur. For student 0 the first session gives Ab and
        // the second 1,101.50.
        for (int k = 0; k < sessionCount; ++k)
            student.scores << ((s + k) % 7 ? QStringLiteral("1,%1.50").arg(100 + (s + k) % 900)
                                           : QStringLiteral("Ab"));
        data.students << student;
    }
    return data;
}

OverallSummaryData overallSummaryOf(int sessionCount)
{
    OverallSummaryData data;
    for (int k = 0; k < sessionCount; ++k) {
        OverallSummaryData::Session session;
        // The quotes in the name need care when it is written into XML, so the data covers that
        // case. Names count from 1: index 0 gives Session "1".
        session.name = QStringLiteral("Session \"%1\"").arg(k + 1);
        // Every second session names a report file, starting with the second one, so the template
        // meets both a filled and an empty report.
        if (k % 2)
            session.report = QStringLiteral("Session_Report_Session_%1.xlsx").arg(k + 1);
        data.sessions << session;
    }
    return data;
}

// reports runs of a built-in workbook template (reportType, the name that
// createReport is given) over dataPath, then xsltproc over the same
// definition; false when either fails.
bool measureTemplate(const char *name, const QString &reportType, const QString &resource,
                     const QString &dataPath, int reports, int rounds, const QString &xsltproc,
                     const QTemporaryDir &dir)
{
    // The parameters are shared by all reports and keep this value after the function returns. A
    // later measurement of the same report type with another template has to set its own.
    MyReport::parameters[reportType] = resource;
    MyExcelReport report;
    int status = 0;
    // The baselines read the stylesheets and the definition from here, where createReport leaves
    // them, so this folder is of use only after an engine run.
    const QString sheetsFolder = dir.filePath(QStringLiteral("Resources/Excel"));
    const QString out = dir.filePath(QStringLiteral("xsltproc_%1").arg(QLatin1String(name)));
    // Saving a transform's result does not create folders, so those for the workbook parts are
    // made before the first baseline step.
    for (const char *sub : {"docProps", "xl/_rels", "xl/worksheets/_rels", "xl/drawings/_rels"})
        QDir().mkpath(out + QLatin1Char('/') + QLatin1String(sub));
    // The engine and in-process libxslt take turns, round by round: on a
    // shared machine the load drifts within a run, and one side measured
    // after the other's rounds (and xsltproc's) would carry the drift.
    QList<QStringList> steps;
    double engine = 1e300;
    double inProcess = 1e300;
    bool ok = true;
    // Failures are collected with or, so one bad report out of several is still seen after the
    // round. The number in the names keeps the workbooks of a round apart.
    auto makeReports = [&] {
        for (int s = 0; s < reports; ++s)
            status |= report.createReport(reportType, dir.filePath(QStringLiteral("out")), dataPath,
                                          QStringLiteral("%1%2.xlsx").arg(QLatin1String(name)).arg(s),
                                          QStringLiteral("%1%2").arg(QLatin1String(name)).arg(s), nullptr);
    };
    for (int round = 0; round < rounds; ++round) {
        engine = std::min(engine, bestMillisOf(1, makeReports));
        if (status != 0) {
            int code = 0;
            std::fprintf(stderr, "createReport failed: %s\n", qPrintable(report.getLastError(code)));
            return false;
        }
        // The definition has to be read after the first createReport, which writes it. The list
        // then holds at least the Report.xsl step, so later rounds do not read it again.
        if (steps.isEmpty())
            steps = stepsOfDefinition(sheetsFolder + QStringLiteral("/report__.def.txt"), sheetsFolder,
                                      dataPath, out);
        // One round per call, so that the turns alternate. The cache of compiled stylesheets does
        // not survive the call, and each round compiles them again.
        inProcess = std::min(inProcess, inProcessMillis(steps, reports, 1, ok));
    }
    if (!ok) {
        std::fprintf(stderr, "in-process libxslt failed\n");
        return false;
    }
    // Starting a process for each step is included in this time. execute waits for the process and
    // returns its exit code, or a negative value if it did not start or crashed, so any trouble
    // leaves status other than 0.
    const double baseline = bestMillisOf(rounds, [&] {
        for (int s = 0; s < reports; ++s)
            for (const QStringList &arguments : steps)
                status |= QProcess::execute(xsltproc, arguments);
    });
    if (status != 0) {
        std::fprintf(stderr, "xsltproc failed\n");
        return false;
    }
    std::printf("%s_transforms: %d\n", name, int(steps.size()) * reports);
    std::printf("%s_createReport_ms: %.1f\n", name, engine);
    std::printf("%s_xsltproc_ms: %.1f\n", name, baseline);
    std::printf("%s_libxslt_in_process_ms: %.1f\n", name, inProcess);
    std::printf("ratio: %.3f (%s: %s template createReport time over xsltproc time)\n", engine / baseline,
                name, qPrintable(reportType));
    std::printf("ratio: %.3f (%s: %s template createReport time over in-process libxslt time, each "
                "stylesheet compiled once, data parsed once per report)\n",
                engine / inProcess, name, qPrintable(reportType));
    return true;
}

// Writes a single data file and has the engine make that many workbooks from it. If the file
// cannot be written, nothing is measured and the result is false.
bool measureSession(const char *name, int sessions, int studentCount, int questionCount, int rounds,
                    const QString &xsltproc, const QTemporaryDir &dir)
{
    const QString dataPath = dir.filePath(QStringLiteral("Session_Report_%1.xml").arg(QLatin1String(name)));
    return sessionOf(studentCount, questionCount).write(dataPath) &&
           measureTemplate(name, QStringLiteral("sessionSummary.xlsx"),
                           QStringLiteral(":/Reports/Excel/rpt_SessionSummary_xslt.zip"), dataPath, sessions,
                           rounds, xsltproc, dir);
}

// The whole report run of a generated course's session summaries: the data
// builder over every session, one engine run per data file, the data files
// moved to the archive folder; against xsltproc (a process per step) and
// in-process libxslt running the same steps over the same data files.
bool measureReportRun(int sessionCount, int remoteCount, int questionCount, const QList<int> &workerCounts,
                      const QString &xsltproc, const QTemporaryDir &dir)
{
    const QString course = dir.filePath(QStringLiteral("Classes/Run"));
    if (writeCourse(course, sessionCount, questionCount, remoteCount) < 0)
        return false;
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setCurrentCoursePath(course);
    settings.setCms(1);
    // The gradebook gets pointers to the settings and variables, which are declared before it and
    // so are destroyed after it.
    CourseGradebook gradebook(&settings, &variables, nullptr);
    if (!gradebook.load())
        return false;
    const QString out = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(out + QStringLiteral("/xmlDataArchive"));
    QList<int> all;
    for (int i = 0; i < sessionCount; ++i)
        all << i;
    // Puts the built-in template behind the report type. main replaces it with the custom one
    // later, so this run has to come before that or set it again, as it does here.
    MyReport::parameters[QStringLiteral("sessionSummary.xlsx")] =
        QStringLiteral(":/Reports/Excel/rpt_SessionSummary_xslt.zip");

    QElapsedTimer timer;
    timer.start();
    QStringList files;
    DLSessionSummary builder(&gradebook);
    // The builder writes the data files and fills files with an entry for each. Its return value
    // goes into status and is checked together with those of the engine runs.
    const int built = builder.generateSessionSummaryXMLsForCourse(
        &files, out + QLatin1Char('/'), QStringLiteral("Run"), all,
        QStringLiteral("@name, @StudentId, @RemoteId, "), nullptr, sessionCount * remoteCount / 10);
    const double builderMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("run_sessions: %d\n", sessionCount);
    std::printf("run_students: %d\n", int(gradebook.getRosterEntries().size()));
    std::printf("run_questions_per_session: %d\n", questionCount);
    std::printf("run_builder_ms: %.1f\n", builderMs);
    timer.restart();
    MyExcelReport report;
    int status = built;
    QStringList dataFiles;
    for (const QString &entry : qAsConst(files)) {
        // The part of the entry before the first bar is the base name, which the data file and the
        // workbook share.
        const QString base = entry.section(QLatin1Char('|'), 0, 0);
        dataFiles << out + QLatin1Char('/') + base + QStringLiteral(".xml");
        // These workbooks, made one at a time, are also the reference that the workers' results
        // are compared with further down.
        status |= report.createReport(QStringLiteral("sessionSummary.xlsx"), out, dataFiles.last(),
                                      base + QStringLiteral(".xlsx"), base, nullptr);
    }
    const double engineMs = double(timer.nsecsElapsed()) / 1e6;

    const QString sheetsFolder = dir.filePath(QStringLiteral("Resources/Excel"));
    const QString stepsOut = dir.filePath(QStringLiteral("xsltproc_run"));
    for (const char *sub : {"docProps", "xl/_rels", "xl/worksheets/_rels", "xl/drawings/_rels"})
        QDir().mkpath(stepsOut + QLatin1Char('/') + QLatin1String(sub));
    QList<QStringList> steps;
    // The steps of all data files in one list, file after file, so each file is parsed once and
    // the stylesheets are compiled once for all. The definition on disk is that of the last engine
    // run; it fits every file because all sessions have the same number of questions. The results
    // overwrite each other in stepsOut, which does no harm as only the time is used.
    for (const QString &file : qAsConst(dataFiles))
        steps += stepsOfDefinition(sheetsFolder + QStringLiteral("/report__.def.txt"), sheetsFolder, file,
                                   stepsOut);
    // An earlier failure is carried along, so the baseline cannot hide it.
    bool ok = status == 0;
    const double inProcess = inProcessMillis(steps, 1, 1, ok);

    // The same workbooks by createReports, each worker count into a folder
    // of its own; every workbook the same entries as the one made alone.
    // Each workbook twice: with a few workbooks a worker whose core another
    // process takes holds up the end unless the others can share its load.
    QVector<MyExcelReport::Job> jobs;
    QStringList alone;
    for (int copy = 1; copy <= 2; ++copy) {
        for (const QString &entry : qAsConst(files)) {
            const QString base = entry.section(QLatin1Char('|'), 0, 0);
            // The folder is left empty and filled in for each worker count. The suffix _1 or _2
            // keeps the two copies from writing to the same file. alone grows in step with jobs:
            // entry i names the workbook that job i must reproduce.
            jobs.append({QString(), out + QLatin1Char('/') + base + QStringLiteral(".xml"),
                         base + QStringLiteral("_%1.xlsx").arg(copy), base});
            alone << base + QStringLiteral(".xlsx");
        }
    }
    // The baseline has to do the same double amount of work. With four files the order is 1 2 3 4
    // 1 2 3 4, so the second half is parsed again, while the stylesheets stay compiled.
    const QList<QStringList> jobSteps = steps + steps;
    // On a shared machine the load drifts within a run: the one-core
    // baseline and the worker runs take turns, twice.
    double twiceInProcess = 1e300;
    QVector<double> workerMs(workerCounts.size(), 1e300);
    for (int round = 0; round < 2; ++round) {
        twiceInProcess = std::min(twiceInProcess, inProcessMillis(jobSteps, 1, 1, ok));
        for (int k = 0; k < workerCounts.size(); ++k) {
            const int workers = workerCounts.at(k);
            const QString folder = out + QStringLiteral("/workers%1").arg(workers);
            QDir().mkpath(folder);
            for (MyExcelReport::Job &job : jobs)
                job.destinationFolder = folder;
            // The clock covers createReports alone; making the folder and comparing the results
            // stay outside.
            timer.restart();
            const QVector<MyExcelReport::Outcome> outcomes =
                report.createReports(QStringLiteral("sessionSummary.xlsx"), jobs, workers, nullptr);
            workerMs[k] = std::min(workerMs.at(k), double(timer.nsecsElapsed()) / 1e6);
            // Outcomes are taken to be in the order of the jobs. What is compared is the archives'
            // entries as readZip returns them, and the first difference ends the run, since a fast
            // but different workbook would make the ratio worthless.
            for (int i = 0; i < jobs.size(); ++i) {
                const QString name = jobs.at(i).outputFileName;
                if (outcomes.at(i).status != 0 || readZip(folder + QLatin1Char('/') + name) !=
                                                      readZip(out + QLatin1Char('/') + alone.at(i))) {
                    std::fprintf(stderr, "workbook %s of %d workers differs\n", qPrintable(name), workers);
                    return false;
                }
            }
        }
    }

    // The baselines read the data files where the engine did; the archive
    // step is timed on copies.
    for (const QString &file : qAsConst(dataFiles))
        QFile::copy(file, file + QStringLiteral(".copy"));
    timer.restart();
    // rename does not overwrite an existing file and reports that as a failure, so the target
    // names must be new in the archive folder. The originals stay where they are for the xsltproc
    // baseline below.
    for (const QString &file : qAsConst(dataFiles))
        status |= !QFile::rename(file + QStringLiteral(".copy"),
                                 out + QStringLiteral("/xmlDataArchive/") + QFileInfo(file).fileName());
    const double archiveMs = double(timer.nsecsElapsed()) / 1e6;
    // The count is checked as well, because a session without a data file would lower the time
    // without setting an error.
    if (status != 0 || dataFiles.size() != sessionCount) {
        std::fprintf(stderr, "report run failed\n");
        return false;
    }

    // A single round, because a process for every step of every session takes the longest of all
    // the measurements here.
    const double baseline = bestMillisOf(1, [&] {
        for (const QStringList &arguments : qAsConst(steps))
            status |= QProcess::execute(xsltproc, arguments);
    });
    ok = ok && status == 0;
    if (!ok) {
        std::fprintf(stderr, "report run baselines failed\n");
        return false;
    }
    // The three stages were timed separately, so the baselines and printing between them do not
    // count.
    const double runMs = builderMs + engineMs + archiveMs;
    std::printf("run_transforms: %d\n", int(steps.size()));
    std::printf("run_engine_ms: %.1f\n", engineMs);
    std::printf("run_archive_ms: %.1f\n", archiveMs);
    std::printf("run_total_ms: %.1f\n", runMs);
    std::printf("run_xsltproc_ms: %.1f\n", baseline);
    std::printf("run_libxslt_in_process_ms: %.1f\n", inProcess);
    std::printf(
        "ratio: %.3f (report run: builder, engine and archive time over xsltproc time on the same steps)\n",
        runMs / baseline);
    std::printf(
        "ratio: %.3f (report run: builder, engine and archive time over in-process libxslt time on the "
        "same steps)\n",
        runMs / inProcess);
    std::printf("ratio: %.3f (report run: builder time over the whole run's time)\n", builderMs / runMs);
    std::printf("run_twice_libxslt_in_process_ms: %.1f\n", twiceInProcess);
    for (int i = 0; i < workerCounts.size(); ++i) {
        const int workers = workerCounts.at(i);
        // Builder and archive were timed for one copy of each workbook and are doubled to match
        // the workers' time, which covers two. A builder time of 100, workers 900 and archive 5
        // add up to 1110, to be set against the baseline for both copies.
        const double total = 2 * builderMs + workerMs.at(i) + 2 * archiveMs;
        std::printf("run_twice_workers%d_engine_ms: %.1f\n", workers, workerMs.at(i));
        std::printf("ratio: %.3f (report run of each workbook twice with %d workers: builder, engine and "
                    "archive time over the one-core in-process libxslt time on the same steps)\n",
                    total / twiceInProcess, workers);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin when the application object is made, so this has to be set
    // before it. It lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false\nbx7Category.warning=false"));
    // Line buffering brings out each figure as it is made even when the output goes to a pipe,
    // where a long run would otherwise stay silent.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Looked up before any work, since every measurement needs it for its baseline.
    const QString xsltproc = QStandardPaths::findExecutable(QStringLiteral("xsltproc"));
    if (xsltproc.isEmpty()) {
        std::fprintf(stderr, "xsltproc is not installed\n");
        return 1;
    }

    QTemporaryDir dir;
    // The measuring functions look for Resources/Excel under this folder, so the current folder
    // has to be the temporary one before the first report is made.
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("Resources"));
    // A minimal workbook archive. Some of its parts, such as docProps/app.xml, are also outputs of
    // the transforms.
    const ZipEntries base = {{QStringLiteral("_rels/.rels"), "rels"},
                             {QStringLiteral("xl/styles.xml"), "styles"},
                             {QStringLiteral("xl/worksheets/_rels/sheet2.xml.rels"), "r"},
                             {QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"), "r"},
                             {QStringLiteral("xl/_rels/workbook.xml.rels"), "r"},
                             {QStringLiteral("docProps/app.xml"), "app"}};
    QByteArray baseBytes;
    ZipEntries sheets = stylesheets();
    if (!zipBytes(base, baseBytes, dir.filePath(QStringLiteral("base.zip"))))
        return 1;
    // The base workbook is nested as an archive inside the template archive, so it has to be
    // packed to bytes before the template is written.
    sheets.insert(QStringLiteral("Archive.zip.xlsx"), baseBytes);
    if (!writeZip(dir.filePath(QStringLiteral("template.zip")), sheets))
        return 1;
    const QString dataPath = dir.filePath(QStringLiteral("Session_01data.xml"));
    {
        // The inner scope closes the file and so flushes it before the engine or xsltproc reads
        // it.
        QFile file(dataPath);
        file.open(QIODevice::WriteOnly);
        file.write(reportData());
    }
    const int sessions =
        qEnvironmentVariableIsSet("BENCH_SESSIONS") ? qEnvironmentVariableIntValue("BENCH_SESSIONS") : 4;
    QList<int> workerCounts;
    for (const QString &count :
         qEnvironmentVariable("BENCH_WORKERS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        workerCounts << count.toInt();
    // Qt counts the machine's cores; taskset leaves the process fewer.
    cpu_set_t allowed;
    // If the affinity cannot be read, Qt's count of the cores is used instead.
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                          : QThread::idealThreadCount();
    // The limit by cores applies to the default counts; a list given in BENCH_WORKERS is taken as
    // it is. On a single core the list stays empty and the report run is measured without workers.
    if (workerCounts.isEmpty()) {
        for (int count : {2, 4})
            if (count <= cores)
                workerCounts << count;
    }
    std::printf("sessions: %d (of the 60 the report run and the course case stand for)\n", sessions);
    std::printf("cores: %d\n", cores);
    if (!measureReportRun(sessions, 316, 30, workerCounts, xsltproc, dir))
        return 1;
    MyExcelReport report;
    // From here the report type stands for the small custom template. This must follow
    // measureReportRun, which sets the built-in one, and measureSession later switches back.
    MyReport::parameters[QStringLiteral("sessionSummary.xlsx")] =
        dir.filePath(QStringLiteral("template.zip"));
    QDir().mkpath(QStringLiteral("out"));
    Progress progress(nullptr, nullptr);

    int status = 0;
    // The progress window is shown and hidden within the timed part, so its cost belongs to the
    // engine's figure in this case.
    const double engine = bestMillisOf(runs, [&] {
        progress.displayProgressWindow(10);
        status |=
            report.createReport(QStringLiteral("sessionSummary.xlsx"), dir.filePath(QStringLiteral("out")),
                                dataPath, QStringLiteral("Report.xlsx"), QStringLiteral("Report"), &progress);
        progress.hideProgressWindow();
    });
    if (status != 0) {
        int code = 0;
        std::fprintf(stderr, "createReport failed: %s\n", qPrintable(report.getLastError(code)));
        return 1;
    }

    // The same transforms by xsltproc into a folder of the same parts.
    const QString sheetsFolder = dir.filePath(QStringLiteral("Resources/Excel"));
    const QString xsltprocOut = dir.filePath(QStringLiteral("xsltproc"));
    for (const char *sub : {"docProps", "xl/_rels", "xl/worksheets/_rels", "xl/drawings/_rels"})
        QDir().mkpath(xsltprocOut + QLatin1Char('/') + QLatin1String(sub));
    // The fixed list is used here instead of the definition file, as the template's steps are
    // known. The stylesheets are the ones that createReport left in the folder.
    const QList<QStringList> steps = xsltprocSteps(sheetsFolder, dataPath, xsltprocOut);
    const double baseline = bestMillisOf(runs, [&] {
        for (const QStringList &arguments : steps)
            status |= QProcess::execute(xsltproc, arguments);
    });
    if (status != 0) {
        std::fprintf(stderr, "xsltproc failed\n");
        return 1;
    }

    bool ok = true;
    // All three rounds run in one call after the other measurements, whereas measureTemplate takes
    // turns with the engine.
    const double inProcess = inProcessMillis(steps, 1, runs, ok);
    if (!ok) {
        std::fprintf(stderr, "in-process libxslt failed\n");
        return 1;
    }
    std::printf("transforms: %d\n", int(steps.size()));
    std::printf("createReport_ms: %.1f\n", engine);
    std::printf("xsltproc_ms: %.1f\n", baseline);
    std::printf("libxslt_in_process_ms: %.1f\n", inProcess);
    // A ratio below 1 means that the engine took less time than the baseline.
    std::printf("ratio: %.3f (createReport time over xsltproc time)\n", engine / baseline);
    std::printf("ratio: %.3f (createReport time over in-process libxslt time, each stylesheet compiled "
                "once, data parsed once)\n",
                engine / inProcess);

    // The same for the course case of session workbooks.
    if (!measureSession("session", 1, 300, 40, runs, xsltproc, dir) ||
        !measureSession("course", sessions, 300, 30, 1, xsltproc, dir))
        return 1;
    const QString students = dir.filePath(QStringLiteral("Student_Summary_Report.xml"));
    const QString overall = dir.filePath(QStringLiteral("Overall_Summary_Report.xml"));
    // The conditions are evaluated from left to right, so both data files exist before the first
    // template is measured, and the first failure ends the program with 1. Each template makes one
    // workbook per round.
    if (!studentSummaryOf(500, 60).write(students) || !overallSummaryOf(200).write(overall) ||
        !measureTemplate("student_summary", QStringLiteral("studentSummary.xlsx"),
                         QStringLiteral(":/Reports/Excel/rpt_StudentSummary_xslt.zip"), students, 1, runs,
                         xsltproc, dir) ||
        !measureTemplate("overall_summary", QStringLiteral("overallSummary.xlsx"),
                         QStringLiteral(":/Reports/Excel/rpt_OverallSummary_xslt.zip"), overall, 1, runs,
                         xsltproc, dir))
        return 1;
    return 0;
}
