// Report runs over test templates: the step lines and their expansion, the
// delivered workbook and pages, the errors of a run, the old report kept
// through every failure, the workbooks of a run made by workers side by
// side, and the transforms against xsltproc.

#include "reportfixture.h"
#include "reports/domnodetostring.h"
#include "reports/myexcelreport.h"
#include "reports/myhtmlreport.h"
#include "reports/myzip.h"
#include "reports/progress.h"
#include "support/readonlyfolder.h"
#include "support/workingfolder.h"

#include <QDomDocument>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// Keys into MyReport::parameters. writeTemplates() points both at archives made by the test, so
// createReport finds those through the same lookup as a real type. A type without an entry there,
// such as report.unknown.xlsx in errors_data(), ends with -1.
const QString xlsxType = QStringLiteral("sessionSummary.xlsx");
const QString htmlType = QStringLiteral("sessionSummary.htm");

// Parts of the base package: the step outputs' folders exist, as in the
// sample workbooks of the real templates.
const ZipEntries basePackage = {
    {QStringLiteral("_rels/.rels"), "package relationships"},
    {QStringLiteral("xl/styles.xml"), "styles"},
    {QStringLiteral("xl/media/image1.jpeg"), "sample image"},
    {QStringLiteral("xl/worksheets/sheet1.xml"), "sample sheet1"},
    {QStringLiteral("xl/worksheets/_rels/sheet9.xml.rels"), "sample rels"},
    {QStringLiteral("xl/drawings/drawing9.xml"), "sample drawing"},
};

// The start tag is not closed, so the XML parser rejects it. It serves twice: as broken.xsl, which
// a step can name, and as the Report.xsl of a whole template in errors(). Both cases expect status
// 4.
const QByteArray brokenStylesheet = "<xsl:stylesheet version=\"1.0\"";

// Builds one step line that is repeated for each listed question. With first 2, count
// "NumberOfQuestions(3)" and list "q14.q13.q12." the line ends in "beginwithsheet(2),
// NumberOfQuestions(3), QuestionList(q14.q13.q12.)". The count comes in as whole text so that a
// row can vary its spelling.
QString perQuestion(const QString &stylesheet, const QString &output, const QString &parameter, int first,
                    const QString &count, const QString &list)
{
    // Joined with + and not with arg(): output and parameter carry their own %1, which must reach
    // the report engine unfilled. An arg() over the whole line would replace those markers here.
    return stylesheet + QStringLiteral(", Session_01data.xml, ") + output + QStringLiteral(", ") + parameter +
           QStringLiteral(", beginwithsheet(") + QString::number(first) + QStringLiteral("), ") + count +
           QStringLiteral(", QuestionList(") + list + QLatin1Char(')');
}

// Gives the full content expected of a package: the base parts plus what the steps wrote. A path
// in both would take the written value. The rows of steps_data() pick paths that are not in the
// base, so sheet1, sheet9 and drawing9 must come through a run unchanged.
ZipEntries withBase(const ZipEntries &written)
{
    ZipEntries all = basePackage;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

} // namespace

// Each test, and each row of a data-driven test, gets a working folder of its own from init().
// Relative paths such as "Resources" or "img.png" resolve inside it. The engine's templates and
// last error are class-wide, so they outlive a report object, and the tests put them into a known
// state before they rely on them.
class TestReportEngine : public QObject
{
    Q_OBJECT
    std::unique_ptr<WorkingFolder> folder;
    // Where reports are delivered. It is apart from Resources, where the engine builds its
    // packages, so a listing of it shows just delivered files and whatever a failed delivery might
    // leave behind.
    QString destination;

    // Writes the template archives of both formats and points the report types at them.
    void writeTemplates(const QByteArray &definition = definitionFromData())
    {
        // The xlsx template is a zip within a zip: the base package is packed first and then
        // stored as the single entry Archive.zip.xlsx. The html template has no inner archive, so
        // its pages come from steps alone.
        QByteArray base;
        QVERIFY(zipBytes(basePackage, base, folder->filePath(QStringLiteral("base.zip"))));
        // part.xsl and the root_xl_worksheets__rels_sheetN.xml.rels.xsl entry hold the same
        // stylesheet. Any difference in their output therefore comes from how the engine treats
        // the name; see the "question list" row.
        const ZipEntries common = {
            {QStringLiteral("Report.xsl"), definition},
            {QStringLiteral("part.xsl"), partWritingParameters()},
            {QStringLiteral("root_xl_worksheets__rels_sheetN.xml.rels.xsl"), partWritingParameters()},
            {QStringLiteral("broken.xsl"), brokenStylesheet},
        };
        ZipEntries xlsx = common;
        xlsx.insert(QStringLiteral("Archive.zip.xlsx"), base);
        ZipEntries html = common;
        html.insert(QStringLiteral("stylesheet.css"), "td { color: black }");
        QVERIFY(writeZip(folder->filePath(QStringLiteral("templates/xlsx.zip")), xlsx));
        QVERIFY(writeZip(folder->filePath(QStringLiteral("templates/html.zip")), html));
        // The map is static, so the paths apply to reports created anywhere. A second call
        // rewrites the archives at the same paths and sets the entries again, which is how
        // errors() gets back to a working template after it has broken or redirected one.
        MyReport::parameters[xlsxType] = folder->filePath(QStringLiteral("templates/xlsx.zip"));
        MyReport::parameters[htmlType] = folder->filePath(QStringLiteral("templates/html.zip"));
    }

    // The step lines travel inside the data file: the default Report.xsl turns the text of def
    // back into the report definition. A test can thus choose its steps without a new template.
    // The text is escaped because it is placed in XML. Each call overwrites the same file, so its
    // path stands for the latest definition.
    QString writeData(const QString &definition)
    {
        const QString path = folder->filePath(QStringLiteral("Session_01data.xml"));
        writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><def>" + xmlEscaped(definition) +
                            "</def></ROOT>\n");
        return path;
    }

    // A new MyExcelReport is made for each call and is gone when the status returns. Error text
    // read afterwards through lastError() must therefore come from state that the class keeps, not
    // from the object that ran.
    int runXlsx(const QString &definition, Progress *progress,
                const QString &name = QStringLiteral("Rep.xlsx"))
    {
        MyExcelReport report;
        return report.createReport(xlsxType, destination, writeData(definition), name, QStringLiteral("Rep"),
                                   progress);
    }

    // The last "Rep" is the base name. It reaches the stylesheets as the filename parameter and
    // names the folder Rep_files beside Rep.htm, as htmlPages() checks.
    int runHtml(const QString &definition, Progress *progress)
    {
        MyHtmlReport report;
        return report.createReport(htmlType, destination, writeData(definition), QStringLiteral("Rep.htm"),
                                   QStringLiteral("Rep"), progress);
    }

    // Data files of workbooks that differ in their steps, the third failing if so asked.
    QVector<MyExcelReport::Job> workbookJobs(int count, const QString &subfolder, bool withFailure)
    {
        // Job k asks for questions q1 to qk and an image numbered k. No two workbooks hold the
        // same parts, so a mix-up between workers' folders shows in the comparison. A second call
        // with the same count rewrites the same data files, so the first set of jobs must have run
        // by then.
        QVector<MyExcelReport::Job> jobs;
        const QString target = destination + QLatin1Char('/') + subfolder;
        QDir().mkpath(target);
        for (int k = 1; k <= count; ++k) {
            QString list;
            for (int q = 1; q <= k; ++q)
                list += QStringLiteral("q%1.").arg(q);
            // The final arg(k) binds to the COPY_CMD literal alone, which leaves the %1 markers
            // from perQuestion for the engine. For k = 2 the steps write workbook.xml, sheet2.xml,
            // sheet3.xml and image2.png: four parts on top of the base package.
            QString definition =
                QStringLiteral("part.xsl, d.xml, outrepaired/xl/workbook.xml\n") +
                perQuestion("part.xsl", "outrepaired/xl/worksheets/sheet%1.xml", "param-QN-%1", 2,
                            QStringLiteral("NumberOfQuestions(%1)").arg(k), list) +
                QStringLiteral("\nCOPY_CMD q1. copy (./img.png) to (outrepaired/xl/media/"
                               "image%1.png)\n")
                    .arg(k);
            // The failing step comes last, so the third workbook has already run its good steps
            // when it fails. The job still takes its place in the list, which keeps the indexes of
            // jobs and outcomes in line.
            if (withFailure && k == 3)
                definition += QStringLiteral("broken.xsl, d.xml, outrepaired/xl/broken.xml\n");
            const QString data = folder->filePath(QStringLiteral("data%1.xml").arg(k));
            writeFile(data, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><def>" +
                                xmlEscaped(definition) + "</def></ROOT>\n");
            jobs.append({target, data, QStringLiteral("Rep%1.xlsx").arg(k), QStringLiteral("Rep%1").arg(k)});
        }
        return jobs;
    }

    // The jobs one at a time, as createReport makes each; the outcomes.
    QVector<MyExcelReport::Outcome> oneAtATime(const QVector<MyExcelReport::Job> &jobs, Progress *progress)
    {
        // The reference that createReports() is measured against. The error is read right after
        // each report, before the next one can change the class-wide state. progress may be null,
        // as stopDuringWorkersDeliversOnlyWholeWorkbooks() uses it.
        QVector<MyExcelReport::Outcome> outcomes;
        for (const MyExcelReport::Job &job : jobs) {
            MyExcelReport report;
            MyExcelReport::Outcome outcome;
            outcome.status = report.createReport(xlsxType, job.destinationFolder, job.dataXmlPath,
                                                 job.outputFileName, job.outputBaseName, progress);
            outcome.errorText = report.getLastError(outcome.code);
            outcomes.append(outcome);
        }
        return outcomes;
    }

    // Folders that workers build in, looked up by name prefix under Resources. A run of several
    // must leave none, so the tests compare this list with an empty one after createReports().
    static QStringList workerFolders()
    {
        return QDir(QStringLiteral("Resources"))
            .entryList({QStringLiteral("Excel_worker*")}, QDir::AllEntries);
    }

    // Reads the class-wide error through an object that has run nothing. The code is written by
    // reference, so a caller has to call this before it looks at code.
    static QString lastError(int &code)
    {
        MyExcelReport report;
        return report.getLastError(code);
    }

private slots:
    // Runs once, before the first init(), so the two entries that writeTemplates() sets are put in
    // after the defaults and replace them.
    void initTestCase() { MyReport::initParameters(); }

    // Runs before each test and each data row. The WorkingFolder has to come first, since the
    // paths after it are either relative or built from it, and the templates come last because
    // they are written into it.
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        QVERIFY(QDir().mkpath(QStringLiteral("Resources")));
        destination = folder->filePath(QStringLiteral("Reports"));
        QVERIFY(QDir().mkpath(destination));
        // The two copy sources. The second has spaces and parentheses in its path on purpose:
        // parentheses also delimit the operands of a copy line, so such a path can be written
        // there in percent-encoded form only.
        writeFile(QStringLiteral("img.png"), "image bytes");
        writeFile(QStringLiteral("Bio (Fall)/Images/a b.jpg"), "question image");
        writeTemplates();
    }

    // Destroys the old folder before the next init() creates one. Without this, the assignment in
    // init() would construct the new folder first and destroy the old one after it.
    void cleanup() { folder.reset(); }

    // Each row gives a definition and the parts it should add to the base package. An empty set of
    // parts means the run succeeds and delivers the base package as it was.
    void steps_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<ZipEntries>("written");

        const QString sheets = QStringLiteral("outrepaired/xl/worksheets/sheet%1.xml");
        QTest::newRow("comments and blank lines")
            << QStringLiteral("# a comment\n\n   \n\t# indented\n") << ZipEntries();
        // List order decides the sheet, not the question number: with first 2, q14 goes to sheet2,
        // q13 to sheet3 and q12 to sheet4. The drawings start at 1 from the same list. The rels
        // stylesheet is given the position in the list, 1, 2, 3, in place of the question numbers.
        QTest::newRow("question list")
            << QString(
                   perQuestion("part.xsl", sheets, "param-QN-%1", 2, "NumberOfQuestions(3)", "q14.q13.q12.") +
                   "\n" +
                   perQuestion("part.xsl", "outrepaired/xl/drawings/drawing%1.xml", "param-QN-%1", 1,
                               "NumberOfQuestions(3)", "q14.q13.q12.") +
                   "\n" +
                   perQuestion("root_xl_worksheets__rels_sheetN.xml.rels.xsl",
                               "outrepaired/xl/worksheets/_rels/sheet%1.xml.rels", "param-QN-%1", 2,
                               "NumberOfQuestions(3)", "q14.q13.q12."))
            << ZipEntries{{"xl/worksheets/sheet2.xml", "QN=14 filename=none"},
                          {"xl/worksheets/sheet3.xml", "QN=13 filename=none"},
                          {"xl/worksheets/sheet4.xml", "QN=12 filename=none"},
                          {"xl/drawings/drawing1.xml", "QN=14 filename=none"},
                          {"xl/drawings/drawing2.xml", "QN=13 filename=none"},
                          {"xl/drawings/drawing3.xml", "QN=12 filename=none"},
                          {"xl/worksheets/_rels/sheet2.xml.rels", "QN=1 filename=none"},
                          {"xl/worksheets/_rels/sheet3.xml.rels", "QN=2 filename=none"},
                          {"xl/worksheets/_rels/sheet4.xml.rels", "QN=3 filename=none"}};
        // Skipped items use up no sheet number: x, q0 and qa are passed over, so q7 lands on
        // sheet2 and not on sheet5. The 5 in NumberOfQuestions does not stretch the output to five
        // sheets either.
        QTest::newRow("items without a number use none")
            << perQuestion("part.xsl", sheets, "param-QN-%1", 2, "NumberOfQuestions(5)", "x.q0.qa.q7.")
            << ZipEntries{{"xl/worksheets/sheet2.xml", "QN=7 filename=none"}};
        QTest::newRow("empty list") << perQuestion("part.xsl", sheets, "param-QN-%1", 2,
                                                   "NumberOfQuestions(0)", "")
                                    << ZipEntries();
        // The keyword is matched without regard to case. One listed item gives one sheet, numbered
        // 5 from beginwithsheet(5), although the count says 3.
        QTest::newRow("small letters per question")
            << perQuestion("part.xsl", sheets, "param-QN-%1", 5, "numberofquestions(3)", "q2.")
            << ZipEntries{{"xl/worksheets/sheet5.xml", "QN=2 filename=none"}};
        // A parameter field has the form param-name-value, and the value ends at the next hyphen:
        // "param-QN-3-b" passes 3 and drops "-b".
        QTest::newRow("value cut at its hyphen")
            << perQuestion("part.xsl", sheets, "param-QN-%1-b", 2, "NumberOfQuestions(1)", "q3.")
            << ZipEntries{{"xl/worksheets/sheet2.xml", "QN=3 filename=none"}};
        // Without the per-question fields a line is one plain transform of its first three fields.
        // The fourth field is not passed on, so QN keeps its default "none" instead of 5. Blanks
        // on either side of the commas are trimmed.
        QTest::newRow("default step ignores later fields")
            << QStringLiteral("part.xsl , Session_01data.xml ,outrepaired/xl/workbook.xml, param-QN-5")
            << ZipEntries{{"xl/workbook.xml", "QN=none filename=none"}};
        // A copy line is recognised by copy_cmd anywhere in it and in either case; what stands
        // before the keyword is ignored.
        QTest::newRow("copy_cmd after other text")
            << QStringLiteral("q1. copy_cmd copy (img.png) to (outrepaired/xl/media/image2.png)")
            << ZipEntries{{"xl/media/image2.png", "image bytes"}};
        // Both operands are decoded: the source becomes "Bio (Fall)/Images/a b.jpg" and the target
        // "image 2.jpeg". Decoding has to follow the search for the delimiting parentheses, or %28
        // and %29 would be taken for delimiters.
        QTest::newRow("copy operands percent-decoded")
            << QStringLiteral("COPY_CMD q1. copy (Bio%20%28Fall%29/Images/a%20b.jpg) to "
                              "(outrepaired/xl/media/image%202.jpeg)")
            << ZipEntries{{"xl/media/image 2.jpeg", "question image"}};
        // An empty source is a valid step that does nothing and leaves the status at 0. A source
        // that is named but not there is an error, -2 in errors_data().
        QTest::newRow("copy without a source copies nothing")
            << QStringLiteral("COPY_CMD q1. copy () to (outrepaired/xl/media/image2.jpeg)") << ZipEntries();
    }

    // Checks the result twice: in the unpacked package, which an xlsx run leaves under
    // Resources/Excel, and in the delivered zip. Equality with the same set shows that packing
    // neither dropped nor added a part.
    void steps()
    {
        QFETCH(QString, definition);
        QFETCH(ZipEntries, written);
        Progress progress(nullptr, nullptr);
        progress.displayProgressWindow(10);
        QCOMPARE(runXlsx(definition, &progress), 0);
        // A start value that no outcome here uses, so the later comparison with 0 proves that
        // getLastError() wrote it.
        int code = -99;
        QCOMPARE(lastError(code), QString());
        QCOMPARE(code, 0);
        const ZipEntries expected = withBase(written);
        QCOMPARE(readTree(QStringLiteral("Resources/Excel/outrepaired")), expected);
        QCOMPARE(readZip(destination + QStringLiteral("/Rep.xlsx")), expected);
    }

    // Three runs deliver to one name, and each must show its own parts alone. The first adds
    // xl/workbook.xml, the second adds sheet2.xml and must lack the workbook part, and the third
    // adds nothing and must equal the base package.
    void workbookReplacesTheOldOne()
    {
        Progress progress(nullptr, nullptr);
        QCOMPARE(runXlsx(QStringLiteral("part.xsl, d.xml, outrepaired/xl/workbook.xml"), &progress), 0);
        QCOMPARE(runXlsx(perQuestion("part.xsl", "outrepaired/xl/worksheets/sheet%1.xml", "param-QN-%1", 2,
                                     "NumberOfQuestions(1)", "q1."),
                         &progress),
                 0);
        // The package folder is rebuilt: the first run's workbook part is gone.
        const ZipEntries entries = readZip(destination + QStringLiteral("/Rep.xlsx"));
        QCOMPARE(entries, withBase({{"xl/worksheets/sheet2.xml", "QN=1 filename=none"}}));
        // The name starts with a dot, which makes it a hidden file on Unix systems. A folder walk
        // that skips hidden entries would lose this part and leave a package without its
        // relationships.
        QVERIFY(entries.contains(QStringLiteral("_rels/.rels")));
        // Hidden entries are listed too, so a temporary file with a dot name left beside the
        // report would fail the comparison.
        QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Rep.xlsx")});
        // A definition that writes nothing runs nothing, not the last run's steps.
        QCOMPARE(runXlsx(QString(), &progress), 0);
        QCOMPARE(readZip(destination + QStringLiteral("/Rep.xlsx")), basePackage);
    }

    void htmlPages()
    {
        // Old files of two kinds: Rep.htm and sheet1.htm are written again by the run, while
        // old.png has no successor. The comparison of the whole tree below expects old.png to be
        // gone, so Rep_files must be replaced as a folder and not merged into.
        writeFile(destination + QStringLiteral("/Rep.htm"), "old page");
        writeFile(destination + QStringLiteral("/Rep_files/old.png"), "old image");
        writeFile(destination + QStringLiteral("/Rep_files/sheet1.htm"), "old sheet");
        // On delivery outrepaired/top.htm becomes Rep.htm and outrepaired/_files becomes
        // Rep_files. The question sheets start at 2 so that they do not overwrite sheet1.htm from
        // the second line. stylesheet.css is an entry of the html template archive.
        const QString definition =
            QStringLiteral("part.xsl, d.xml, outrepaired/top.htm\n"
                           "part.xsl, d.xml, outrepaired/_files/sheet1.htm\n") +
            perQuestion("part.xsl", "outrepaired/_files/sheet%1.htm", "param-QN-%1", 2,
                        "NumberOfQuestions(2)", "q1.q2.") +
            QStringLiteral("\nCOPY_CMD q0. copy (stylesheet.css) to (outrepaired/_files/stylesheet.css)\n");
        Progress progress(nullptr, nullptr);
        QCOMPARE(runHtml(definition, &progress), 0);
        QCOMPARE(readTree(destination), (ZipEntries{{"Rep.htm", "QN=none filename=Rep"},
                                                    {"Rep_files/sheet1.htm", "QN=none filename=Rep"},
                                                    // The question pages get the base name too.
                                                    {"Rep_files/sheet2.htm", "QN=1 filename=Rep"},
                                                    {"Rep_files/sheet3.htm", "QN=2 filename=Rep"},
                                                    {"Rep_files/stylesheet.css", "td { color: black }"}}));
        QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("Rep.htm"), QStringLiteral("Rep_files")}));
        // An html run removes its working folder after delivery, unlike an xlsx run, whose package
        // steps() reads afterwards.
        QVERIFY(!QFileInfo::exists(QStringLiteral("Resources/Html")));
    }

    // prepare names a setup that errors() carries out before the run; an empty one means the
    // definition or the type alone causes the failure. The expected text names the stage or the
    // step line that failed, followed by its status.
    void errors_data()
    {
        QTest::addColumn<QString>("reportName");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<int>("expectedCode");
        QTest::addColumn<QString>("expectedText");

        const QString good = QStringLiteral("part.xsl, d.xml, outrepaired/xl/workbook.xml");
        QTest::newRow("unknown type")
            << "report.unknown.xlsx" << good << "" << -1 << "Error: setupWorkingArea = -1\n";
        QTest::newRow("unreadable template")
            << xlsxType << good << "no template" << -21 << "Error: setupWorkingArea = -21\n";
        // %1 stands for the system's own message, which differs between platforms. errors() fills
        // it in at run time.
        QTest::newRow("working copy not writable")
            << xlsxType << good << "copy is a folder" << -20 << "QFile %1Error: setupWorkingArea = -20\n";
        // A stop that is already set when the run begins is reported as a failure, -1. One that
        // comes while steps are running gives 0 instead, as stopDuringStepsDeliversNothing()
        // checks.
        QTest::newRow("stop before the definition")
            << xlsxType << good << "stopped" << -1 << "Error: createReportDefinitionFile = -1\n";
        QTest::newRow("definition unreadable")
            << xlsxType << good << "broken definition" << 4 << "Error: createReportDefinitionFile = 4\n";
        QTest::newRow("step stylesheet missing")
            << xlsxType << "missing.xsl, d.xml, outrepaired/x.xml"
            << "" << 4 << "Error: step missing.xsl, d.xml, outrepaired/x.xml = 4\n";
        // The error quotes the line as it stands in the definition, with %1 and the question list
        // unexpanded, although the failure happens in the transform for q1.
        QTest::newRow("step stylesheet broken")
            << xlsxType
            << perQuestion("broken.xsl", "outrepaired/xl/s%1.xml", "param-QN-%1", 2, "NumberOfQuestions(1)",
                           "q1.")
            << "" << 4
            << QString("Error: step " +
                       perQuestion("broken.xsl", "outrepaired/xl/s%1.xml", "param-QN-%1", 2,
                                   "NumberOfQuestions(1)", "q1.") +
                       " = 4\n");
        QTest::newRow("step output folder missing")
            << xlsxType << "part.xsl, d.xml, outrepaired/none/x.xml"
            << "" << 11 << "Error: step part.xsl, d.xml, outrepaired/none/x.xml = 11\n";
        QTest::newRow("copy source missing")
            << xlsxType << "COPY_CMD q1. copy (nothere.png) to (outrepaired/xl/media/a.png)"
            << "" << -2
            << "Error: step COPY_CMD q1. copy (nothere.png) to (outrepaired/xl/media/a.png) = -2\n";
        // Two operands are required, each in its own parentheses. This line has one, so it is
        // rejected as malformed before any file is looked for; compare -2 above for a source that
        // is missing.
        QTest::newRow("copy line with one operand")
            << xlsxType << "COPY_CMD q1. copy (img.png)"
            << "" << int(MyReport::malformedStep) << "Error: step COPY_CMD q1. copy (img.png) = -4\n";
    }

    void errors()
    {
        QFETCH(QString, reportName);
        QFETCH(QString, definition);
        QFETCH(QString, prepare);
        QFETCH(int, expectedCode);
        QFETCH(QString, expectedText);

        // Stands in for an earlier delivery. Whatever the cause of the failure, its bytes must be
        // the same after the run.
        writeFile(destination + QStringLiteral("/Rep.xlsx"), "old report");
        Progress progress(nullptr, nullptr);
        progress.displayProgressWindow(5);
        if (prepare == QLatin1String("no template")) {
            MyReport::parameters[xlsxType] = folder->filePath(QStringLiteral("templates/none.zip"));
        } else if (prepare == QLatin1String("copy is a folder")) {
            // A folder sits at the path where the engine writes its working copy of the template,
            // so opening that path for writing fails. This holds for a privileged user too, for
            // whom permission bits would not be enough.
            QVERIFY(QDir().mkpath(QStringLiteral("Resources/ExcelReport_xyz")));
            // Provokes the same failure once in the test, just to get the system's message for the
            // expected text.
            QFile copy(QStringLiteral("Resources/ExcelReport_xyz"));
            QVERIFY(!copy.open(QIODevice::WriteOnly));
            expectedText = expectedText.arg(copy.errorString());
        } else if (prepare == QLatin1String("stopped")) {
            // The click must come after displayProgressWindow(), because showing the window clears
            // an earlier stop.
            progress.stopButton->click();
        } else if (prepare == QLatin1String("broken definition")) {
            writeTemplates(brokenStylesheet);
        }

        MyExcelReport report;
        QCOMPARE(report.createReport(reportName, destination, writeData(definition),
                                     QStringLiteral("Rep.xlsx"), QStringLiteral("Rep"), &progress),
                 expectedCode);
        // Starts at 0 so that a nonzero value must come from getLastError(). The exact status is
        // checked through the return value above; here the code only has to report that there was
        // an error.
        int code = 0;
        QCOMPARE(report.getLastError(code), expectedText);
        QVERIFY(code != 0);
        QCOMPARE(readFile(destination + QStringLiteral("/Rep.xlsx")), QByteArray("old report"));

        // The next run starts clean.
        QDir(QStringLiteral("Resources/ExcelReport_xyz")).removeRecursively();
        // Undoes each kind of setup at once: the archives are whole again, the map entry no longer
        // points at none.zip, and showing the progress window lifts the stop.
        writeTemplates();
        progress.displayProgressWindow(5);
        QCOMPARE(runXlsx(QStringLiteral("part.xsl, d.xml, outrepaired/xl/workbook.xml"), &progress), 0);
        // report is the object that failed, while the good run used another one. Its empty error
        // shows that a successful run clears the shared state for existing objects as well.
        QCOMPARE(report.getLastError(code), QString());
        QCOMPARE(code, 0);
        QCOMPARE(readZip(destination + QStringLiteral("/Rep.xlsx")).value(QStringLiteral("xl/workbook.xml")),
                 QByteArray("QN=none filename=none"));
    }

    void stopDuringStepsDeliversNothing_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("xlsx") << false;
        QTest::newRow("html") << true;
    }

    void stopDuringStepsDeliversNothing()
    {
        QFETCH(bool, html);
        writeFile(destination + QStringLiteral("/Rep.xlsx"), "old report");
        writeFile(destination + QStringLiteral("/Rep.htm"), "old page");
        writeFile(destination + QStringLiteral("/Rep_files/sheet1.htm"), "old sheet");
        const ZipEntries before = readTree(destination);

        Progress progress(nullptr, nullptr);
        progress.displayProgressWindow(10);
        // Stop is clicked while the copy step advances the bar, as a user would.
        connect(progress.progressBar, &QProgressBar::valueChanged, &progress, [&progress](int value) {
            if (value == 2)
                QTimer::singleShot(0, progress.stopButton, &QPushButton::click);
        });
        const QString media = html ? QStringLiteral("_files") : QStringLiteral("xl/media");
        // One arg() call replaces both %1 markers, so the copy and the transform write to the same
        // folder. The copy comes first because the stop has to fall between the two steps.
        const QString definition =
            QStringLiteral("COPY_CMD q1. copy (./img.png) to (outrepaired/%1/image2.png)\n"
                           "part.xsl, d.xml, outrepaired/%1/after.xml\n")
                .arg(media);
        // A stop by the user is no error: the status is 0 and no error text is set. Callers have
        // to look at progress.stopped to learn that nothing was delivered.
        QCOMPARE(html ? runHtml(definition, &progress) : runXlsx(definition, &progress), 0);
        int code = -99;
        QCOMPARE(lastError(code), QString());
        QCOMPARE(code, 0);
        QVERIFY(progress.stopped);
        const QString package = html ? QStringLiteral("Resources/Html/outrepaired/")
                                     : QStringLiteral("Resources/Excel/outrepaired/");
        // The step in progress is finished and the next is not begun. The half-made package stays
        // in the working folder; what matters is that none of it reaches the destination.
        QVERIFY(QFileInfo::exists(package + media + QStringLiteral("/image2.png")));
        QVERIFY(!QFileInfo::exists(package + media + QStringLiteral("/after.xml")));
        QCOMPARE(readTree(destination), before);

        // Showing the window again resets the flag, so the same Progress object can serve the next
        // report.
        progress.displayProgressWindow(10);
        QVERIFY(!progress.stopped);
    }

    void oldReportKeptWhenDeliveryFails_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("xlsx") << false;
        QTest::newRow("html") << true;
    }

    void oldReportKeptWhenDeliveryFails()
    {
        QFETCH(bool, html);
        writeFile(destination + QStringLiteral("/Rep.xlsx"), "old report");
        writeFile(destination + QStringLiteral("/Rep.htm"), "old page");
        writeFile(destination + QStringLiteral("/Rep_files/sheet1.htm"), "old sheet");
        const ZipEntries before = readTree(destination);
        // The run itself goes on as "nobody" beside the locked destination.
        const QFileDevice::Permissions open = QFileDevice::Permissions(0x7777);
        // Opens the working folder and Resources to another user, but not the destination. The run
        // can then build its package, and delivery is the one stage that fails. Without this the
        // steps would fail first and the test would check another error.
        QVERIFY(QFile::setPermissions(folder->path(), open));
        QVERIFY(QFile::setPermissions(QStringLiteral("Resources"), open));
        const QString definition = html ? QStringLiteral("part.xsl, d.xml, outrepaired/top.htm\n"
                                                         "part.xsl, d.xml, outrepaired/_files/sheet1.htm\n")
                                        : QStringLiteral("part.xsl, d.xml, outrepaired/xl/workbook.xml\n");
        int result = 0;
        {
            // The inner block limits the lock to the run, so the checks below read the destination
            // after locked has been destroyed. result is declared outside for that reason.
            ReadOnlyFolder locked(destination, {folder->path()});
            Progress progress(nullptr, nullptr);
            result = html ? runHtml(definition, &progress) : runXlsx(definition, &progress);
        }
        QCOMPARE(result, int(MyReport::deliveryFailed));
        int code = 0;
        const QString target =
            destination + (html ? QStringLiteral("/Rep.htm") : QStringLiteral("/Rep.xlsx"));
        // A delivery error names the full target path, not a step line. For html that is the page
        // Rep.htm, although the folder Rep_files belongs to the delivery too.
        QCOMPARE(lastError(code), QStringLiteral("Error: deliver = %1\n").arg(target));
        QCOMPARE(code, int(MyReport::deliveryFailed));
        QCOMPARE(readTree(destination), before);
        // The three entries are Rep.xlsx, Rep.htm and Rep_files. A fourth would be a temporary
        // file or a set-aside old report that was not cleaned up.
        QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 3);
    }

    // Nine workers for six workbooks covers the case where some have nothing to do; a single
    // worker covers createReports() without any parallel work.
    void workersMakeTheWorkbooksOfOneAtATime_data()
    {
        QTest::addColumn<int>("workers");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
        QTest::newRow("more than workbooks") << 9;
    }

    void workersMakeTheWorkbooksOfOneAtATime()
    {
        QFETCH(int, workers);
        // The reference run has to finish before the second workbookJobs() call, as both sets use
        // the same data files. It delivers into a subfolder of its own, so the two sets of
        // workbooks can be compared side by side.
        const QVector<MyExcelReport::Job> alone = workbookJobs(6, QStringLiteral("alone"), true);
        Progress aloneProgress(nullptr, nullptr);
        aloneProgress.displayProgressWindow(1000);
        const QVector<MyExcelReport::Outcome> expected = oneAtATime(alone, &aloneProgress);

        const QVector<MyExcelReport::Job> jobs = workbookJobs(6, QStringLiteral("together"), true);
        Progress progress(nullptr, nullptr);
        progress.displayProgressWindow(1000);
        MyExcelReport report;
        // outcomes.at(i) belongs to jobs.at(i), whatever order the workers finish in; the loop
        // below relies on this.
        const QVector<MyExcelReport::Outcome> outcomes =
            report.createReports(xlsxType, jobs, workers, &progress);

        QCOMPARE(outcomes.size(), jobs.size());
        for (int i = 0; i < jobs.size(); ++i) {
            QCOMPARE(outcomes.at(i).status, expected.at(i).status);
            QCOMPARE(outcomes.at(i).code, expected.at(i).code);
            QCOMPARE(outcomes.at(i).errorText, expected.at(i).errorText);
            const QString made = jobs.at(i).destinationFolder + QLatin1Char('/') + jobs.at(i).outputFileName;
            const QString single =
                alone.at(i).destinationFolder + QLatin1Char('/') + alone.at(i).outputFileName;
            // For the failed third job neither file exists. QFileInfo gives size 0 for both, so
            // the comparison holds there as well. For the others the entries must also agree in
            // their order within the zip, not just in content.
            QCOMPARE(QFileInfo(made).size(), QFileInfo(single).size());
            QCOMPARE(readZipInOrder(made), readZipInOrder(single));
        }
        // Fixed values for the reference itself, since two runs that were wrong in the same way
        // would pass the loop above. Index 2 is job 3, the one with the broken.xsl step.
        QCOMPARE(expected.at(2).status, 4);
        QVERIFY(expected.at(2).errorText.contains(QLatin1String("broken.xsl")));
        // Job 2 adds workbook.xml, sheet2.xml, sheet3.xml and image2.png, so the six base parts
        // become ten entries.
        QCOMPARE(readZipInOrder(destination + QStringLiteral("/together/Rep2.xlsx")).size(),
                 basePackage.size() + 4);
        // The class-wide error is the first failure's, as after the run one at a time.
        int code = 0;
        QCOMPARE(lastError(code), expected.at(2).errorText);
        QCOMPARE(code, expected.at(2).code);
        QCOMPARE(QDir(destination + QStringLiteral("/together")).entryList(QDir::Files | QDir::Hidden),
                 QDir(destination + QStringLiteral("/alone")).entryList(QDir::Files | QDir::Hidden));
        // Both bars were set up with the same range, so equal values mean that the workers' steps
        // advanced the bar as far as the single runs did, the failed job included.
        QCOMPARE(progress.progressBar->value(), aloneProgress.progressBar->value());
        QCOMPARE(workerFolders(), QStringList());
    }

    // Stop during a run of several: the workbooks delivered are whole, no
    // more are started than were handed out, and nothing half made is left.
    void stopDuringWorkersDeliversOnlyWholeWorkbooks()
    {
        // Twelve jobs for two workers leave most of the work undone when the first step forward on
        // the bar triggers the stop. The reference run takes no Progress at all, so nothing can
        // stop it.
        const QVector<MyExcelReport::Job> alone = workbookJobs(12, QStringLiteral("alone"), false);
        oneAtATime(alone, nullptr);
        const QVector<MyExcelReport::Job> jobs = workbookJobs(12, QStringLiteral("together"), false);
        Progress progress(nullptr, nullptr);
        progress.displayProgressWindow(1000);
        connect(progress.progressBar, &QProgressBar::valueChanged, &progress, [&progress](int value) {
            if (value > 0)
                QTimer::singleShot(0, progress.stopButton, &QPushButton::click);
        });
        MyExcelReport report;
        const QVector<MyExcelReport::Outcome> outcomes = report.createReports(xlsxType, jobs, 2, &progress);

        QVERIFY(progress.stopped);
        const QStringList delivered =
            QDir(destination + QStringLiteral("/together")).entryList(QDir::Files | QDir::Hidden);
        // Shows that the stop took effect; on failure the message lists what was delivered. The
        // exact number depends on timing, so it is not checked.
        QVERIFY2(delivered.size() < jobs.size(), qPrintable(delivered.join(QLatin1Char(' '))));
        // Jobs that were not delivered still have an entry, which keeps the outcomes usable by job
        // index after a stop.
        QCOMPARE(outcomes.size(), jobs.size());
        for (int i = 0; i < jobs.size(); ++i) {
            const QString name = jobs.at(i).outputFileName;
            // Which workbooks get out varies from run to run, so the comparison covers those that
            // did. Each of them must match its counterpart from the undisturbed run entry by
            // entry.
            if (!delivered.contains(name))
                continue;
            QCOMPARE(readZipInOrder(destination + QStringLiteral("/together/") + name),
                     readZipInOrder(destination + QStringLiteral("/alone/") + name));
        }
        // The listing includes hidden files, so a temporary file under another ending would be
        // caught here.
        for (const QString &name : delivered)
            QVERIFY2(name.endsWith(QLatin1String(".xlsx")), qPrintable(name));
        QCOMPARE(workerFolders(), QStringList());
    }

    // Each row gives a parameter twice: in the engine's one-line form and as xsltproc arguments.
    // param passes an XPath expression, so a string needs its own quotes and 2+3 is computed to 5.
    // stringparam passes the text as it is, which is why "it's" can hold an apostrophe.
    void parity_data()
    {
        QTest::addColumn<QString>("stylesheet");
        QTest::addColumn<QString>("parameterText");
        QTest::addColumn<QStringList>("xsltprocParameter");

        QTest::newRow("text") << "text.xsl"
                              << "" << QStringList();
        QTest::newRow("text, string parameter")
            << "text.xsl"
            << "param-P-\"abc\"" << QStringList{"--param", "P", "\"abc\""};
        QTest::newRow("text, number parameter") << "text.xsl"
                                                << "param-P-2+3" << QStringList{"--param", "P", "2+3"};
        QTest::newRow("text, string parameter quoted")
            << "text.xsl"
            << "stringparam-P-it's" << QStringList{"--stringparam", "P", "it's"};
        QTest::newRow("xml in its own encoding") << "xml.xsl"
                                                 << "param-P-7" << QStringList{"--param", "P", "7"};
        QTest::newRow("html") << "html.xsl"
                              << "param-filename-\"Rep\"" << QStringList{"--param", "filename", "\"Rep\""};
        // list02.xml is written to sheets/, not beside the data file, so document() has to resolve
        // it against the stylesheet's folder. P = 3 selects the string with id 3, "C".
        QTest::newRow("document beside the stylesheet") << "list.xsl"
                                                        << "param-P-3" << QStringList{"--param", "P", "3"};
    }

    void parity()
    {
        QFETCH(QString, stylesheet);
        QFETCH(QString, parameterText);
        QFETCH(QStringList, xsltprocParameter);
        const QString xsltproc = QStandardPaths::findExecutable(QStringLiteral("xsltproc"));
        if (xsltproc.isEmpty())
            QSKIP("xsltproc is not installed (tools/debian-packages.txt lists it)");

        // The shared opening of the four stylesheets; each one adds its own output method,
        // templates and closing tag. The default of P shows in the output when a row passes no
        // parameter.
        const QByteArray head =
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
            "<xsl:param name=\"P\" select=\"'none'\"/><xsl:param name=\"filename\"/>\n";
        // With P as "abc" the first question gives "q1=Café & crème abc": text output writes the
        // ampersand plain, where xml and html output would escape it.
        writeFile(QStringLiteral("sheets/text.xsl"),
                  head +
                      "<xsl:output method=\"text\" encoding=\"UTF-8\"/>\n<xsl:template match=\"/\">"
                      "<xsl:for-each select=\"//q\"><xsl:value-of select=\"concat(@id, '=', ., ' ', $P)\"/>\n"
                      "</xsl:for-each></xsl:template></xsl:stylesheet>\n");
        writeFile(QStringLiteral("sheets/xml.xsl"),
                  head + "<xsl:output method=\"xml\" encoding=\"ISO-8859-1\" indent=\"yes\"/>\n"
                         "<xsl:template match=\"/\"><out p=\"{$P}\"><xsl:copy-of select=\"//q\"/></out>"
                         "</xsl:template></xsl:stylesheet>\n");
        writeFile(
            QStringLiteral("sheets/html.xsl"),
            head +
                "<xsl:output method=\"html\" encoding=\"UTF-8\"/>\n<xsl:template match=\"/\"><html><head>"
                "<title><xsl:value-of select=\"$filename\"/></title></head><body><a href=\"{$filename}.htm\">"
                "<xsl:value-of select=\"//q[1]\"/></a><br/></body></html></xsl:template></xsl:stylesheet>\n");
        // key() searches the document of the current node. The for-each over document() is there
        // to move that node into list02.xml; otherwise the lookup would search the data file and
        // find nothing.
        writeFile(
            QStringLiteral("sheets/list.xsl"),
            head +
                "<xsl:output method=\"text\"/>\n<xsl:key name=\"col\" match=\"string\" use=\"@id\"/>\n"
                "<xsl:template match=\"/\"><xsl:variable name=\"p\" select=\"$P\"/><xsl:for-each "
                "select=\"document('list02.xml')\"><xsl:value-of select=\"key('col', $p)\"/></xsl:for-each>"
                "</xsl:template></xsl:stylesheet>\n");
        writeFile(QStringLiteral("sheets/list02.xml"),
                  "<strings><string id=\"1\">A</string><string id=\"2\">B</string><string id=\"3\">C</string>"
                  "</strings>\n");
        // The accents are given as UTF-8 bytes. A hex escape in C++ runs on through any hex
        // digits, so the character after it matters: here it is a space and an m. The xml row has
        // to turn these bytes into ISO-8859-1.
        writeFile(QStringLiteral("data/data.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><q id=\"q1\">"
                  "Caf\xc3\xa9 &amp; cr\xc3\xa8me</q><q id=\"q2\">2 &lt; 3</q></ROOT>\n");

        QCOMPARE(MyReport::runXslt(QStringLiteral("sheets/") + stylesheet, parameterText,
                                   QStringLiteral("data/data.xml"), QStringLiteral("engine.out")),
                 0);
        const QStringList arguments =
            QStringList{QStringLiteral("-o"), QStringLiteral("xsltproc.out")} + xsltprocParameter +
            QStringList{QStringLiteral("sheets/") + stylesheet, QStringLiteral("data/data.xml")};
        QCOMPARE(QProcess::execute(xsltproc, arguments), 0);
        const QByteArray expected = readFile(QStringLiteral("xsltproc.out"));
        // Rules out two empty files passing as equal, since xsltproc's status alone does not show
        // that it wrote text.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readFile(QStringLiteral("engine.out")), expected);
    }

    // Compiled stylesheets are kept between transforms: a stylesheet, or a
    // file it includes, rewritten at the same path must be read anew, and a
    // data file rewritten between reports too.
    void rewrittenStylesheetsAreCompiledAgain()
    {
        const QByteArray head =
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
            "<xsl:output method=\"text\"/>\n";
        // Rewrites just the included file and leaves main.xsl alone, so a kept stylesheet must be
        // checked against its includes too. The words "one" and "two" have equal length, as have
        // "a:" and "b:", so a check of file size would miss these changes.
        auto part = [&](const QByteArray &word) {
            writeFile(QStringLiteral("sheets/part.xsl"),
                      head + "<xsl:template name=\"word\">" + word + "</xsl:template></xsl:stylesheet>\n");
        };
        auto main = [&](const QByteArray &prefix) {
            writeFile(QStringLiteral("sheets/main.xsl"),
                      head + "<xsl:include href=\"part.xsl\"/><xsl:template match=\"/\">" + prefix +
                          "<xsl:call-template name=\"word\"/><xsl:value-of select=\"//q\"/></xsl:template>"
                          "</xsl:stylesheet>\n");
        };
        // Puts both outcomes into one value: the output on success, the status as digits on
        // failure. A comparison with "5" below therefore means that runXslt returned 5.
        auto run = [&] {
            const int status = MyReport::runXslt(QStringLiteral("sheets/main.xsl"), QString(),
                                                 QStringLiteral("data/data.xml"), QStringLiteral("out.txt"));
            return status == 0 ? readFile(QStringLiteral("out.txt")) : QByteArray::number(status);
        };
        writeFile(QStringLiteral("data/data.xml"), "<ROOT><q>1</q></ROOT>\n");
        part("one");
        main("a:");
        // The output is the prefix from main.xsl, the word from part.xsl and the question from the
        // data: "a:" + "one" + "1". The repeat with unchanged files must give the same result from
        // the kept stylesheet.
        QCOMPARE(run(), QByteArray("a:one1"));
        QCOMPARE(run(), QByteArray("a:one1"));
        part("two");
        QCOMPARE(run(), QByteArray("a:two1"));
        main("b:");
        QCOMPARE(run(), QByteArray("b:two1"));
        writeFile(QStringLiteral("data/data.xml"), "<ROOT><q>2</q></ROOT>\n");
        QCOMPARE(run(), QByteArray("b:two2"));
        // An include broken, then whole again.
        writeFile(QStringLiteral("sheets/part.xsl"), "<xsl:stylesheet");
        // main.xsl is well-formed here and the fault lies in its include. The engine must report
        // that and not fall back on the stylesheet it compiled earlier. Once the include is whole
        // again the run succeeds, so the failure must not be kept either.
        QCOMPARE(run(), QByteArray("5"));
        part("three");
        QCOMPARE(run(), QByteArray("b:three2"));
    }

    void zipFolderStatus()
    {
        // Names that a folder walk can trip over: .rels is hidden on Unix systems, and the
        // brackets of [Content_Types].xml are wildcard characters if the name is ever used as a
        // pattern.
        writeFile(QStringLiteral("package/_rels/.rels"), "rels");
        writeFile(QStringLiteral("package/[Content_Types].xml"), "types");
        writeFile(QStringLiteral("package/xl/worksheets/sheet1.xml"), "sheet");
        const QString package = folder->filePath(QStringLiteral("package"));
        QCOMPARE(MyZip::zipFolder(QString(), QStringLiteral("out.zip"), package), 0);
        // Entry names are relative to the zipped folder, with no leading "package/".
        QCOMPARE(readZip(QStringLiteral("out.zip")), (ZipEntries{{"_rels/.rels", "rels"},
                                                                 {"[Content_Types].xml", "types"},
                                                                 {"xl/worksheets/sheet1.xml", "sheet"}}));
        // A missing target folder gives a nonzero status and is not created on the way.
        QVERIFY(MyZip::zipFolder(QString(), QStringLiteral("none/out.zip"), package) != 0);
        QVERIFY(!QFileInfo::exists(QStringLiteral("none")));
    }

    // Elements go on lines of their own, four spaces deeper per level, but no break is added next
    // to text, as that would change the content. So c is indented by eight, and "text" and the
    // closing tag of b follow it on the same line.
    void domNodeIndentsByFour()
    {
        QDomDocument document;
        QVERIFY(document.setContent(QStringLiteral("<a><b x=\"1\"><c/>text</b></a>")));
        QCOMPARE(domNodeToString(document),
                 QStringLiteral("<a>\n    <b x=\"1\">\n        <c/>text</b>\n</a>\n"));
    }
};

// The tests create Progress with its bar and button and depend on timers, so they need the
// application object that this macro sets up before the first test runs.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
