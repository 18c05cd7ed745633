// The session summary as web pages: the delivered set and its links, the
// summary page's and the question pages' cells, and outside text kept text.

#include "sessionpagesfixture.h"
#include "summarydata.h"
#include "support/workingfolder.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <memory>

// Lists print their items when a comparison fails.
namespace QTest {
// QtTest frees the returned buffer with delete[], which the QString overload called here provides
// for. The specialization has to stand above the tests, since it must be declared before anything
// uses toString on a list.
template <> char *toString(const QStringList &list)
{
    // The items {"a", "b"} give ("a", "b"). An empty list gives (""), the same text as a list
    // holding one empty string.
    return toString(QStringLiteral("(\"") + list.join(QStringLiteral("\", \"")) + QStringLiteral("\")"));
}
} // namespace QTest

namespace {

using namespace SessionPages;

// question is the index into SessionData::questions, counted from 0: answer(3, ...) belongs to the
// question named Q4. The values are in the order of the members of SessionData::Answer, so the two
// orders must stay in step.
SessionData::Answer answer(int question, const QString &score, const QString &response, const QString &icr)
{
    return {question, score, response, icr};
}

// The fixed "1.00" is the figure that summaryIdentifiers later expects under Partic. The total and
// the performance figure are not set here; a test that needs its own assigns them afterwards.
SessionData::Student student(const QString &name, const QString &id, const QString &remote,
                             QVector<SessionData::Answer> answers)
{
    // The members are filled by position. Strings stand next to each other here, so a reordered
    // SessionData::Student would still compile and put them in the wrong members.
    SessionData::Student s{name, id, remote, QStringLiteral("1.00"), std::move(answers)};
    return s;
}

// Everything but the name keeps the defaults of SessionData::Question. summaryIdentifiers depends
// on them: it expects the average "0.50" without setting it.
SessionData::Question named(const QString &name)
{
    SessionData::Question q;
    q.name = name;
    return q;
}

// Rows of the summary table, from 1.
QString row(int r)
{
    // The path starts at the document's root and names each step, so rows of a table nested in a
    // cell are not counted. XPath positions start at 1, as r does.
    return QStringLiteral("/html/body/table/tr[%1]").arg(r);
}
// c counts td elements, not table columns: a cell with a colspan before it still counts as one. An
// index taken from the rendered table can therefore be too high.
QString cell(int r, int c)
{
    return row(r) + QStringLiteral("/td[%1]").arg(c);
}

// The columns row r of page takes, spans counted, as "n at row r".
QString columnsAt(const HtmlPage &page, int r)
{
    // A cell without a colspan counts 1, one with a colspan counts its span. Three cells of which
    // one spans 4 give 3 + 4 - 1 = 6. Rowspans are not taken into account.
    const QString cells = row(r) + QStringLiteral("/td");
    const double n =
        page.number("count(" + cells + ") + sum(" + cells + "/@colspan) - count(" + cells + "[@colspan])");
    // The row number is part of the result so that a failed comparison inside a loop over rows
    // tells which row it was.
    return QString::number(n) + QStringLiteral(" at row ") + QString::number(r);
}

} // namespace

// A test builds a SessionData, has the pages written below destination and reads them back from
// disk with HtmlPage and XPath. A slot ending in _data supplies the rows for the slot of the same
// name without the ending, and init and cleanup run around each of those rows.
class TestSessionPages : public QObject
{
    Q_OBJECT
    std::unique_ptr<WorkingFolder> folder;
    // Lies inside folder and is set anew by init. A second delivery within one test goes to the
    // same place, so pages opened after it are those of the later run.
    QString destination;

    // Needs the folder made by init. The path holds a space and parentheses, so the pictures come
    // from a place whose name is not plain.
    QString images() const { return folder->filePath(QStringLiteral("Bio (Fall)/Images")); }
    // Ends in a slash, so callers append the bare file name, such as sheet1.htm.
    QString pages() const { return destination + QLatin1Char('/') + baseName() + QStringLiteral("_files/"); }

    // Four questions with pictures (the third without a chart), the second
    // unmarked; three students: all answers, some, none at all.
    SessionData fourQuestions()
    {
        // The figures differ from question to question, so a value under the wrong question shows
        // up. For i = 1 the question is Q2 with 3.00 possible points, average 0.2 and 20%, 21
        // responses, 31 missing, type Numeric, from 09:01:00 to 09:01:30.
        SessionData data;
        data.avgPart = QStringLiteral("0.75");
        for (int i = 0; i < 4; ++i) {
            SessionData::Question q = questionWithImages(QStringLiteral("Q%1").arg(i + 1), images(), i);
            q.possiblePoints = QStringLiteral("%1.00").arg(i + 2);
            q.averagePoints = QStringLiteral("0.%1").arg(i + 1);
            q.averagePercentage = QStringLiteral("%1%").arg(10 * (i + 1));
            q.tresp = QString::number(20 + i);
            q.mresp = QString::number(30 + i);
            q.qType = i == 1 ? QStringLiteral("Numeric") : QStringLiteral("Multiple Choice");
            q.startTime = QStringLiteral("09:0%1:00 AM").arg(i);
            q.stopTime = QStringLiteral("09:0%1:30 AM").arg(i);
            data.questions << q;
        }
        // A question without a correct answer counts as unmarked: its wrong answers and its "(NR)"
        // are expected in the plain class, unlike those of the other three.
        data.questions[1].correctAnswer.clear();
        // Both chart members are cleared together. deliveredSetAndLinks derives the expected chart
        // files from cFile, and the question's page is expected to keep its chart image with an
        // empty source.
        data.questions[2].cFile.clear();
        data.questions[2].chartImage.clear();
        // Jane's last answer is "(NR)" with a final "1" and is still expected in red, so the
        // missing response decides there, not that field. Rick has entries for indexes 1 and 3
        // only, so an answer's column must follow its question index and not its place in the
        // list. The third student has no entries at all.
        data.students = {student("Doe, Jane", "s1", "#1A2B3C",
                                 {answer(0, "1,234.50", "A", "1"), answer(1, "0.00", "B", "0"),
                                  answer(2, "0.00", "C", "0"), answer(3, "(NR)", "(NR)", "1")}),
                         student("Roe, Rick", "s2", "#2B3C4D",
                                 {answer(1, "(NR)", "(NR)", "-1"), answer(3, "1.00", "A", "1")}),
                         student("#3C4D5E, #3C4D5E", "#3C4D5E", "#3C4D5E", {})};
        return data;
    }

    // Returns the path of the main page. On a failed run the test is marked as failed but the
    // caller carries on, with an empty path.
    QString deliverPages(const SessionData &data)
    {
        const QString page = deliver(data, destination);
        // On failure QVERIFY2 executes a plain return, which does not compile in a function
        // returning QString. The lambda returns void and so gives the macro a place to return
        // from.
        [&] { QVERIFY2(!page.isEmpty(), "the report run failed"); }();
        return page;
    }

private slots:
    // Runs before each test function and, for those with data, before each row, so no row finds
    // pages of an earlier one.
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        destination = folder->filePath(QStringLiteral("Reports"));
    }
    // QtTest calls this after a failed test too. Releasing the folder here also means the old one
    // is gone before init builds the next; the assignment there would otherwise create the new
    // folder first.
    void cleanup() { folder.reset(); }

    // The main page and its folder with every page and picture; every
    // frame, tab, question link, style sheet and picture of every page
    // leads to a delivered file.
    void deliveredSetAndLinks_data()
    {
        // Three questions is the smallest of these sets that includes the one without a chart;
        // four adds a question with a chart after it.
        QTest::addColumn<int>("questions");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
        QTest::newRow("four") << 4;
    }
    void deliveredSetAndLinks()
    {
        QFETCH(int, questions);
        SessionData data = fourQuestions();
        // Cutting the list leaves the students' answers alone, so with fewer than four questions
        // some answers refer to an index that is no longer there. The run has to cope with that.
        data.questions.resize(questions);
        const QString main = deliverPages(data);

        QStringList expected = {baseName() + ".htm", baseName() + "_files/filelist.xml",
                                baseName() + "_files/tabstrip.htm", baseName() + "_files/stylesheet.css"};
        // sheet1.htm is the summary and question n has sheet n + 1, hence one sheet more than
        // there are questions. Four questions give 4 fixed files, 5 sheets, 4 pictures and 3
        // charts, 16 in all.
        for (int n = 1; n <= questions + 1; ++n)
            expected << baseName() + QStringLiteral("_files/sheet%1.htm").arg(n);
        for (const SessionData::Question &q : data.questions) {
            expected << baseName() + "_files/" + q.file;
            if (!q.cFile.isEmpty())
                expected << baseName() + "_files/" + q.cFile;
        }
        // The directory iterator promises no order, so both lists are sorted before they are
        // compared.
        expected.sort();
        QStringList delivered;
        QDirIterator it(destination, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            delivered << QDir(destination).relativeFilePath(it.next());
        delivered.sort();
        // The comparison is exact, so a file left over in the destination fails the test just as a
        // missing one does.
        QCOMPARE(delivered, expected);

        // Element, attribute and the page's own name for each reference.
        struct Found
        {
            // The counts run over all pages together. They keep the check for broken links from
            // passing merely because a page has lost its links.
            int frames = 0, tabs = 0, questionLinks = 0, images = 0, emptyImages = 0;
        } found;
        // Collected and checked at the end, so one failure names all broken references. A QVERIFY
        // inside the lambda below would only leave the lambda, not the test.
        QStringList broken;
        for (const QString &name : delivered) {
            if (!name.endsWith(QLatin1String(".htm")))
                continue;
            const QString path = destination + QLatin1Char('/') + name;
            const HtmlPage page(path);
            QVERIFY2(page.isValid(), qPrintable(name));
            // A reference is relative to the page that holds it: the main page lies in the
            // destination itself, the others one folder further down.
            const QUrl base = QUrl::fromLocalFile(path);
            page.each(
                QStringLiteral("//frame/@src | //a/@href | //img/@src | //link/@href"), [&](xmlNodePtr attr) {
                    // xmlNodeGetContent returns a newly allocated copy, which has to be released
                    // with xmlFree once the QString has been made from it.
                    xmlChar *value = xmlNodeGetContent(attr);
                    const QString ref = QString::fromUtf8(reinterpret_cast<const char *>(value));
                    xmlFree(value);
                    // The node passed in is the attribute; its parent is the element that carries
                    // it.
                    const QString element =
                        QString::fromUtf8(reinterpret_cast<const char *>(attr->parent->name));
                    // An empty reference would resolve to the page itself, which is delivered, and
                    // so be counted as a good picture. It is counted separately and left before
                    // that.
                    if (element == QLatin1String("img") && ref.isEmpty()) {
                        ++found.emptyImages;
                        return;
                    }
                    // toLocalFile drops the fragment and undoes the percent encoding:
                    // sheet2.htm#RANGE!A1 becomes the path of sheet2.htm, and
                    // shot%200%20(50%25).jpg that of "shot 0 (50%).jpg".
                    const QString target = base.resolved(QUrl(ref)).toLocalFile();
                    // The lookup is in the list of delivered names and respects case, so a link
                    // with the wrong case fails even on a file system that would open it.
                    if (!delivered.contains(QDir(destination).relativeFilePath(target)))
                        broken << name + QStringLiteral(": ") + element + QStringLiteral(" ") + ref;
                    // Style sheet and other link elements are checked above but not counted.
                    // Anchors of the tab strip are sorted out by page name first, so they cannot
                    // be taken for question links.
                    if (element == QLatin1String("frame"))
                        ++found.frames;
                    else if (element == QLatin1String("img"))
                        ++found.images;
                    else if (element == QLatin1String("a") && name.endsWith(QLatin1String("tabstrip.htm")))
                        ++found.tabs;
                    else if (element == QLatin1String("a") && ref.contains(QLatin1String("#RANGE!A1")))
                        ++found.questionLinks;
                });
        }
        // The folder's file list names the delivered files, the main page
        // among them.
        const QString fileList =
            destination + QLatin1Char('/') + baseName() + QStringLiteral("_files/filelist.xml");
        QStringList listed;
        const QByteArray listBytes = readFile(fileList);
        // The list is searched as plain text, so an escaped character in a name would stay escaped
        // in the captured reference.
        QRegularExpression href(QStringLiteral("HRef=\"([^\"]*)\""));
        for (auto match = href.globalMatch(QString::fromUtf8(listBytes)); match.hasNext();) {
            const QString ref = match.next().captured(1);
            listed << ref;
            // Relative to the file list itself, which lies in the pages' folder; that is why the
            // main page appears with a leading "../".
            const QString target = QUrl::fromLocalFile(fileList).resolved(QUrl(ref)).toLocalFile();
            if (!delivered.contains(QDir(destination).relativeFilePath(target)))
                broken << QStringLiteral("filelist.xml: ") + ref;
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        // value(0) gives an empty string for an empty list, so the comparison fails in the normal
        // way where at(0) would stop the program.
        QCOMPARE(listed.value(0), QStringLiteral("../") + baseName() + QStringLiteral(".htm"));
        // Each listed name has already been found among the delivered files. With equal numbers, a
        // file could be left out only if another were listed twice.
        QCOMPARE(listed.size(), delivered.size());
        QCOMPARE(found.frames, 2);
        // One tab for the summary and one for each question.
        QCOMPARE(found.tabs, 1 + questions);
        // The question row and the students' header row.
        QCOMPARE(found.questionLinks, 2 * questions);
        // The question without a chart is the third, so it counts only from three questions on.
        // Four questions have 3 charts, which makes 4 + 3 = 7 pictures and 1 empty source.
        const int charts = questions >= 3 ? questions - 1 : questions;
        QCOMPARE(found.images, questions + charts);
        QCOMPARE(found.emptyImages, questions - charts);
        QVERIFY(QFileInfo(main).isFile());
        // The run must not leave a Resources/Html folder behind in the working folder.
        QVERIFY(!QFileInfo::exists(folder->filePath(QStringLiteral("Resources/Html"))));
    }

    // The student and overall summary pages link nothing the run does not
    // deliver: no file list, which they have none of.
    void summaryPagesLinkWhatIsDelivered()
    {
        StudentSummaryData student;
        // The student's list of scores below has one entry for this one session.
        student.sessions << StudentSummaryData::Session{QStringLiteral("Quiz 1 - 3/14/24")};
        student.students << StudentSummaryData::Student{QStringLiteral("Doe, Jane"),
                                                        QStringLiteral("s1"),
                                                        QStringLiteral("#1A2B3C"),
                                                        {QStringLiteral("2.00")}};
        const OverallSummaryData overall = OverallSummaryData::hostile(QStringLiteral(".htm"));
        // No session report is run in this test, so a minimal page is written under each report
        // name in the data; without it the overall page's links would lead nowhere. A session
        // without a report name gets none.
        for (const OverallSummaryData::Session &s : overall.sessions)
            if (!s.report.isEmpty())
                writeFile(destination + QLatin1Char('/') + s.report, "<html></html>");
        QDir().mkpath(destination);
        const QString studentData = folder->filePath(QStringLiteral("Student_Summary_Report.xml"));
        const QString overallData = folder->filePath(QStringLiteral("Overall_Summary_Report.xml"));
        QVERIFY(student.write(studentData));
        QVERIFY(overall.write(overallData));
        MyReport::initParameters();
        // A relative path, so the folder is made in the current directory of the process.
        QDir().mkpath(QStringLiteral("Resources"));
        // The same object makes both reports, one after the other, and 0 is the result expected
        // from each run.
        MyHtmlReport report;
        QCOMPARE(report.createReport(QStringLiteral("studentSummary.htm"), destination, studentData,
                                     QStringLiteral("Student_Summary_Report.htm"),
                                     QStringLiteral("Student_Summary_Report"), nullptr),
                 0);
        QCOMPARE(report.createReport(QStringLiteral("Overall_Summary_Report.htm"), destination, overallData,
                                     QStringLiteral("Overall_Summary_Report.htm"),
                                     QStringLiteral("Overall_Summary_Report"), nullptr),
                 0);
        QStringList broken;
        int links = 0;
        for (const QString &name :
             {QStringLiteral("Student_Summary_Report.htm"), QStringLiteral("Overall_Summary_Report.htm")}) {
            const QString path = destination + QLatin1Char('/') + name;
            const HtmlPage page(path);
            QVERIFY2(page.isValid(), qPrintable(name));
            for (const QString &ref :
                 page.texts(QStringLiteral("//a/@href | //img/@src | //link/@href | //frame/@src"))) {
                // Counted so that two pages without any links could not pass as having none
                // broken.
                ++links;
                // Looks on disk and not in a list of delivered files, so the session pages written
                // above count as targets.
                if (!QFileInfo(QUrl::fromLocalFile(path).resolved(QUrl(ref)).toLocalFile()).isFile())
                    broken << name + QStringLiteral(": ") + ref;
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        // The overall page's links to the session reports are still there.
        QVERIFY(links >= 2);
    }

    // The main page's head and frames, as the template gives them.
    void mainPage()
    {
        SessionData data = fourQuestions();
        data.questions.resize(2);
        // deliverPages returns the path of the main page, which is opened directly.
        const HtmlPage page(deliverPages(data));
        // The path selects a comment at the top of the document, outside the html element.
        QCOMPARE(page.texts("/comment()"), QStringList{"based on updated Html Report PRD on 12/09/2015"});
        // Hides the member of the same name for the rest of this function.
        const QString folder = baseName() + QStringLiteral("_files/");
        QCOMPARE(page.texts("//link[@id = 'shLink']/@href"),
                 (QStringList{folder + "sheet1.htm", folder + "sheet2.htm", folder + "sheet3.htm"}));
        // Two questions make three sheets and three links with an address; the fourth link with
        // this id has no href, so the list of addresses above does not show it.
        QCOMPARE(page.count("//link[@id = 'shLink']"), 4);
        QCOMPARE(page.text("//meta[@http-equiv = 'Content-Type']/@content"),
                 QStringLiteral("text/html; charset=UTF-8"));
        QCOMPARE(page.text("//meta[@name = 'ProgId']/@content"), QStringLiteral("Excel.Sheet"));
        QCOMPARE(page.text("//meta[@name = 'Generator']/@content"), QStringLiteral("Microsoft Excel 14"));
        QCOMPARE(page.count("//meta[@name = 'Excel Workbook Frameset']"), 1);
        QCOMPARE(page.text("//frameset/@rows"), QStringLiteral("*,39"));
        QCOMPARE(page.texts("//frame/@name"), (QStringList{"frSheet", "frTabs"}));
        QCOMPARE(page.texts("//frame/@src"), (QStringList{folder + "sheet1.htm", folder + "tabstrip.htm"}));
        QCOMPARE(page.text("//noframes//p"),
                 QStringLiteral("This page uses frames, but your browser doesn't support them."));
        QCOMPARE(page.text("//script"), QString());
    }

    // The summary table's columns: one more only from four questions on,
    // spanning the questions past the third.
    void summaryColumns_data()
    {
        // columns is the number of col elements, not of table columns. Beyond three questions a
        // seventh one covers the rest with its span: six questions give 6 - 3 = 3.
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("lastSpan");
        QTest::newRow("none") << 0 << 6 << "2";
        QTest::newRow("three") << 3 << 6 << "2";
        QTest::newRow("four") << 4 << 7 << "1";
        QTest::newRow("six") << 6 << 7 << "3";
    }
    void summaryColumns()
    {
        QFETCH(int, questions);
        QFETCH(int, columns);
        QFETCH(QString, lastSpan);
        SessionData data;
        for (int i = 0; i < questions; ++i)
            data.questions << named(QStringLiteral("Q%1").arg(i));
        deliverPages(data);
        const HtmlPage page(pages() + QStringLiteral("sheet1.htm"));
        QCOMPARE(page.count("/html/body/table/col"), columns);
        QCOMPARE(page.text("/html/body/table/col[last()]/@span"), lastSpan);
        // "Question Results" spans the questions; without any there is no such cell.
        QCOMPARE(page.count(row(17) + "/td[. = 'Question Results']"), questions ? 1 : 0);
        // Without questions the fifth cell of this row is not the "Question Results" cell, so its
        // span is compared only when there are some.
        if (questions)
            QCOMPARE(page.text(row(17) + "/td[5]/@colspan"), QString::number(questions));
        QCOMPARE(page.text(cell(22, 3)), QStringLiteral("Possible Points"));
    }

    // Rows 1 to 24 with the data's figures; the students' rows with their
    // scores under their own questions, bold red only where a question
    // with a correct answer got no or a wrong answer.
    void summaryPage()
    {
        deliverPages(fourQuestions());
        const HtmlPage page(pages() + QStringLiteral("sheet1.htm"));
        QCOMPARE(page.text("/html/head/link[@rel = 'Stylesheet']/@href"), QStringLiteral("stylesheet.css"));
        QCOMPARE(page.text("/html/head/link[@rel = 'Main-File']/@href"),
                 QStringLiteral("../") + baseName() + QStringLiteral(".htm"));
        // The summary's title has no space before the dash, while a question's page reads "Quiz 1
        // - Q1". The texts are compared exactly, so the two must not be made alike here.
        QCOMPARE(page.text(cell(1, 1)), QStringLiteral("Quiz 1- Summary"));
        QCOMPARE(page.text(cell(1, 1) + "/@class"), QStringLiteral("xl65"));
        QCOMPARE(page.text(cell(2, 1)), QStringLiteral("Physics 101"));
        QCOMPARE(page.text(cell(3, 1)), QStringLiteral("Generated: 03/14/2024 10:00:00"));
        // XPath returns a union in document order, whatever the order of its parts, so the four
        // values come from rows 5 to 8 in turn.
        QCOMPARE(page.texts(row(5) + "/td[@class = 'xl109'] | " + row(6) + "/td[@class = 'xl109'] | " +
                            row(7) + "/td[@class = 'xl109'] | " + row(8) + "/td[@class = 'xl109']"),
                 (QStringList{"3", "2", "5", "1"}));
        QCOMPARE(page.text(row(11) + "/td/font[@class = 'font11']"), QStringLiteral("Bold Red"));
        QCOMPARE(page.text(row(11) + "/td/font[@class = 'font6']"), QStringLiteral("\u00a0= incorrect"));
        QCOMPARE(page.texts(row(18) + "/td/a/span"), (QStringList{"Q1", "Q2", "Q3", "Q4"}));
        // The summary takes sheet1, so the question at index i is on sheet i + 2.
        QCOMPARE(page.texts(row(18) + "/td/a/@href"),
                 (QStringList{"sheet2.htm#RANGE!A1", "sheet3.htm#RANGE!A1", "sheet4.htm#RANGE!A1",
                              "sheet5.htm#RANGE!A1"}));

        // Columns 3 to 10: the label, the session's three, the four questions.
        const QList<QStringList> figures = {
            {"Number of Responses", "-", "-", "-", "20", "21", "22", "23"},
            {"Start Time", "-", "-", "-", "09:00:00 AM", "09:01:00 AM", "09:02:00 AM", "09:03:00 AM"},
            {"Stop Time", "-", "-", "-", "09:00:30 AM", "09:01:30 AM", "09:02:30 AM", "09:03:30 AM"},
            {"Possible Points", "13.00", "12.00", "1.00", "2.00", "3.00", "4.00", "5.00"},
            {"Average Points", "7.50", "6.50", "0.75", "0.1", "0.2", "0.3", "0.4"},
            {"Average %", "58%", "54%", "100%", "10%", "20%", "30%", "40%"}};
        // Entry i belongs to table row 19 + i, so "Average %" at i = 5 is row 24. The 0.75 among
        // the session's figures is the avgPart set in fourQuestions.
        for (int i = 0; i < figures.size(); ++i)
            QCOMPARE(page.texts(row(19 + i) + "/td[position() >= 3 and position() <= 10]"), figures.at(i));
        // Eight cells follow the label: the session's three, the four questions and a closing cell
        // with the class xl67.
        QCOMPARE(page.texts(row(24) + "/td[position() >= 4]/@class"),
                 (QStringList{"xl102", "xl103", "xl103", "xl103", "xl103", "xl103", "xl103", "xl67"}));

        QCOMPARE(page.texts(row(25) + "/td[position() <= 6]"),
                 (QStringList{"Name", "Student ID", "Clicker ID", "Total", "Perform", "Partic"}));
        QCOMPARE(page.texts(row(25) + "/td/a/span"), (QStringList{"Q1", "Q2", "Q3", "Q4"}));
        // 24 rows of figures, the header row and three students.
        QCOMPARE(page.count("/html/body/table/tr"), 28);
        QCOMPARE(page.texts(row(26) + "/td[position() <= 3]"), (QStringList{"Doe, Jane", "s1", "#1A2B3C"}));
        QCOMPARE(page.texts(row(26) + "/td[position() <= 6]/@class"),
                 (QStringList{"xl95", "xl104", "xl95", "xl105", "xl106", "xl106"}));
        // Jane: right; wrong unmarked; wrong marked; no response, marked.
        QCOMPARE(page.texts(row(26) + "/td[position() >= 7 and position() <= 10]"),
                 (QStringList{"1,234.50", "0.00", "0.00", "(NR)"}));
        // xl107 is the red class and xl106 the plain one. Q2 is wrong but has no correct answer
        // and stays plain; Q3 is wrong and Q4 has no response, and both have a correct answer.
        QCOMPARE(page.texts(row(26) + "/td[position() >= 7 and position() <= 10]/@class"),
                 (QStringList{"xl106", "xl106", "xl107", "xl107"}));
        // Rick answered Q2 and Q4 only: his other cells stay empty, in place.
        QCOMPARE(page.texts(row(27) + "/td[position() >= 7 and position() <= 10]"),
                 (QStringList{"", "(NR)", "", "1.00"}));
        // Q1 and Q3 have a correct answer, yet Rick's cells there are plain: an answer that is not
        // in the data at all is not treated like an "(NR)".
        QCOMPARE(page.texts(row(27) + "/td[position() >= 7 and position() <= 10]/@class"),
                 (QStringList{"xl106", "xl106", "xl106", "xl106"}));
        // Four empty question cells and the closing cell; a student without answers still gets a
        // full row.
        QCOMPARE(page.texts(row(28) + "/td[position() >= 7]"), (QStringList{"", "", "", "", ""}));
        // Rows 1 to 16 nine columns wide, the rest three, three, four and one.
        for (int r = 1; r <= 28; ++r)
            QCOMPARE(columnsAt(page, r),
                     QString(QString::number(r <= 16 ? 9 : 11) + " at row " + QString::number(r)));
    }

    // Without students no header or student rows; with one ticked field one
    // identifier and two fillers, Total still under its caption.
    void summaryIdentifiers_data()
    {
        // header, identifiers and classes each describe the first four cells of a row: three
        // places for identifiers, filled in the order of fields and padded with empty cells, then
        // the total.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("withStudents");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("identifiers");
        QTest::addColumn<QStringList>("classes");
        QTest::newRow("no student") << QStringList{"@name"} << false << QStringList() << QStringList()
                                    << QStringList();
        QTest::newRow("name only") << QStringList{"@name"} << true << QStringList{"Name", "", "", "Total"}
                                   << QStringList{"Doe, Jane", "", "", "1.50"}
                                   << QStringList{"xl95", "xl95", "xl95", "xl105"};
        QTest::newRow("remote only") << QStringList{"@RemoteId"} << true
                                     << QStringList{"Clicker ID", "", "", "Total"}
                                     << QStringList{"#1A2B3C", "", "", "1.50"}
                                     << QStringList{"xl95", "xl95", "xl95", "xl105"};
        // The class xl104 goes with a filled second place, not with a particular field: here it is
        // on the name, in summaryPage on the student ID. An empty second cell has xl95, as in the
        // rows with one field.
        QTest::newRow("id and name") << QStringList{"@StudentId", "@name"} << true
                                     << QStringList{"Student ID", "Name", "", "Total"}
                                     << QStringList{"s1", "Doe, Jane", "", "1.50"}
                                     << QStringList{"xl95", "xl104", "xl95", "xl105"};
    }
    void summaryIdentifiers()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, withStudents);
        QFETCH(QStringList, header);
        QFETCH(QStringList, identifiers);
        QFETCH(QStringList, classes);
        SessionData data;
        data.fields = fields;
        data.questions = {named(QStringLiteral("Only"))};
        if (withStudents) {
            SessionData::Student jane = student("Doe, Jane", "s1", "#1A2B3C", {answer(0, "0.50", "A", "1")});
            // The total is the performance figure plus the "1.00" that student() sets: 0.50 + 1.00
            // = 1.50.
            jane.total = QStringLiteral("1.50");
            jane.perform = QStringLiteral("0.50");
            data.students = {jane};
        }
        deliverPages(data);
        const HtmlPage page(pages() + QStringLiteral("sheet1.htm"));
        // 24 rows without students; the header and Jane's row make it 26.
        QCOMPARE(page.count("/html/body/table/tr"), withStudents ? 26 : 24);
        QCOMPARE(page.text(cell(24, 3)), QStringLiteral("Average %"));
        QCOMPARE(page.text(cell(23, 7)), QStringLiteral("0.50"));
        // There is no row 25 or 26 to read without students, and the last comparison below would
        // fail on the empty result.
        if (!withStudents)
            return;
        QCOMPARE(page.texts(row(25) + "/td[position() <= 4]"), header);
        QCOMPARE(page.texts(row(26) + "/td[position() <= 4]"), identifiers);
        QCOMPARE(page.texts(row(26) + "/td[position() <= 4]/@class"), classes);
        // The performance figure, the participation figure and the score of the only question,
        // directly after the total.
        QCOMPARE(page.texts(row(26) + "/td[position() >= 5 and position() <= 7]"),
                 (QStringList{"0.50", "1.00", "0.50"}));
    }

    // A question's page: its figures and pictures, and each student's
    // response, red where a marked question got no or a wrong answer.
    void questionPage()
    {
        // Kept unchanged for the last part of the test, which delivers a copy of it without
        // students.
        const SessionData data = fourQuestions();
        deliverPages(data);
        // The first question's page: ids skip q2, pages follow the order.
        const HtmlPage first(pages() + QStringLiteral("sheet2.htm"));
        QCOMPARE(first.text("/html/body/@class"), QStringLiteral("xl66"));
        QCOMPARE(first.text(cell(1, 1)), QStringLiteral("Quiz 1 - Q1"));
        // The anchor that the summary's links ending in #RANGE!A1 jump to.
        QCOMPARE(first.count(cell(1, 1) + "/a[@name = 'RANGE!A1']"), 1);
        QCOMPARE(first.text(cell(4, 1)), QStringLiteral("Multiple Choice"));
        const QList<QPair<int, QStringList>> figures = {
            {6, {"Correct Answer", "A"}},    {8, {"Possible Points", "2.00"}},
            {9, {"Average Points", "0.1"}},  {10, {"Average %", "10%"}},
            {11, {"Total Responses", "20"}}, {12, {"Missing Responses", "30"}}};
        for (const auto &f : figures)
            QCOMPARE(first.texts(row(f.first) + "/td[position() <= 2]"), f.second);
        // The files are named "shot 0 (50%).jpg" and "chart #0.png". Unencoded, the # would start
        // a fragment and the % an escape, and the browser would ask for another file.
        QCOMPARE(first.texts("//img/@src"), (QStringList{"shot%200%20(50%25).jpg", "chart%20%230.png"}));
        QCOMPARE(first.texts("//img/@width"), (QStringList{"526", "369"}));
        // Every row ten columns wide.
        for (int r = 1; r <= 35; ++r)
            QCOMPARE(columnsAt(first, r), QString("10 at row " + QString::number(r)));
        QCOMPARE(first.texts(row(36) + "/td"), (QStringList{"Name", "Response"}));
        // Each student has a row, with an empty response if there is no answer to this question.
        QCOMPARE(first.texts(row(37) + "/td | " + row(38) + "/td | " + row(39) + "/td"),
                 (QStringList{"Doe, Jane", "A", "Roe, Rick", "", "#3C4D5E, #3C4D5E", ""}));
        // xl97 is the plain class and xl96 the red one. Rick has no entry for this question and is
        // therefore plain, as on the summary page.
        QCOMPARE(first.texts(row(37) + "/td[2]/@class | " + row(38) + "/td[2]/@class"),
                 (QStringList{"xl97", "xl97"}));

        // Unmarked: a wrong answer and no response stay black.
        const HtmlPage second(pages() + QStringLiteral("sheet3.htm"));
        QCOMPARE(second.text(cell(4, 1)), QStringLiteral("Numeric"));
        // The correct answer's row stays in place with an empty value, so the rows below keep
        // their numbers.
        QCOMPARE(second.text(cell(6, 2)), QString());
        QCOMPARE(second.texts(row(37) + "/td[2] | " + row(38) + "/td[2]"), (QStringList{"B", "(NR)"}));
        QCOMPARE(second.texts(row(37) + "/td[2]/@class | " + row(38) + "/td[2]/@class"),
                 (QStringList{"xl97", "xl97"}));
        // Marked: wrong is red; no chart, an empty source.
        const HtmlPage third(pages() + QStringLiteral("sheet4.htm"));
        QCOMPARE(third.text(row(37) + "/td[2]/@class"), QStringLiteral("xl96"));
        QCOMPARE(third.texts("//img/@src"), (QStringList{"shot%202%20(50%25).jpg", ""}));
        const HtmlPage fourth(pages() + QStringLiteral("sheet5.htm"));
        // Jane's missing response is red and Rick's answer plain, the same outcome as for Q4 on
        // the summary page.
        QCOMPARE(fourth.texts(row(37) + "/td[2] | " + row(38) + "/td[2]"), (QStringList{"(NR)", "A"}));
        QCOMPARE(fourth.texts(row(37) + "/td[2]/@class | " + row(38) + "/td[2]/@class"),
                 (QStringList{"xl96", "xl97"}));

        // No student: the question's rows stay, no header.
        SessionData alone = data;
        // The delivery below writes to the same destination, so sheet2.htm is opened again to see
        // the page without students.
        alone.students.clear();
        deliverPages(alone);
        const HtmlPage empty(pages() + QStringLiteral("sheet2.htm"));
        QCOMPARE(empty.count("/html/body/table/tr"), 35);
        QCOMPARE(empty.text(cell(8, 2)), QStringLiteral("2.00"));
    }

    // Names and answers that look like markup are shown as text: every page
    // has the elements it has with plain names.
    void outsideTextStaysText()
    {
        const QString hostile = QStringLiteral("<img src=x onerror=alert(1)>");
        SessionData plain = fourQuestions();
        plain.questions.resize(2);
        // A copy that differs from plain in its texts alone, so any difference between the two
        // sets of elements must come from those texts.
        SessionData marked = plain;
        marked.name = hostile;
        marked.course = QStringLiteral("</td></tr></table><script>alert(2)</script>");
        marked.questions[0].name = QStringLiteral("<b>bold</b>");
        // Starts with a quote and a closing bracket, which would end an attribute and its tag if
        // written out unescaped.
        marked.questions[0].correctAnswer = QStringLiteral("\"><i>");
        marked.students[0].name = QStringLiteral("Doe, <u>Jane</u>");
        marked.students[0].answers[0].response = QStringLiteral("a & <b>");

        // Delivers the data and returns one entry per page: its file name and the names of all its
        // elements in document order. Texts and attribute values are left out, as they are meant
        // to differ between the two runs.
        auto shape = [&](const SessionData &data) {
            deliverPages(data);
            QStringList elements;
            QDirIterator it(destination, {QStringLiteral("*.htm")}, QDir::Files,
                            QDirIterator::Subdirectories);
            QStringList names;
            while (it.hasNext())
                names << it.next();
            // Sorted because the iterator's order may change between the two runs, and the entries
            // are compared by position.
            names.sort();
            for (const QString &name : names) {
                const HtmlPage page(name);
                QStringList tags;
                page.each(QStringLiteral("//*"), [&](xmlNodePtr node) {
                    tags << QString::fromUtf8(reinterpret_cast<const char *>(node->name));
                });
                elements << QFileInfo(name).fileName() + QStringLiteral(": ") + tags.join(QLatin1Char(' '));
            }
            return elements;
        };
        // The plain data must go first: both runs write to the same destination, and the pages
        // opened further down have to be those of the marked data.
        const QStringList expected = shape(plain);
        QCOMPARE(shape(marked), expected);
        const HtmlPage summary(pages() + QStringLiteral("sheet1.htm"));
        // Equal element names would not show a text that was dropped or altered, so the cells are
        // also compared with the exact strings that went in.
        QCOMPARE(summary.text(cell(1, 1)), hostile + QStringLiteral("- Summary"));
        QCOMPARE(summary.text(cell(2, 1)), marked.course);
        QCOMPARE(summary.text(row(18) + "/td/a/span"), QStringLiteral("<b>bold</b>"));
        const HtmlPage question(pages() + QStringLiteral("sheet2.htm"));
        QCOMPARE(question.text(cell(1, 1)), hostile + QStringLiteral(" - <b>bold</b>"));
        QCOMPARE(question.text(cell(6, 2)), QStringLiteral("\"><i>"));
        QCOMPARE(question.texts(row(37) + "/td"), (QStringList{"Doe, <u>Jane</u>", "a & <b>"}));
        const HtmlPage tabs(pages() + QStringLiteral("tabstrip.htm"));
        // Names of questions also appear in the tab strip and have to stay text there too; the
        // second question keeps its plain name.
        QCOMPARE(tabs.texts("//a"), (QStringList{"Session - Summary", "<b>bold</b>", "Q2"}));
    }
};

// Supplies main() with the application object and runs the private slots. The class is declared in
// a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestSessionPages)
#include "tst_sessionpages.moc"
