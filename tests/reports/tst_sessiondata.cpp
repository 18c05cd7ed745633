// The session summary's data files, built from a loaded course gradebook
// over a course of real session files.

#include "datafixture.h"
#include "reports/datalayer/dlsessionsummary.h"
#include "support/messageboxanswerer.h"
#include "support/readonlyfolder.h"

#include <QtTest>

namespace {

const QString allFields = QStringLiteral("@name, @StudentId, @RemoteId, ");
const QString quiz1 = QStringLiteral("Session_Report_Quiz_1_3.14.24");
const QString quiz2 = QStringLiteral("Session_Report_Quiz_2_3.14.24");

QString student(int idx, const QString &attribute)
{
    return QStringLiteral("/ROOT/SESSION/STUDENTS/student[@idx='%1']/@%2").arg(idx).arg(attribute);
}

QString answer(int idx, const QString &question, const QString &attribute)
{
    return QStringLiteral("/ROOT/SESSION/STUDENTS/student[@idx='%1']/qr/q[@id='%2']/@%3")
        .arg(idx)
        .arg(question, attribute);
}

QString question(const QString &id, const QString &attribute)
{
    return QStringLiteral("/ROOT/SESSION/QUESTIONS/question[@id='%1']/@%2").arg(id, attribute);
}

} // namespace

class TestSessionData : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataCourse> course;
    QString output;
    QStringList files;

    // Runs a builder over the sessions into folder; its result.
    int build(const QString &folder, const QList<int> &sessions, const QString &fields, QStringList &list,
              Progress *progress, int weight = 0)
    {
        QDir().mkpath(folder);
        DLSessionSummary builder(course->gradebook.get());
        builder.setClock(fixtureNow);
        return builder.generateSessionSummaryXMLsForCourse(&list, folder + QLatin1Char('/'),
                                                           QStringLiteral("Physics 101"), sessions, fields,
                                                           progress, weight);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        course = std::make_unique<DataCourse>();
        course->writeDataCourse();
        QVERIFY(course->load());
        output = QDir::current().absoluteFilePath(QStringLiteral("out"));
        auto progress = course->makeProgress();
        QCOMPARE(build(output + QStringLiteral("/all"), {2, 1, 0}, allFields, files, progress.get()), 0);
        QStringList other;
        QCOMPARE(build(output + QStringLiteral("/remote"), {2}, QStringLiteral("@RemoteId, "), other,
                       progress.get()),
                 0);
        QCOMPARE(build(output + QStringLiteral("/none"), {2}, QString(), other, progress.get()), 0);
    }

    void cleanupTestCase() { course.reset(); }

    // One file per session; a second report of a name in the run gets "_2".
    void fileNamesAndList()
    {
        QCOMPARE(files, (QStringList{quiz1 + "|2", quiz2 + "|1", quiz1 + "_2|0"}));
        for (const QString &base : QStringList{quiz1, quiz2, quiz1 + "_2"})
            QVERIFY2(QFile::exists(output + "/all/" + base + ".xml"), qPrintable(base));
        // The two "Quiz 1" files are of two sessions.
        QCOMPARE(XmlFile(output + "/all/" + quiz1 + ".xml").value("/ROOT/SESSION/TITLE/SESSIONID"),
                 QStringLiteral("sessionIndex-2"));
        QCOMPARE(XmlFile(output + "/all/" + quiz1 + "_2.xml").value("/ROOT/SESSION/TITLE/SESSIONID"),
                 QStringLiteral("sessionIndex-0"));
    }

    void values_data()
    {
        addXPathColumns();
        const QString s1 = QStringLiteral("all/") + quiz1;
        const QString s2 = QStringLiteral("all/") + quiz2;
        auto row = [](const QString &file, const QString &xpath, const QString &value) {
            QTest::addRow("%s %s", qPrintable(file.section('/', 0, 0)), qPrintable(xpath))
                << file << xpath << value;
        };
        // The session and its title.
        row(s1, "/ROOT/@SSR", "makeThistheRootTag");
        row(s1, "/ROOT/SESSION/@qcnt", "4");
        row(s1, "/ROOT/SESSION/@qdcnt", "1");
        row(s1, "/ROOT/SESSION/@cCount", "4");
        row(s1, "/ROOT/SESSION/@sCount", "5");
        row(s1, "/ROOT/SESSION/@part", "1.00");
        row(s1, "/ROOT/SESSION/TITLE/@NAME", "Quiz 1");
        row(s1, "/ROOT/SESSION/TITLE/SESSION", "Physics 101");
        row(s1, "/ROOT/SESSION/TITLE/sdate", "Generated: 03/14/2024 10:00:00");
        row(s1, "count(/ROOT/SESSION/TITLE/Hdr/col)", "3");
        row(s1, "/ROOT/SESSION/TITLE/Hdr/col[3]/@attrib", "@RemoteId");
        // Questions: the deleted one is left out but counted above.
        row(s1, "count(/ROOT/SESSION/QUESTIONS/question)", "3");
        row(s1, "count(//question[@id='q3']) + count(//q[@id='q3'])", "0");
        row(s1, question("q1", "tresp"), "5");
        // Registered remotes that did not answer: Bob's and Cy's (the
        // stranger and the app user answering lower nothing).
        row(s1, question("q1", "mresp"), "2");
        row(s1, question("q2", "tresp"), "1");
        row(s1, question("q2", "mresp"), "3");
        row(s1, question("q1", "AveragePoints"), "0.80");
        row(s1, question("q1", "AveragePercentage"), "80%");
        row(s1, question("q1", "file"), "L2403140900_Q1.jpg");
        row(s1, question("q1", "cFile"), "L2403140900_C1.jpg");
        row(s1, question("q2", "file"), "");
        row(s1, question("q1", "strtTime"), "09:01:00 AM");
        row(s1, question("q1", "qType"), "Multiple Choice");
        row(s1, question("q2", "qType"), "Numeric");
        row(s1, question("q4", "AveragePoints"), "1,000.00");
        row(s1, question("q4", "AveragePercentage"), "100%");
        row(s1, question("q1", "sheet"), "Pick one");
        row(s2, question("q1", "AveragePercent"), "0.00");
        row(s2, question("q1", "AveragePercentage"), "0%");
        row(s2, question("q2", "AveragePoints"), "0.00");
        row(s2, question("q2", "tresp"), "0");
        row(s2, question("q2", "mresp"), "4");
        // Ann's two remotes, each a row of its own.
        // Matched in lower case, shown as the roster spells them.
        row(s1, student(0, "sid"), "AA01");
        row(s1, student(0, "name"), "Alpha, Ann");
        row(s1, student(0, "RemoteId"), "#1A2B3C4D");
        row(s1, answer(0, "q1", "icr"), "1");
        row(s1, answer(0, "q2", "vote"), "3.14");
        row(s1, answer(0, "q2", "icr"), "1");
        row(s1, answer(0, "q4", "score"), "1,000.00");
        row(s1, student(0, "Perform"), "1,002.00");
        row(s1, student(0, "Partic"), "1.00");
        row(s1, student(0, "Total"), "1,003.00");
        row(s1, student(1, "RemoteId"), "#11111111");
        row(s1, answer(1, "q1", "vote"), "B");
        row(s1, answer(1, "q1", "score"), "0.00");
        row(s1, answer(1, "q1", "icr"), "0");
        row(s1, "count(/ROOT/SESSION/STUDENTS/student[@idx='1']/qr/q)", "1");
        // Bob did not vote: one q per live question.
        row(s1, "count(/ROOT/SESSION/STUDENTS/student[@idx='2']/qr/q)", "3");
        row(s1,
            "count(/ROOT/SESSION/STUDENTS/student[@idx='2']/qr/q[@score='(NR)' and @vote='(NR)' and "
            "@Response='(NR)' and @icr='-1'])",
            "3");
        // The remote Bob borrowed stands under Bob.
        row(s1, student(3, "RemoteId"), "#55555555");
        row(s1, student(3, "sid"), "BB02");
        row(s1, student(3, "name"), "Beta, Bob");
        // Cy's remote is long enough to be taken for an app.
        row(s1, student(4, "sid"), "CC03");
        row(s1, student(4, "RemoteId"), "Ballotix app");
        // Registered to nobody: the ID stands for the student.
        row(s1, student(5, "sid"), "#33333333");
        row(s1, student(5, "name"), "#33333333, #33333333");
        row(s1, student(6, "sid"), "Ballotix app");
        row(s1, student(6, "RemoteId"), "Ballotix app");
        row(s1, student(6, "name"), "Unknown Ballotix user");
        row(s1, "count(/ROOT/SESSION/STUDENTS/student)", "7");
        // Ann's second remote was lent to Cy in the second session.
        row(s2, student(1, "sid"), "CC03");
        row(s2, student(1, "name"), "Gamma, Cy");
        row(s2, student(1, "RemoteId"), "#11111111");
        row(s2, answer(1, "q1", "icr"), "-1");
        // Only the remote ID chosen.
        const QString r = QStringLiteral("remote/") + quiz1;
        row(r, "count(/ROOT/SESSION/TITLE/Hdr/col)", "1");
        row(r, student(0, "sid"), "#1A2B3C4D");
        row(r, student(0, "name"), "#1A2B3C4D");
        row(r, student(4, "sid"), "Ballotix app");
        row(r, student(6, "sid"), "Ballotix app");
        row(r, student(6, "name"), "Unknown Ballotix user");
        // No field chosen: no column, no student.
        const QString n = QStringLiteral("none/") + quiz1;
        row(n, "count(/ROOT/SESSION/TITLE/Hdr/*)", "0");
        row(n, "count(/ROOT/SESSION/STUDENTS/*)", "0");
        row(n, "count(/ROOT/SESSION/QUESTIONS/question)", "3");
    }

    void values() { compareXPathRow(output); }

    // One line, UTF-8 declared, empty elements in their short form.
    void layout()
    {
        const QByteArray bytes = readFile(output + "/none/" + quiz1 + ".xml");
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(!bytes.trimmed().contains('\n'));
        QVERIFY(bytes.contains("<Hdr/>"));
        QVERIFY(bytes.contains("<STUDENTS/>"));
    }

    // A long session name still gives a file name the file system takes,
    // and every question a sheet name a workbook takes.
    void namesThatFit()
    {
        DataCourse other;
        const QString name = QString(300, QLatin1Char('n'));
        writeSessionFile(other.course, QStringLiteral("L2403140900.xml"),
                         meetingFile(name, QStringLiteral("2403140900"),
                                     questionXml(1, QStringLiteral("What?"), {}) +
                                         questionXml(2, QStringLiteral("What?"), {}) +
                                         questionXml(3, QStringLiteral(" :/?* "), {}) +
                                         questionXml(4, QStringLiteral("session - summary"), {}) +
                                         questionXml(5, QStringLiteral("'[What]'"), {}) +
                                         questionXml(6, QString(40, QLatin1Char('w')), {}) +
                                         questionXml(7, QString(40, QLatin1Char('w')), {}) +
                                         questionXml(8, QString(30, QLatin1Char('v')) + "'x", {})));
        writeFile(other.course + QStringLiteral("/roster.txt"), "! Lastname, Firstname, StudentID\r\n");
        QVERIFY(other.load());
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("long"));
        QDir().mkpath(folder);
        DLSessionSummary builder(other.gradebook.get());
        builder.setClock(fixtureNow);
        QStringList list;
        QCOMPARE(builder.generateSessionSummaryXMLsForCourse(&list, folder + '/', QStringLiteral("C"), {0, 0},
                                                             allFields, nullptr, 0),
                 0);
        QCOMPARE(list.size(), 2);
        const QString base = list.at(1).section('|', 0, 0);
        QVERIFY(base.endsWith(QStringLiteral("_3.14.24_2")));
        QCOMPARE(base.toUtf8().size() + 4, 255);
        QVERIFY(list.at(0).startsWith(QStringLiteral("Session_Report_nnn")));
        const XmlFile xml(folder + '/' + base + ".xml");
        QStringList sheets;
        for (int q = 1; q <= 8; ++q)
            sheets << xml.value(question(QStringLiteral("q%1").arg(q), QStringLiteral("sheet")));
        QCOMPARE(sheets, (QStringList{"What", "What (2)", "Question 3", "session - summary (2)", "What (3)",
                                      QString(31, 'w'), QString(27, 'w') + " (2)", QString(30, 'v')}));
    }

    // The bar moves once per session, once at the 11th, 22nd and 33rd row,
    // then by what is left of the session's weight.
    void progressOfRows()
    {
        DataCourse many;
        QList<FixtureVote> votes;
        for (int i = 0; i < 35; ++i)
            votes.append({QStringLiteral("7%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("A")});
        writeSessionFile(many.course, QStringLiteral("L2403140900.xml"),
                         meetingFile(QStringLiteral("Many"), QStringLiteral("2403140900"),
                                     questionXml(1, QStringLiteral("Q"), votes)));
        writeFile(many.course + QStringLiteral("/roster.txt"), "! Lastname, Firstname, StudentID\r\n");
        QVERIFY(many.load());
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("many"));
        QDir().mkpath(folder);
        auto progress = many.makeProgress(100);
        ProgressRecorder recorder(progress.get());
        DLSessionSummary builder(many.gradebook.get());
        QStringList list;
        QCOMPARE(builder.generateSessionSummaryXMLsForCourse(&list, folder + '/', QStringLiteral("C"), {0},
                                                             allFields, progress.get(), 5),
                 0);
        QCOMPARE(recorder.values, (QList<int>{1, 2, 3, 4, 6}));
        QCOMPARE(XmlFile(folder + '/' + list.value(0).section('|', 0, 0) + ".xml")
                     .value("count(/ROOT/SESSION/STUDENTS/student)"),
                 QStringLiteral("35"));
    }

    // A stop between sessions keeps what was done; a stop inside one leaves
    // nothing of it.
    void stopped_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QStringList>("written");
        // The first session's rows end with the bar at 2: the stop is seen
        // before the second session.
        QTest::newRow("between sessions") << 2 << QStringList{quiz1 + "|2"};
        // The second session's start: seen inside it.
        QTest::newRow("inside a session") << 3 << QStringList{quiz1 + "|2"};
        QTest::newRow("inside the first") << 1 << QStringList{};
    }

    void stopped()
    {
        QFETCH(int, stopAt);
        QFETCH(QStringList, written);
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("stop%1").arg(stopAt));
        auto progress = course->makeProgress();
        ProgressRecorder recorder(progress.get(), stopAt);
        QStringList list;
        QCOMPARE(build(folder, {2, 1}, allFields, list, progress.get(), 1), -1);
        QCOMPARE(list, written);
        QStringList expected;
        for (const QString &entry : written)
            expected << entry.section('|', 0, 0) + ".xml";
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), expected);
    }

    // A folder that refuses the file: the box, no entry, the next session
    // still tried.
    void unwritableFolder()
    {
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("locked"));
        QDir().mkpath(folder);
        QStringList list;
        MessageBoxAnswerer answerer;
        {
            ReadOnlyFolder locked(folder, {QDir::currentPath()});
            QCOMPARE(build(folder, {2, 1}, allFields, list, nullptr), 0);
        }
        QVERIFY(list.isEmpty());
        QCOMPARE(answerer.seen.size(), 2);
        QVERIFY2(answerer.seen.at(0).startsWith(QStringLiteral("|") + folder + '/' + quiz1 +
                                                ".xml, Generate Session Summary Report = "),
                 qPrintable(answerer.seen.at(0)));
        QVERIFY(QDir(folder).isEmpty());
    }
};

QTEST_MAIN(TestSessionData)
#include "tst_sessiondata.moc"
