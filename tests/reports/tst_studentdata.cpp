// The student summary's data file and its detail files, built from a loaded
// course gradebook over a course of real session files.

#include "datafixture.h"
#include "reports/datalayer/dlstudentsummary.h"
#include "reports/dlexportdata.h"
#include "support/messageboxanswerer.h"
#include "support/readonlyfolder.h"

#include <QtTest>

namespace {

// The field list as the report takes it: each name ends in a comma and a space, the last one too.
// These three give the three header columns that values expects, while an empty list gives none
// and leaves name, id and cid off the student rows.
const QString allFields = QStringLiteral("@name, @StudentId, @RemoteId, ");
// The digits are the date and time of fixtureNow, the same moment that genDt shows as 03/14/2024
// 10:00:00. A builder whose clock is not set to fixtureNow would name its folder differently and
// every path made by detail would miss.
const QString detailFolder = QStringLiteral("Student_Summary_Report_detail_03142024_100000");

// XPath of one attribute of a student's row. The key is the student ID in lower case for someone
// on the roster, such as aa01, and "#" plus the remote's ID for an unregistered remote. Both
// values go in with a single arg call, so a percent sign in the key is not taken for a
// placeholder.
QString student(const QString &key, const QString &attribute)
{
    return QStringLiteral("/Root/Course/Students/Student[@forSID='%1']/@%2").arg(key, attribute);
}

// Path of a detail file relative to the folder of the summary. The key is spelled as on the roster
// and the remote comes without its "#": AA01 and 11111111 give a file name ending in
// _AA01_11111111.xml. The summary's dtlFile puts "./" in front of it.
QString detail(const QString &key, const QString &remote)
{
    return QStringLiteral("%1/Student_Summary_Report_%2_%3.xml").arg(detailFolder, key, remote);
}

// The form of dtlFile for a student with several remotes: one attribute, the references parted by
// a bar.
QString joined(const QStringList &references)
{
    return references.join(QLatin1Char('|'));
}

} // namespace

// initTestCase builds three summaries from one shared course, and values and layout only read
// them. germanLocale and unwritableFolder build again from that course, so they depend on the
// settings and locale it was left with; lentRegisteredRemote and smallCourse set up courses of
// their own.
class TestStudentData : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataCourse> course;
    // Absolute parent of the folders top, bottom, none and german. The file column of values is
    // relative to it.
    QString output;

    // The summary of the course loaded as it is, written into folder.
    int build(const QString &folder, const QString &fields, QStringList &names, Progress *progress = nullptr,
              int weight = 0)
    {
        // Creates missing parents too, so a caller can name a nested folder such as out/top before
        // out exists.
        QDir().mkpath(folder);
        DLStudentSummary builder(course->settings.get(), &course->variables, course->gradebook.get());
        // Has to come before the report is generated: both genDt and the name of the detail folder
        // come from this clock.
        builder.setClock(fixtureNow);
        // The course name goes in with a space on each side, and the rows in values expect
        // "Physics 101" without them, so this also covers the trimming. The result is 0 on success
        // and -1 when the summary cannot be written.
        return builder.generateStudentSummaryReport(&names, folder, QStringLiteral(" Physics 101 "), fields,
                                                    progress, weight);
    }

private slots:
    void initTestCase()
    {
        // Set before the first load, because the gradebook's texts follow the default locale;
        // otherwise they would vary with the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        course = std::make_unique<DataCourse>();
        course->writeDataCourse();
        output = QDir::current().absoluteFilePath(QStringLiteral("out"));
        // The same course is built twice, with the unregistered remotes above and then below the
        // students. The setting is changed before each load. The course stays loaded with false,
        // the order that germanLocale counts on when it looks for Ann in row 4.
        for (const bool top : {true, false}) {
            course->settings->setUnregisteredShow(top);
            QVERIFY(course->load());
            QStringList names;
            QCOMPARE(build(output + (top ? "/top" : "/bottom"), allFields, names), 0);
            // The name comes back without its extension, and the detail files are not reported.
            QCOMPARE(names, QStringList{"Student_Summary_Report"});
        }
        QStringList names;
        QCOMPARE(build(output + "/none", QString(), names), 0);
    }

    void cleanupTestCase() { course.reset(); }

    // Each row holds a file relative to output and without .xml, an XPath and the expected text.
    // That is why the detail paths further down lose their last four characters.
    void values_data()
    {
        using namespace fixture;
        addXPathColumns();
        auto row = [](const QString &file, const QString &xpath, const QString &value) {
            QTest::addRow("%s %s", qPrintable(file), qPrintable(xpath)) << file << xpath << value;
        };
        // Moving the unregistered remotes must change nothing but the order of the rows, so both
        // files face the same expectations. The two rows on Student[1] after the loop check the
        // order itself.
        for (const QString &f : {QStringLiteral("top"), QStringLiteral("bottom")}) {
            const QString s = f + QStringLiteral("/Student_Summary_Report");
            row(s, "/Root/Course/@name", "Physics 101");
            row(s, "/Root/Course/@nStud", "4");
            row(s, "/Root/Course/Report/Title", "Student Summary");
            row(s, "/Root/Course/Report/genDt", "Generated: 03/14/2024 10:00:00");
            row(s, "count(/Root/Course/Report/Hdr/col)", "3");
            row(s, "count(/Root/Course/Sessions/Session)", "3");
            // The idx attribute counts from 0, whereas a bare XPath position counts from 1: idx 1
            // is the second session.
            row(s, "/Root/Course/Sessions/Session[@idx='1']", "Quiz 2 - 3/15/24");
            // More than nStud, which counts the roster only: 4 students and the 2 unregistered
            // remotes make 6 rows.
            row(s, "count(/Root/Course/Students/Student)", "6");
            // Two registered remotes; the details follow the remotes the
            // gradebook counted, in the order it counted them.
            // Matched in lower case, shown as the roster spells them.
            row(s, student("aa01", "name"), "Alpha, Ann");
            row(s, student("aa01", "id"), "AA01");
            row(s, student("aa01", "cid"), "#1A2B3C4D, #11111111");
            row(s, student("aa01", "forCID"), "#1A2B3C4D, #11111111");
            // The total is performance plus participation: 1.00 + 3.00 = 4.00.
            row(s, student("aa01", "total"), "4.00");
            row(s, student("aa01", "perf"), "1.00");
            row(s, student("aa01", "partic"), "3.00");
            // The row is found by the lower case ID, but the file names carry the roster's
            // spelling.
            row(s, student("aa01", "dtlFile"),
                joined({"./" + detail("AA01", ann1), "./" + detail("AA01", ann2)}));
            row(s, "/Root/Course/Students/Student[@forSID='aa01']/Sessions/Session[@idx='0']/@Score", "2.00");
            // Bob's borrowed remote is not his, yet it is what counted; the
            // loan keyed "BB02" is listed for the row bb02.
            row(s, student("bb02", "cid"), "#22222222, #55555555");
            row(s, student("bb02", "forCID"), "#22222222, #55555555");
            row(s, student("bb02", "dtlFile"),
                joined({"./" + detail("BB02", bob), "./" + detail("BB02", lent)}));
            // Di has no remote.
            row(s, student("dd04", "forCID"), "");
            row(s, student("dd04", "dtlFile"), "");
            // An absence is written as text in the place of a number, so Score cannot be read as
            // numeric without a check.
            row(s, "/Root/Course/Students/Student[@forSID='dd04']/Sessions/Session[@idx='0']/@Score", "Ab");
            // 31 characters and its "#": shown as an app; then the remote
            // Cy borrowed.
            row(s, student("cc03", "cid"), "Ballotix app, #" + ann2);
            // Only cid hides the long ID behind the app's label; forCID keeps it in full.
            row(s, student("cc03", "forCID"), "#" + cy + ", #" + ann2);
            row(s, student("#" + app, "name"), "Unknown Ballotix user");
            row(s, student("#" + app, "id"), "Ballotix app");
            row(s, student("#" + app, "cid"), "Ballotix app");
            row(s, student("#" + app, "forCID"), "#" + app);
            // An unregistered remote has no student ID, so its own ID fills both places in the
            // file name.
            row(s, student("#" + app, "dtlFile"), "./" + detail(app, app));
            // With no roster name to show, the ID stands in both halves of the name.
            row(s, student("#" + stranger, "name"), "#33333333, #33333333");
            row(s, student("#" + stranger, "cid"), "#33333333");
        }
        row("top/Student_Summary_Report", "/Root/Course/Students/Student[1]/@forSID", "#" + fixture::app);
        row("bottom/Student_Summary_Report", "/Root/Course/Students/Student[1]/@forSID", "aa01");
        // A detail file: the remote's own sessions; where it was lent to
        // another student its answers are not this student's.
        const QString d = QStringLiteral("top/") + detail("AA01", ann2).chopped(4);
        row(d, "/Root/Course/@name", "Physics 101");
        row(d, "/Root/Course/Report/Title", "Student Summary");
        // These are the student's totals over all remotes, equal to those in the summary row, and
        // not what this one remote earned.
        row(d, "/Root/Course/OverallTotals/sScore/@Total", "4.00");
        row(d, "/Root/Course/OverallTotals/sScore/@Part", "3.00");
        row(d, "/Root/Course/Student/@forCID", "#11111111");
        row(d, "/Root/Course/Student/@id", "aa01");
        row(d, "count(/Root/Course/Student/Session)", "3");
        row(d, "/Root/Course/Student/Session[3]/@sTotal", "1.00");
        row(d, "/Root/Course/Student/Session[3]/Q[1]/@v", "B");
        row(d, "/Root/Course/Student/Session[3]/Q[1]/@qTypeDesc", "Multiple Choice");
        row(d, "/Root/Course/Student/Session[2]/@sTotal", "0.00");
        // The lent session is not dropped: both questions stay in the file, marked (AB) and scored
        // 0.00.
        row(d, "count(/Root/Course/Student/Session[2]/Q)", "2");
        row(d, "count(/Root/Course/Student/Session[2]/Q[@v='(AB)' and @score='0.00'])", "2");
        // The borrower's detail of the same remote holds its answers.
        const QString c = QStringLiteral("top/") + detail("CC03", ann2).chopped(4);
        row(c, "/Root/Course/Student/Session[2]/Q[1]/@v", "A");
        row(c, "/Root/Course/Student/Session[2]/@sPart", "1.00");
        // A 1000-point answer.
        const QString big = QStringLiteral("top/") + detail("AA01", ann1).chopped(4);
        // The score has a thousands separator and pp has none, so the two texts differ even for
        // the same figure.
        row(big, "/Root/Course/Student/Session[3]/Q[@n='Big']/@score", "1,000.00");
        row(big, "/Root/Course/Student/Session[3]/Q[@n='Big']/@pp", "1000.00");
        row(big, "count(/Root/Course/Student/Session[3]/Q)", "3");
        // No field chosen.
        const QString n = QStringLiteral("none/Student_Summary_Report");
        row(n, "count(/Root/Course/Report/Hdr/*)", "0");
        row(n, "count(//Student[@name or @id or @cid])", "0");
        // Fields govern only what is displayed; the key attributes are written even when none is
        // chosen.
        row(n, student("aa01", "forCID"), "#1A2B3C4D, #11111111");
    }

    void values() { compareXPathRow(output); }

    // Looks at the raw bytes, since comments and indentation do not show up in the XPath rows. The
    // summary indents Report by eight spaces and a detail file by two.
    void layout()
    {
        const QByteArray summary = readFile(output + "/top/Student_Summary_Report.xml");
        QVERIFY(summary.startsWith(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--Root : Xml data root node-->"));
        QCOMPARE(summary.count("<!--"), 39);
        QVERIFY(summary.contains("\n        <Report>"));
        const QByteArray one = readFile(output + "/top/" + detail("AA01", fixture::ann2));
        QCOMPARE(one.count("<!--"), 16);
        QVERIFY(one.contains("\n  <Report>"));
    }

    // The gradebook's table shows texts of the default locale; the data
    // files, written from its numbers, are the same whatever it is.
    void germanLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(course->load());
        const CourseGradebook::ScoreRow *first = course->gradebook->scoreRowAt(4);
        QVERIFY(first);
        QCOMPARE(CourseGradebook::rowName(*first), QStringLiteral("Alpha, Ann"));
        QCOMPARE(first->total, 4.0);
        QStringList names;
        const int result = build(output + "/german", allFields, names);
        // Put back before the result is compared, because a failing QCOMPARE leaves the function
        // at once and the later tests would run in German.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(result, 0);
        // Loaded again so that the shared gradebook's texts are English for the tests that follow.
        QVERIFY(course->load());
        using namespace fixture;
        // Compared with bottom because the reload kept the setting that build was made with.
        const XmlFile german(output + "/german/Student_Summary_Report.xml");
        const XmlFile english(output + "/bottom/Student_Summary_Report.xml");
        for (const QString &key : QStringList{QStringLiteral("aa01"), QStringLiteral("bb02"),
                                              QStringLiteral("cc03"), "#" + app, "#" + stranger}) {
            for (const QString attribute : {"percent", "total", "perf", "partic", "dtlFile"})
                QCOMPARE(german.value(student(key, attribute)), english.value(student(key, attribute)));
            const QString scores =
                QStringLiteral("/Root/Course/Students/Student[@forSID='%1']/Sessions/Session[%2]/@Score");
            for (int k = 1; k <= 3; ++k)
                QCOMPARE(german.value(scores.arg(key).arg(k)), english.value(scores.arg(key).arg(k)));
        }
        // The loops only prove that the two files agree; this pins the text itself, with a point
        // and not a comma.
        QCOMPARE(german.value(student("aa01", "total")), QStringLiteral("4.00"));
        const XmlFile germanDetail(output + "/german/" + detail("AA01", ann1));
        const XmlFile englishDetail(output + "/bottom/" + detail("AA01", ann1));
        for (const QString attribute : {"Total", "Perf", "Part"}) {
            const QString path = QStringLiteral("/Root/Course/OverallTotals/sScore/@") + attribute;
            QCOMPARE(germanDetail.value(path), englishDetail.value(path));
            const QString percent = QStringLiteral("/Root/Course/OverallTotals/sPercent/@") + attribute;
            QCOMPARE(germanDetail.value(percent), englishDetail.value(percent));
        }
    }

    // Ann's remote lent to Bob scores for Bob alone: in the gradebook's
    // table, the General export and the summary Ann is absent that day,
    // unless she answered on her other remote.
    void lentRegisteredRemote()
    {
        DataCourse other;
        writeFile(other.course + QStringLiteral("/roster.txt"),
                  "! Lastname, Firstname, StudentID\r\nAlpha, Ann, AA01\r\nBeta, Bob, BB02\r\n");
        // Ann has two remotes, and the second is registered under aa01 in lower case, which must
        // still match AA01 on the roster.
        writeFile(other.course + QStringLiteral("/SessionData/RemoteID.csv"),
                  "\"#11111111\",\"AA01\"\n\"#22222222\",\"BB02\"\n\"#33333333\",\"aa01\"\n");
        // Newest first in the course: Week 3 is session 0, Week 1 session 2.
        const QList<QPair<QString, QList<FixtureVote>>> weeks = {
            {QStringLiteral("2403140900"), {{"11111111", "A", "BB02"}}},
            {QStringLiteral("2403150900"), {{"11111111", "B"}, {"22222222", "A"}}},
            {QStringLiteral("2403160900"), {{"11111111", "A", "bb02"}, {"33333333", "B"}}}};
        for (int w = 0; w < weeks.size(); ++w)
            writeSessionFile(other.course, "L" + weeks.at(w).first + ".xml",
                             meetingFile(QStringLiteral("Week %1").arg(w + 1), weeks.at(w).first,
                                         questionXml(1, QStringLiteral("Pick"), weeks.at(w).second)));
        // The roster, the remotes and the sessions all have to be on disk by now, since load reads
        // them.
        QVERIFY(other.load());

        // The table: Ann absent in Week 1, on her other remote in Week 3.
        CourseGradebook *gradebook = other.gradebook.get();
        const CourseGradebook::ScoreRow *ann = gradebook->scoreRowAt(4);
        const CourseGradebook::ScoreRow *bob = gradebook->scoreRowAt(5);
        QVERIFY(ann && bob);
        QCOMPARE(CourseGradebook::rowName(*ann), QStringLiteral("Alpha, Ann"));
        QCOMPARE(ann->sessions.size(), 3);
        QVERIFY(ann->sessions.at(0).present);
        // The session names the remote that counted for Ann, not the one she lent.
        QCOMPARE(ann->sessions.at(0).remote, QStringLiteral("#33333333"));
        QCOMPARE(ann->sessions.at(1).total, 1.0);
        QVERIFY(!ann->sessions.at(2).present);
        // An A earns 2 here and a B earns 1. Ann has a B in Week 3 and another in Week 2, so 1 + 1
        // = 2; Bob has an A each week, one on his own remote and two on Ann's, so 3 x 2 = 6.
        QCOMPARE(ann->total, 2.0);
        for (const CourseGradebook::Points &points : bob->sessions)
            QCOMPARE(points.total, 2.0);
        QCOMPARE(bob->total, 6.0);

        // The General export.
        DLExportData exportData(other.settings.get(), &other.variables, gradebook);
        exportData.loadCourseData();
        DLExportData::Table table;
        QVERIFY(exportData.buildExportTable(table, {{0, {"Week 3"}}, {1, {"Week 2"}}, {2, {"Week 1"}}}, true,
                                            true, true, true, 0, 0));
        QCOMPARE(table.size(), 3);
        // Skipping four leading cells leaves one per session, newest first. The export writes NV
        // where the summary writes Ab.
        QCOMPARE(table.value(1).mid(4), (QStringList{"1.00", "1.00", "NV"}));
        QCOMPARE(table.value(2).mid(4), (QStringList{"2.00", "2.00", "2.00"}));

        // The summary, and Ann's detail of the remote she lent.
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("lent"));
        QDir().mkpath(folder);
        DLStudentSummary builder(other.settings.get(), &other.variables, gradebook);
        builder.setClock(fixtureNow);
        QStringList names;
        QCOMPARE(
            builder.generateStudentSummaryReport(&names, folder, QStringLiteral("C"), allFields, nullptr, 0),
            0);
        const XmlFile summary(folder + "/Student_Summary_Report.xml");
        // Positions count from 1, so Session[3] is Week 1, the gradebook's session 2.
        const QString score =
            QStringLiteral("/Root/Course/Students/Student[@forSID='%1']/Sessions/Session[%2]/@Score");
        QCOMPARE(summary.value(score.arg("aa01").arg(3)), QStringLiteral("Ab"));
        QCOMPARE(summary.value(score.arg("aa01").arg(1)), QStringLiteral("1.00"));
        QCOMPARE(summary.value(score.arg("bb02").arg(3)), QStringLiteral("2.00"));
        QCOMPARE(summary.value(student("aa01", "total")), QStringLiteral("2.00"));
        QCOMPARE(summary.value(student("bb02", "total")), QStringLiteral("6.00"));
        const XmlFile lentDetail(folder + '/' + detail("AA01", "11111111"));
        // The detail of a lent remote shows 0.00 where the summary says Ab, while Week 2, which
        // Ann answered on it herself, keeps its point.
        QCOMPARE(lentDetail.value("/Root/Course/Student/Session[3]/@sTotal"), QStringLiteral("0.00"));
        QCOMPARE(lentDetail.value("/Root/Course/Student/Session[2]/@sTotal"), QStringLiteral("1.00"));
    }

    // A progress step per row; no sessions; an ID that names a path.
    void smallCourse()
    {
        DataCourse other;
        writeFile(other.course + QStringLiteral("/roster.txt"),
                  "! Lastname, Firstname, StudentID\r\nEvil, Eve, ../x\r\n");
        writeFile(other.course + QStringLiteral("/SessionData/RemoteID.csv"), "\"#12345678\",\"../x\"\n");
        QVERIFY(other.load());
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("small"));
        QDir().mkpath(folder);
        auto progress = other.makeProgress(100);
        ProgressRecorder recorder(progress.get());
        DLStudentSummary builder(other.settings.get(), &other.variables, other.gradebook.get());
        builder.setClock(fixtureNow);
        QStringList names;
        QCOMPARE(builder.generateStudentSummaryReport(&names, folder, QStringLiteral("C"), allFields,
                                                      progress.get(), 7),
                 0);
        // Eve's is the only row, so a single step takes the whole weight of 7.
        QCOMPARE(recorder.values, QList<int>{7});
        const XmlFile xml(folder + "/Student_Summary_Report.xml");
        QCOMPARE(xml.value("count(/Root/Course/Sessions/*)"), QStringLiteral("0"));
        QCOMPARE(xml.value("count(/Root/Course/Students/Student/Sessions/*)"), QStringLiteral("0"));
        // In the file name the two dots and the slash of ../x each become an underscore and the x
        // a capital. With the separator before the ID that makes four underscores in a row.
        const QString name = QStringLiteral("Student_Summary_Report____X_12345678.xml");
        // The row keeps the ID as the roster has it; only the file name is altered.
        QCOMPARE(xml.value(student("../x", "dtlFile")), "./" + detailFolder + '/' + name);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"Student_Summary_Report.xml", detailFolder}));
        // A slash left in the name would have pointed into another folder, so the exact listing
        // matters here.
        QCOMPARE(QDir(folder + '/' + detailFolder).entryList(QDir::Files), QStringList{name});
        QCOMPARE(XmlFile(folder + '/' + detailFolder + '/' + name).value("count(//Session)"),
                 QStringLiteral("0"));
    }

    // A folder that refuses the summary: the box, no name, no detail folder.
    void unwritableFolder()
    {
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("locked"));
        QDir().mkpath(folder);
        QStringList names;
        // Has to exist before build runs, as the message box comes up inside that call.
        MessageBoxAnswerer answerer;
        {
            // The inner block ties the lock to the build alone, so that it has ended when the
            // folder is examined.
            ReadOnlyFolder locked(folder, {QDir::currentPath()});
            QCOMPARE(build(folder, allFields, names), -1);
        }
        QVERIFY(names.isEmpty());
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen.at(0).startsWith(
                     "|" + folder + "/Student_Summary_Report.xml, Generate Student Summary Report = "),
                 qPrintable(answerer.seen.at(0)));
        QVERIFY(QDir(folder).isEmpty());
    }
};

QTEST_MAIN(TestStudentData)
#include "tst_studentdata.moc"
