// The score export tables over a real course: every grade-file layout byte
// for byte through the export's writers, the upload table the LMS clients
// read, a fixture of hostile names that must keep every row's columns, and
// the points of one student in one session.

#include "exportfixture.h"
#include "remotes/remoteidfilehandler.h"
#include "reports/dlexportdata.h"
#include "reports/dlpointsdata.h"
#include "reports/exportsessiondata.h"
#include "sessions/clslectures.h"
#include "support/messageboxanswerer.h"
#include "support/rfc4180.h"
#include "support/testfiles.h"

#include <QtTest>

using Table = QMap<int, QStringList>;
// Lets QVariant carry a Table, which addColumn<Table> and QFETCH(Table, rows) need. The alias is
// needed too: the comma inside QMap<int, QStringList> would split the macro's argument in two.
Q_DECLARE_METATYPE(Table)

namespace {

// Sessions are chosen by key, the session's index in the course. The titles in the values do not
// reach the output: other tests pass "x" and still get the real title in the header.
const QMap<int, QStringList> firstTwo{{0, {"Week 1"}}, {1, {"=SUM(A1)"}}};

// The export's file for the CMS setting, written as the export dialog writes
// it; a null array when no file was written.
QByteArray exportedFile(CourseFixture &course, CourseGradebook *gradebook, unsigned cms,
                        const QMap<int, QStringList> &sessions, int sessionMode, int pointsMode)
{
    // Set before the dialog is built, so the dialog works with this row's layout from its
    // constructor on.
    course.settings->setCms(cms);
    ExportSessionData dialog(nullptr, course.settings.get(), &course.variables, nullptr, gradebook);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("UploadFile.csv"));
    // The existence check at the end must speak for this export alone; a file left by an earlier
    // row would otherwise pass for its output.
    QFile::remove(path);
    QString proposed;
    // Stands in for the save dialog. It keeps the path the export proposes and answers with a
    // fixed one, so the test needs no user and knows where to read.
    dialog.setSaveFileChooser([&](QWidget *, const QString &, const QString &file, const QString &) {
        proposed = file;
        return path;
    });
    // These steps replace the user's way through the window: course data first, then the choice of
    // sessions and points, then the click that writes the file.
    dialog.exportData->loadCourseData();
    dialog.selectedSessions = sessions;
    dialog.sessionMode = sessionMode;
    dialog.pointsMode = pointsMode;
    // Has to exist before the click, because a message box opened by the export would otherwise
    // wait for a user.
    MessageBoxAnswerer written;
    dialog.exportButtonClicked();
    // Every layout test thus also checks the proposed path. An export that did not ask for a path
    // leaves proposed empty and ends here too. The returned text equals no expected file, so the
    // comparison in the test fails and prints the wrong path.
    if (proposed != course.course + QStringLiteral("/UploadFile.csv"))
        return "wrong proposal: " + proposed.toUtf8();
    return QFile::exists(path) ? TestFiles::readAll(path) : QByteArray();
}

// The general layout quotes every cell and doubles inner quotes, so "Jr" becomes """Jr""". A text
// cell starting with "=" gets an apostrophe in front, and an absence reads NV. A remote that
// belongs to no student still gets a row, with its ID in all four identity columns. Rows for CMS 0
// and CMS 1 share these bytes.
const QByteArray generalTotals =
    "\"Last Name\",\"First Name\",\"Student ID\",\"Remote ID\",\"Week 1 Total 2/5/24\","
    "\"'=SUM(A1) Total 1/29/24\"\n"
    "\"#33333333\",\"#33333333\",\"#33333333\",\"#33333333\",\"10.00\",\"NV\"\n"
    "\"Cole\",\"Cy\",\"CC03\",\"77777777\",\"NV\",\"5.00\"\n"
    "\"Smith\",\"\"\"Jr\"\"\",\"SJ02\",\"22222222\",\"9.00\",\"NV\"\n"
    "\"Zed\",\"Ann\",\"ZA01\",\"1A2B3C4D\",\"10.00\",\"4.00\"\n";

} // namespace

// Each slot builds its own course on disk, loads it and compares what the export makes of it with
// literal expectations. The slots go down in layers: layouts and hostileCellsKeepTheirColumns
// drive the dialog and read the written file, uploadTable, canvasIdColumns and
// numbersIgnoreTheLocale call DLExportData directly, and the last two ask DLPointsData for single
// scores. A slot ending in _data supplies the rows for the slot of the same name.
class TestExportTables : public QObject
{
    Q_OBJECT

private slots:
    // Session mode 0 gives columns per session, 1 a single aggregate. Points mode 0 gives the
    // total, 1 performance, 2 participation and 3 both halves. The values of a row must follow the
    // order of the addColumn calls.
    void layouts_data()
    {
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<int>("sessionMode");
        QTest::addColumn<int>("pointsMode");
        QTest::addColumn<bool>("absentAsZero");
        QTest::addColumn<QByteArray>("bytes");

        // The u suffix is needed: QtTest checks each streamed value against the type of its
        // column, and cms is unsigned.
        QTest::newRow("1 General") << 1u << 0 << 0 << false << generalTotals;
        QTest::newRow("0 is General") << 0u << 0 << 0 << false << generalTotals;
        // An aggregate adds the sessions a student attended: Ann Zed has 9 + 4 = 13 for
        // participation and 1 + 0 = 1 for performance. Cole missed week 1 and still gets plain
        // sums, no NV.
        QTest::newRow("1 General, aggregate, both")
            << 1u << 1 << 3 << false
            << QByteArray(
                   "\"Last Name\",\"First Name\",\"Student ID\",\"Remote ID\",\"Aggregate Performance\","
                   "\"Aggregate Participation\"\n"
                   "\"#33333333\",\"#33333333\",\"#33333333\",\"#33333333\",\"1.00\",\"9.00\"\n"
                   "\"Cole\",\"Cy\",\"CC03\",\"77777777\",\"1.00\",\"4.00\"\n"
                   "\"Smith\",\"\"\"Jr\"\"\",\"SJ02\",\"22222222\",\"0.00\",\"9.00\"\n"
                   "\"Zed\",\"Ann\",\"ZA01\",\"1A2B3C4D\",\"1.00\",\"13.00\"\n");
        // The two halves of a session stand side by side before the next session starts, and each
        // pair adds up to the total in generalTotals: 1.00 + 9.00 gives Zed's 10.00. An absence
        // puts NV in both halves.
        QTest::newRow("1 General, each, both: perf 1, part 1, perf 2, part 2")
            << 1u << 0 << 3 << false
            << QByteArray(
                   "\"Last Name\",\"First Name\",\"Student ID\",\"Remote ID\",\"Week 1 Performance 2/5/24\","
                   "\"Week 1 Participation 2/5/24\",\"'=SUM(A1) Performance 1/29/24\","
                   "\"'=SUM(A1) Participation 1/29/24\"\n"
                   "\"#33333333\",\"#33333333\",\"#33333333\",\"#33333333\",\"1.00\",\"9.00\",\"NV\",\"NV\"\n"
                   "\"Cole\",\"Cy\",\"CC03\",\"77777777\",\"NV\",\"NV\",\"1.00\",\"4.00\"\n"
                   "\"Smith\",\"\"\"Jr\"\"\",\"SJ02\",\"22222222\",\"0.00\",\"9.00\",\"NV\",\"NV\"\n"
                   "\"Zed\",\"Ann\",\"ZA01\",\"1A2B3C4D\",\"1.00\",\"9.00\",\"0.00\",\"4.00\"\n");
        // With the absent-as-zero setting the NV cells turn into 0.00, also for the remote without
        // a student.
        QTest::newRow("1 General, participation, absent as zero")
            << 1u << 0 << 2 << true
            << QByteArray("\"Last Name\",\"First Name\",\"Student ID\",\"Remote ID\",\"Week 1 Participation "
                          "2/5/24\","
                          "\"'=SUM(A1) Participation 1/29/24\"\n"
                          "\"#33333333\",\"#33333333\",\"#33333333\",\"#33333333\",\"9.00\",\"0.00\"\n"
                          "\"Cole\",\"Cy\",\"CC03\",\"77777777\",\"0.00\",\"4.00\"\n"
                          "\"Smith\",\"\"\"Jr\"\"\",\"SJ02\",\"22222222\",\"9.00\",\"0.00\"\n"
                          "\"Zed\",\"Ann\",\"ZA01\",\"1A2B3C4D\",\"9.00\",\"4.00\"\n");
        // Blackboard gets no row for the unregistered remote, and an absence is an empty quoted
        // cell. The heading "=SUM(A1)" goes out as it is here, without the apostrophe of the
        // general layout.
        QTest::newRow("2 Blackboard")
            << 2u << 0 << 0 << false
            << QByteArray("\"Last Name\",\"First Name\",\"Username\",\"Week 1 Total 2/5/24\","
                          "\"=SUM(A1) Total 1/29/24\"\n"
                          "\"Cole\",\"Cy\",\"CC03\",\"\",\"5.00\"\n"
                          "\"Smith\",\"\"\"Jr\"\"\",\"SJ02\",\"9.00\",\"\"\n"
                          "\"Zed\",\"Ann\",\"ZA01\",\"10.00\",\"4.00\"\n");
        // Separates a wrong answer from an absence: Smith attended week 1 with 0.00 performance,
        // while Cole was away and has an empty cell.
        QTest::newRow("2 Blackboard, performance")
            << 2u << 0 << 1 << false
            << QByteArray("\"Last Name\",\"First Name\",\"Username\",\"Week 1 Performance 2/5/24\","
                          "\"=SUM(A1) Performance 1/29/24\"\n"
                          "\"Cole\",\"Cy\",\"CC03\",\"\",\"1.00\"\n"
                          "\"Smith\",\"\"\"Jr\"\"\",\"SJ02\",\"0.00\",\"\"\n"
                          "\"Zed\",\"Ann\",\"ZA01\",\"1.00\",\"0.00\"\n");
        // The slashes of the dates become underscores in D2L headings, and every student row
        // closes with "#" under the End-of-Line Indicator. Students appear by username alone, so
        // no name column exists.
        QTest::newRow("3 D2L") << 3u << 0 << 0 << false
                               << QByteArray("Username,Week 1 Total 2_5_24 Points Grade,"
                                             "=SUM(A1) Total 1_29_24 Points Grade,End-of-Line Indicator\n"
                                             "CC03,,5.00,#\nSJ02,9.00,,#\nZA01,10.00,4.00,#\n");
        // One grade column replaces the two, and the closing "#" stays: Zed has 10.00 + 4.00 =
        // 14.00.
        QTest::newRow("3 D2L, aggregate")
            << 3u << 1 << 0 << false
            << QByteArray("Username,Aggregate Total Points Grade,End-of-Line Indicator\n"
                          "CC03,5.00,#\nSJ02,9.00,#\nZA01,14.00,#\n");
        // The second line holds the most points each column can give, 10.00 and 5.00, and fills
        // the two read-only columns. Student lines stop before those two, so they are shorter than
        // the header. Cole has no Canvas ID, and his ID cell stays empty.
        QTest::newRow("4 Canvas")
            << 4u << 0 << 0 << false
            << QByteArray(
                   "Student,ID,SIS User ID,SIS Login ID,Section,Week 1 Total 2/5/24,=SUM(A1) Total 1/29/24,"
                   "Current Score,Final Score\n"
                   "\tPoints Possible,\"\",\"\",\"\",\"\",10.00,5.00,(read only),(read only)\n"
                   "\"Cole, Cy\",,,CC03,My Course,\"\",5.00\n"
                   "\"Smith, \"\"Jr\"\"\",9002,,SJ02,My Course,9.00,\"\"\n"
                   "\"Zed, Ann\",9001,,ZA01,My Course,10.00,4.00\n");
        // The points possible are summed like the scores, 10.00 + 5.00 = 15.00. Absent-as-zero
        // changes nothing in a sum: Cole keeps 5.00.
        QTest::newRow("4 Canvas, aggregate, absent as zero")
            << 4u << 1 << 0 << true
            << QByteArray(
                   "Student,ID,SIS User ID,SIS Login ID,Section,Aggregate Total,Current Score,Final Score\n"
                   "\tPoints Possible,\"\",\"\",\"\",\"\",15.00,(read only),(read only)\n"
                   "\"Cole, Cy\",,,CC03,My Course,5.00\n"
                   "\"Smith, \"\"Jr\"\"\",9002,,SJ02,My Course,9.00\n"
                   "\"Zed, Ann\",9001,,ZA01,My Course,14.00\n");
        // Tabs separate the cells, though the proposed file name still ends in .csv. The row for
        // the unregistered remote and the apostrophe guard are as in the general layout, but an
        // absence is an empty cell instead of NV.
        QTest::newRow("5 Moodle") << 5u << 0 << 0 << false
                                  << QByteArray(
                                         "Last Name\tFirst Name\tStudent ID\tRemote ID\tWeek 1 Total 2/5/24\t"
                                         "'=SUM(A1) Total 1/29/24\n"
                                         "#33333333\t#33333333\t#33333333\t#33333333\t10.00\t\n"
                                         "Cole\tCy\tCC03\t77777777\t\t5.00\n"
                                         "Smith\t\"\"\"Jr\"\"\"\tSJ02\t22222222\t9.00\t\n"
                                         "Zed\tAnn\tZA01\t1A2B3C4D\t10.00\t4.00\n");
        // Sakai headings carry the column's maximum in brackets. Absences are empty cells, so a
        // student away from the last session ends the line with a bare comma.
        QTest::newRow("6 Sakai") << 6u << 0 << 0 << false
                                 << QByteArray("Student ID,Student Name,Week 1 Total 2/5/24 [10.00],"
                                               "=SUM(A1) Total 1/29/24 [5.00]\n"
                                               "CC03,\"Cole, Cy\",,5.00\n"
                                               "SJ02,\"Smith, \"\"Jr\"\"\",9.00,\n"
                                               "ZA01,\"Zed, Ann\",10.00,4.00\n");
        // With both halves the maximum is split as well: week 1 gives [1.00] and [9.00], which
        // make the [10.00] of the total column.
        QTest::newRow("6 Sakai, each, both")
            << 6u << 0 << 3 << false
            << QByteArray("Student ID,Student Name,Week 1 Performance 2/5/24 [1.00],"
                          "Week 1 Participation 2/5/24 [9.00],=SUM(A1) Performance 1/29/24 [1.00],"
                          "=SUM(A1) Participation 1/29/24 [4.00]\n"
                          "CC03,\"Cole, Cy\",,,1.00,4.00\n"
                          "SJ02,\"Smith, \"\"Jr\"\"\",0.00,9.00,,\n"
                          "ZA01,\"Zed, Ann\",1.00,9.00,0.00,4.00\n");
        // An absence is a bare 0 in this layout even with absent-as-zero off, which sets it apart
        // from an earned 0.00.
        QTest::newRow("7") << 7u << 0 << 0 << false
                           << QByteArray("Name,User ID,Week 1 Total 2/5/24,=SUM(A1) Total 1/29/24\n"
                                         "\"Cole, Cy\",CC03,0,5.00\n"
                                         "\"Smith, \"\"Jr\"\"\",SJ02,9.00,0\n"
                                         "\"Zed, Ann\",ZA01,10.00,4.00\n");
        // The chooser is still asked and must be offered the usual path, since exportedFile checks
        // the proposal first; after that nothing is written.
        QTest::newRow("8: no file") << 8u << 0 << 0 << false << QByteArray();
    }
    // Runs once per row with a fresh course, so neither settings nor session data pass from one
    // layout to the next. exportedFile sets the CMS itself; the absent-as-zero setting has to be
    // made here, before the export reads it.
    void layouts()
    {
        QFETCH(unsigned, cms);
        QFETCH(int, sessionMode);
        QFETCH(int, pointsMode);
        QFETCH(bool, absentAsZero);
        QFETCH(QByteArray, bytes);
        ExportCourse course;
        auto gradebook = course.loadedGradebook();
        // QVERIFY returns from the slot on failure, so the null gradebook is not dereferenced
        // below.
        QVERIFY(gradebook);
        course.settings->setUploadAbsentAsZero(absentAsZero);
        QCOMPARE(exportedFile(course, gradebook.get(), cms, firstTwo, sessionMode, pointsMode), bytes);
    }

    // Key 0 of each expected table is the header, and the keys from 1 on are the students.
    // Captions are built from the session index, not the column's position: sessions 1 and 3 are
    // chosen to leave a gap, so the second caption must start with 3.
    void uploadTable_data()
    {
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<int>("sessionMode");
        QTest::addColumn<int>("pointsMode");
        QTest::addColumn<Table>("rows");
        const QStringList lead{"Last Name", "First Name", "Student ID", "Remote ID"};
        // The Student ID column holds the LMS user ID where the roster has one, 9002 and 9001, and
        // falls back to the student ID for Cole. The unregistered remote keeps its row although it
        // voted in neither session.
        QTest::newRow("D2L, each, both: LMS user IDs")
            << 3u << 0 << 3
            << Table{{0, lead + QStringList{"1_Perf", "1_Part", "3_Perf", "3_Part"}},
                     {1, {"#33333333", "#33333333", "#33333333", "#33333333", "NV", "NV", "NV", "NV"}},
                     {2, {"Cole", "Cy", "CC03", "77777777", "1.00", "4.00", "NV", "NV"}},
                     {3, {"Smith", "\"Jr\"", "9002", "22222222", "NV", "NV", "0.00", "2.00"}},
                     {4, {"Zed", "Ann", "9001", "1A2B3C4D", "0.00", "4.00", "1.00", "2.00"}}};
        // The totals are the sums of the halves in the row above: Zed has 0 + 4 = 4.00 and 1 + 2 =
        // 3.00.
        QTest::newRow("Canvas, each, total: LMS user IDs")
            << 4u << 0 << 0
            << Table{{0, lead + QStringList{"1_Total", "3_Total"}},
                     {1, {"#33333333", "#33333333", "#33333333", "#33333333", "NV", "NV"}},
                     {2, {"Cole", "Cy", "CC03", "77777777", "5.00", "NV"}},
                     {3, {"Smith", "\"Jr\"", "9002", "22222222", "NV", "2.00"}},
                     {4, {"Zed", "Ann", "9001", "1A2B3C4D", "4.00", "3.00"}}};
        // Here the column keeps the student's own ID, SJ02 instead of 9002. Zed's aggregate is
        // 4.00 + 3.00 = 7.00, and a remote seen in neither session has NV even in the aggregate.
        QTest::newRow("Moodle, aggregate: student IDs")
            << 5u << 1 << 0
            << Table{{0, lead + QStringList{"Aggregate_Total"}},
                     {1, {"#33333333", "#33333333", "#33333333", "#33333333", "NV"}},
                     {2, {"Cole", "Cy", "CC03", "77777777", "5.00"}},
                     {3, {"Smith", "\"Jr\"", "SJ02", "22222222", "2.00"}},
                     {4, {"Zed", "Ann", "ZA01", "1A2B3C4D", "7.00"}}};
    }
    // Absent cells stay "NV" whatever UploadAbsentAsZero says; the session
    // information holds the five texts the clients map captions back by.
    void uploadTable()
    {
        QFETCH(unsigned, cms);
        QFETCH(int, sessionMode);
        QFETCH(int, pointsMode);
        QFETCH(Table, rows);
        ExportCourse course;
        auto gradebook = course.loadedGradebook();
        QVERIFY(gradebook);
        course.settings->setCms(cms);
        // Switched on to prove it has no effect: the expected rows still hold NV, where the file
        // export would write 0.00.
        course.settings->setUploadAbsentAsZero(true);
        DLExportData data(course.settings.get(), &course.variables, gradebook.get());
        // The tables are built from the course data loaded here, so this call comes before the
        // build.
        data.loadCourseData();
        Table table;
        Table info;
        QVERIFY(data.buildUploadScoresTable(table, info, {{1, {"x"}}, {3, {"y"}}}, true, true, true, true,
                                            sessionMode, pointsMode));
        QCOMPARE(table, rows);
        // The five texts are total, title, performance, participation and date, keyed by session
        // index. The points are the session's maximum, 1.00 + 4.00 = 5.00 for session 1. The title
        // comes from the session itself, not from the "x" passed in, and has no apostrophe guard.
        QCOMPARE(info, (Table{{1, {"5.00", "=SUM(A1)", "1.00", "4.00", "1/29/24"}},
                              {3, {"3.00", "Week 4", "1.00", "2.00", "1/15/24"}}}));
    }

    // A Brazilian default locale changes the dates, never the numbers.
    void numbersIgnoreTheLocale()
    {
        ExportCourse course;
        auto gradebook = course.loadedGradebook();
        QVERIFY(gradebook);
        course.settings->setCms(6);
        // The default locale holds for the whole process, not just this slot. A test that expects
        // US dates therefore sets its locale first, as hostileCellsKeepTheirColumns does.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        DLExportData data(course.settings.get(), &course.variables, gradebook.get());
        data.loadCourseData();
        Table table;
        Table info;
        QVERIFY(
            data.buildLmsExportTable(table, info, {{0, {"x"}}, {3, {"y"}}}, true, true, true, true, 1, 0));
        // The maxima of sessions 0 and 3 add up to 10.00 + 3.00. A number written by the default
        // locale would read 13,00 here.
        QCOMPARE(table.value(0).at(2), QStringLiteral("Aggregate Total [13.00]"));
        // Zed is the third student, after Cole and Smith. Taking everything from cell 2 on also
        // proves that one score column follows the ID and the name.
        QCOMPARE(table.value(3).mid(2), (QStringList{"13.00"}));
        QCOMPARE(info.value(0).mid(0, 4), (QStringList{"10.00", "Week 1", "1.00", "9.00"}));
        // The expected date is made with the same default locale, so the check holds whatever
        // short format Qt has for it.
        QCOMPARE(info.value(0).at(4), QLocale().toString(QDate(2024, 2, 5), QLocale::ShortFormat));
        // Large enough to show a group separator as well as the decimal one; neither may follow
        // the locale.
        QCOMPARE(DLExportData::formatPoints(1234.5), QStringLiteral("1234.50"));
    }
    // A roster Canvas exported: its "ID" (the Canvas user ID, which Canvas
    // matches students on) goes under "ID", its SIS user ID under "SIS User
    // ID" only with the fillSISID setting; the upload table names students
    // by the Canvas user ID without the setting, by the login with it.
    void canvasIdColumns_data()
    {
        // The column doe is Jane Doe's whole row in the Canvas table. Its section is the course
        // name, not the "A" of the roster, and it ends after the score, without cells for the
        // read-only columns.
        QTest::addColumn<bool>("fillSisId");
        QTest::addColumn<QStringList>("doe");
        QTest::addColumn<QString>("uploadId");
        QTest::newRow("fillSISID off")
            << false << QStringList{"Doe, Jane", "4711", "", "jd01", "My Course", "10.00"} << "4711";
        QTest::newRow("fillSISID on")
            << true << QStringList{"Doe, Jane", "4711", "sis-1", "jd01", "My Course", "10.00"} << "jd01";
    }
    void canvasIdColumns()
    {
        QFETCH(bool, fillSisId);
        QFETCH(QStringList, doe);
        QFETCH(QString, uploadId);
        CourseFixture course;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (fillSisId)
            WorkingFolder::writeGlobalConfig("<CanvasID>\n<fillSISID>true</fillSISID>\n</CanvasID>\n");
        // Makes the global settings be read again, so this row sees the configuration just written
        // and not values kept from an earlier read. It must come after the write.
        clsGlobalSettingsXml::resetFirstRead();
        course.settings->setCms(4);
        // The roster has Canvas's own form, including a Points Possible line that must not turn
        // into a student.
        writeFile(course.course + QStringLiteral("/roster_canvas.csv"),
                  "Student,ID,SIS User ID,SIS Login ID,Section\n"
                  " \tPoints Possible,\"\",\"\",\"\",\"\"\n"
                  "\"Doe, Jane\",4711,sis-1,jd01,A\n");
        // The remote is registered to the login, so the vote reaches Jane Doe only if the roster's
        // SIS Login ID serves as her student ID.
        writeFile(course.course + QStringLiteral("/SessionData/RemoteID.csv"), "\"#1A2B3C4D\",\"jd01\"\n");
        // The digits of the file name are the session's date and time: 2402051000 is 5 February
        // 2024, 10:00. With the last argument 9, one correct answer scores 10.00; left out, as in
        // hostileCellsKeepTheirColumns, it scores 2.00.
        writeSessionFile(course.course, QStringLiteral("L2402051000.xml"),
                         meetingXml(QStringLiteral("Week 1"), {{"1A2B3C4D", "A"}}, 9));
        auto gradebook = course.makeGradebook();
        QVERIFY(gradebook->load());
        DLExportData data(course.settings.get(), &course.variables, gradebook.get());
        data.loadCourseData();
        Table table;
        Table info;
        QVERIFY(data.buildLmsExportTable(table, info, {{0, {"x"}}}, true, true, true, true, 0, 0));
        QCOMPARE(table.value(0).mid(0, 5),
                 (QStringList{"Student", "ID", "SIS User ID", "SIS Login ID", "Section"}));
        // Row 0 is the header and row 1 the points possible, so the first student is row 2.
        QCOMPARE(table.value(2), doe);
        // Emptied so that row 1 below can come from the upload table alone. That table has no
        // points possible line, and its first student is row 1.
        table.clear();
        QVERIFY(data.buildUploadScoresTable(table, info, {{0, {"x"}}}, true, true, true, true, 0, 0));
        QCOMPARE(table.value(1).mid(0, 3), (QStringList{"Doe", "Jane", uploadId}));
        // Drops the values read under this row's configuration, so the next test reads its own.
        clsGlobalSettingsXml::resetFirstRead();
    }

    void hostileCellsKeepTheirColumns_data()
    {
        QTest::addColumn<unsigned>("cms");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("first");
        // The title holds a comma, quotes and a line break, each of which can split a cell that is
        // not quoted properly.
        const QString session = QStringLiteral("Week, \"1\"\nb Total 1/15/24");
        const QString guardedLast = QStringLiteral("'=cmd|' /C x'!A0");
        // In a joined name one apostrophe at the front is enough: the "+1" no longer starts a cell
        // and stays as it is.
        const QString guardedName = QStringLiteral("'=cmd|' /C x'!A0, +1");
        const QStringList lead{"Last Name", "First Name", "Student ID", "Remote ID"};
        // The general layout guards the student ID too, as '+77. The layouts for an LMS below keep
        // +77, since a changed ID would no longer match the student there.
        QTest::newRow("1 General") << 1u << QChar(',') << lead + QStringList{session}
                                   << QStringList{guardedLast, "'+1", "'+77", "11111111", "2.00"};
        // The line break in the title becomes a space in the tab-separated layout, while comma and
        // quotes stay.
        QTest::newRow("5 Moodle") << 5u << QChar('\t')
                                  << lead + QStringList{QStringLiteral("Week, \"1\" b Total 1/15/24")}
                                  << QStringList{guardedLast, "'+1", "'+77", "11111111", "2.00"};
        QTest::newRow("2 Blackboard")
            << 2u << QChar(',') << QStringList{"Last Name", "First Name", "Username", session}
            << QStringList{guardedLast, "'+1", "+77", "2.00"};
        // Only the slashes of the date are replaced; the line break stays inside the quoted
        // heading.
        QTest::newRow("3 D2L") << 3u << QChar(',')
                               << QStringList{"Username",
                                              QStringLiteral("Week, \"1\"\nb Total 1_15_24 Points Grade"),
                                              "End-of-Line Indicator"}
                               << QStringList{"+77", "2.00", "#"};
        // The ID 5 is the roster's fourth field. The SIS User ID stays empty because fillSISID is
        // not set in this test.
        QTest::newRow("4 Canvas") << 4u << QChar(',')
                                  << QStringList{"Student", "ID",    "SIS User ID",   "SIS Login ID",
                                                 "Section", session, "Current Score", "Final Score"}
                                  << QStringList{guardedName, "5", "", "+77", "My Course", "2.00"};
        QTest::newRow("6 Sakai") << 6u << QChar(',')
                                 << QStringList{"Student ID", "Student Name",
                                                session + QStringLiteral(" [2.00]")}
                                 << QStringList{"+77", guardedName, "2.00"};
        QTest::newRow("7") << 7u << QChar(',') << QStringList{"Name", "User ID", session}
                           << QStringList{guardedName, "+77", "2.00"};
    }
    // Names and a session name that would split or shift cells, or run as
    // formulas: a strict reader finds every row as wide as the header
    // (Canvas's students lack only its two read-only columns), text cells
    // of the general layout and LMS name cells guarded, LMS IDs exact.
    void hostileCellsKeepTheirColumns()
    {
        QFETCH(unsigned, cms);
        QFETCH(QChar, separator);
        QFETCH(QStringList, header);
        QFETCH(QStringList, first);
        CourseFixture course;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Between them the two students start cells with =, +, @ and -, and one name has a quote
        // in the middle. The fields after the student ID run past the three the heading names.
        writeFile(
            course.course + QStringLiteral("/roster.txt"),
            "! Lastname, Firstname, StudentID\n=cmd|' /C x'!A0, +1, +77, 5, S5\n@x, Quote\"d, -id9, 6\n");
        writeFile(course.course + QStringLiteral("/SessionData/RemoteID.csv"),
                  "\"#11111111\",\"+77\"\n\"#22222222\",\"-id9\"\n");
        // The entities put real quotes and a line feed into the title once the XML is parsed.
        writeSessionFile(
            course.course, QStringLiteral("L2401151000.xml"),
            meetingXml(QStringLiteral("Week, &quot;1&quot;&#10;b"), {{"11111111", "A"}, {"22222222", "B"}}));
        auto gradebook = course.makeGradebook();
        QVERIFY(gradebook->load());
        bool ok = false;
        // The "x" is not expected anywhere: the heading must come from the session file. The
        // parser gets the layout's separator, a tab for Moodle and a comma for the others.
        const QList<QStringList> records =
            Rfc4180::parse(exportedFile(course, gradebook.get(), cms, {{0, {"x"}}}, 0, 0), separator, &ok);
        QVERIFY(ok);
        QCOMPARE(records.value(0), header);
        // Canvas has its points possible line between the header and the students.
        const int firstStudent = cms == 4 ? 2 : 1;
        QCOMPARE(records.size(), firstStudent + 2);
        QCOMPARE(records.at(firstStudent), first);
        // For Canvas the header has 8 cells: record 1 must have 8 too, and the students in records
        // 2 and 3 have 8 - 2 = 6. In the other layouts every record is as wide as the header.
        for (int r = 1; r < records.size(); ++r)
            QCOMPARE(records.at(r).size(), header.size() - (cms == 4 && r >= firstStudent ? 2 : 0));
        if (cms == 4)
            QCOMPARE(records.at(1).value(0), QStringLiteral("\tPoints Possible"));
        // The second student shows the guard for @ and -. A quote inside a cell needs no guard and
        // comes back single after parsing.
        if (cms == 1 || cms == 5)
            QCOMPARE(records.at(2).mid(0, 3), (QStringList{"'@x", "Quote\"d", "'-id9"}));
    }

    void sessionPoints_data()
    {
        QTest::addColumn<QByteArray>("registrations");
        QTest::addColumn<QStringList>("votes"); // "remote answer [lent to]"
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("used");
        // A correct "A" is worth 2.00 with the participation point, "B" 1.00.
        QTest::newRow("lent remote with scores")
            << QByteArray() << QStringList{QStringLiteral("77777777 A S1")} << "2.00"
            << "77777777";
        // Two remotes may belong to one student; the one that voted counts. A wrong answer still
        // earns the participation point, hence 1.00.
        QTest::newRow("second registered remote scored")
            << QByteArray("\"#11111111\",\"s1\"\n\"#22222222\",\"s1\"\n")
            << QStringList{QStringLiteral("22222222 B")} << "1.00"
            << "22222222";
        // The app ID comes second in both lists and has the better answer, yet the handheld's 1.00
        // counts: the kind of remote decides, not order or score.
        QTest::newRow("handheld before app ID")
            << QByteArray("\"#33333333\",\"s1\"\n\"#" + ids::appRegistered.toLatin1() + "\",\"s1\"\n")
            << QStringList{QStringLiteral("33333333 B"), ids::appRegistered + QStringLiteral(" A")} << "1.00"
            << "33333333";
        // Votes are neither added nor compared for the best: the second handheld's wrong answer
        // replaces the first one's 2.00.
        QTest::newRow("the later of two handhelds")
            << QByteArray("\"#11111111\",\"s1\"\n\"#22222222\",\"s1\"\n")
            << QStringList{QStringLiteral("11111111 A"), QStringLiteral("22222222 B")} << "1.00"
            << "22222222";
        // The loan wins although its answer is worse. It names S1 while the test asks for s1, so
        // the match ignores case.
        QTest::newRow("a loan comes after the registered")
            << QByteArray("\"#11111111\",\"s1\"\n")
            << QStringList{QStringLiteral("11111111 A"), QStringLiteral("77777777 B S1")} << "1.00"
            << "77777777";
        // Somebody voted in the session, but not with this student's remote: that is an absence,
        // and no used remote is reported.
        QTest::newRow("registered remote did not vote")
            << QByteArray("\"#11111111\",\"s1\"\n") << QStringList{QStringLiteral("22222222 A")} << "Ab"
            << "";
        QTest::newRow("no remote at all") << QByteArray() << QStringList{QStringLiteral("22222222 A")} << "Ab"
                                          << "";
    }
    void sessionPoints()
    {
        QFETCH(QByteArray, registrations);
        QFETCH(QStringList, votes);
        QList<Vote> meeting;
        for (const QString &vote : votes) {
            const QStringList parts = vote.split(QLatin1Char(' '));
            // The borrower is optional. value(2) gives an empty string for a vote of two parts,
            // where at(2) would be out of range.
            meeting << Vote(parts.at(0), parts.at(1), parts.value(2));
        }
        QFETCH(QString, total);
        QFETCH(QString, used);
        CourseFixture course;
        writeFile(course.course + QStringLiteral("/SessionData/RemoteID.csv"), registrations);
        writeSessionFile(course.course, QStringLiteral("L2401151000.xml"),
                         meetingXml(QStringLiteral("W"), meeting));
        clsLectures lectures(course.course);
        QVERIFY(lectures.loadSessions(nullptr));
        RemoteIDFileHandler handler;
        handler.loadRegisteredStudents(course.course);
        // No gradebook is involved: setCourseData hands over the lectures and the registrations by
        // pointer. Both are declared before points and so outlive it.
        DLPointsData points(course.settings.get(), &course.variables, nullptr);
        points.setCourseData(&lectures, &handler);
        // The start values are not zero, so the checks below can tell adding to the caller's sums
        // from overwriting them.
        double performance = 0.5;
        double participation = 0.25;
        QString performanceText;
        QString participationText;
        QString usedRemoteId;
        QCOMPARE(points.getStudentSessionPoints(QStringLiteral("One, S"), QStringLiteral("s1"), QString(),
                                                QString(), 0, performance, participation, performanceText,
                                                participationText, usedRemoteId),
                 total);
        QCOMPARE(usedRemoteId, used);
        // An absence fills both texts with "Ab" and leaves the running sums as they were.
        if (total == QLatin1String("Ab")) {
            QCOMPARE(performanceText, total);
            QCOMPARE(participationText, total);
            QCOMPARE(performance, 0.5);
            QCOMPARE(participation, 0.25);
        } else {
            QCOMPARE(performanceText,
                     total == QLatin1String("2.00") ? QStringLiteral("1.00") : QStringLiteral("0.00"));
            QCOMPARE(participationText, QStringLiteral("1.00"));
            // The start values make 0.5 + 0.25 = 0.75, so a total of 2.00 must leave 2.75.
            QCOMPARE(performance + participation, 0.75 + total.toDouble());
        }
    }

    // The remote path looks the ID up as given: without its "#" nothing
    // matches. A used remote already set is kept; a course without
    // sessions scores "0.00".
    void remotePathAndEmptyCourse()
    {
        CourseFixture course;
        writeFile(course.course + QStringLiteral("/SessionData/RemoteID.csv"), "\"#11111111\",\"s1\"\n");
        // loadSessions is not called on it, so it holds no sessions and index 0 is out of range.
        clsLectures empty(course.course);
        RemoteIDFileHandler handler;
        handler.loadRegisteredStudents(course.course);
        DLPointsData points(course.settings.get(), &course.variables, nullptr);
        points.setCourseData(&empty, &handler);
        double performance = 0;
        double participation = 0;
        QString texts[3];
        QCOMPARE(points.getStudentSessionPoints("One, S", "s1", QString(), QString(), 0, performance,
                                                participation, texts[0], texts[1], texts[2]),
                 QStringLiteral("0.00"));
        QCOMPARE(texts[0] + texts[1], QStringLiteral("0.000.00"));

        // The remote 33333333 is registered to nobody and can be found only by its own ID, while
        // 11111111 belongs to s1.
        writeSessionFile(course.course, QStringLiteral("L2401151000.xml"),
                         meetingXml(QStringLiteral("W"), {{"33333333", "A"}, {"11111111", "B"}}));
        clsLectures lectures(course.course);
        QVERIFY(lectures.loadSessions(nullptr));
        // The same points object moves on to the loaded course, and the sums keep running from the
        // calls above.
        points.setCourseData(&lectures, &handler);
        QString used = QStringLiteral("kept");
        QCOMPARE(points.getStudentSessionPoints(QString(), QString(), "33333333", QString(), 0, performance,
                                                participation, texts[0], texts[1], used),
                 QStringLiteral("Ab"));
        QCOMPARE(points.getStudentSessionPoints(QString(), QString(), "#33333333", QString(), 0, performance,
                                                participation, texts[0], texts[1], used),
                 QStringLiteral("2.00"));
        QCOMPARE(points.getStudentSessionPoints("One, S", "s1", QString(), QString(), 0, performance,
                                                participation, texts[0], texts[1], used),
                 QStringLiteral("1.00"));
        QCOMPARE(used, QStringLiteral("kept"));
        // Across all four calls only two add points: 2.00 for the remote and 1.00 for the student.
        // The empty course and the failed lookup add nothing.
        QCOMPARE(performance + participation, 3.0);
    }
};

QTEST_MAIN(TestExportTables)
#include "tst_exporttables.moc"
