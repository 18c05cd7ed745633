// The question-detail CSV files over real session files and a loaded
// gradebook: rows per remote, the cells, quoting read back by Python's strict
// CSV reader, file names, a failed write and a stopped run.

#include "core/csvfields.h"
#include "gradebook/coursefixture.h"
#include "reports/datalayer/dlquestionsummary.h"
#include "reports/progress.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "support/messageboxanswerer.h"
#include "support/readonlyfolder.h"
#include "support/rfc4180.h"

#include <QtTest>

namespace {

// Writes small courses to disk, runs DLQuestionSummary over them and compares the CSV files it
// leaves. question() and session() build the XML of a session file from lists of Answer, each a
// remote, what it answered and the student it was lent to, if any. A test writes roster,
// registrations and sessions first, then calls load(), because the gradebook reads them from disk;
// run() then writes the CSVs into csvFolder, and lines() or readFile() fetches them. init() and
// cleanup() give every test a course of its own.
struct Answer
{
    QString remote;
    QString answer;
    QString loanedTo;
};

// A question worth a point for its correct answer: a choice question unless
// a type is given.
QString question(int idx, const QString &name, const QString &correct, const QList<Answer> &votes,
                 bool deleted = false, const QString &type = QStringLiteral("MC"))
{
    // Votes become the children of the question element, in the order given, so a remote listed
    // twice has voted twice.
    QString body;
    // A line feed is written as a character reference because an XML parser turns a raw one inside
    // an attribute into a space. It is replaced after the escaping, which would otherwise turn the
    // reference's "&" into "&amp;".
    for (const Answer &v : votes)
        body += QStringLiteral("  <v id=\"#%1\" lto=\"%2\" ans=\"%3\" tm=\"1\"/>\n")
                    .arg(v.remote, v.loanedTo, v.answer.toHtmlEscaped().replace(QLatin1Char('\n'), "&#10;"));
    QString responses;
    // For a choice question with the correct answer "A", resp_a ends in 1.00 and resp_b and resp_c
    // in 0.00; the letters match in either case. Other types get no resp_ attributes.
    if (type == QLatin1String("MC"))
        for (const char *letter : {"a", "b", "c"})
            responses += QStringLiteral(" resp_%1=\"1||%2\"")
                             .arg(QLatin1String(letter),
                                  correct.compare(QLatin1String(letter), Qt::CaseInsensitive) == 0
                                      ? QStringLiteral("1.00")
                                      : QStringLiteral("0.00"));
    return QStringLiteral(" <p qn=\"%1\" idx=\"%2\" qType=\"%3\" isDel=\"%4\" cans=\"%5\" anspt=\"1\" "
                          "anypt=\"0\"%6>\n")
               .arg(name.toHtmlEscaped())
               .arg(idx)
               .arg(type, deleted ? "Y" : "N", correct.toHtmlEscaped(), responses) +
           body + QStringLiteral(" </p>\n");
}

QByteArray session(const QString &name, const QString &questions, double participation = 0)
{
    // The participation value goes into the session's part attribute, which lets a test raise a
    // total without adding questions.
    return sessionXml(QStringLiteral("ssnn=\"%1\" perf=\"0\" part=\"%2\" minrep=\"1\" "
                                     "MinPart_S=\"at least one question\" spp=\"false\"")
                          .arg(name.toHtmlEscaped())
                          .arg(participation),
                      questions);
}

} // namespace

class TestQuestionSummary : public QObject
{
    Q_OBJECT

    std::unique_ptr<CourseFixture> course;
    // Declared after the course, so it is also destroyed before it, in the same order that
    // cleanup() resets them.
    std::unique_ptr<CourseGradebook> gradebook;
    // Kept without a trailing slash; run() adds the one that it passes to the summary.
    QString csvFolder;

    void load()
    {
        // Call it after the course's files are written: a session added later is not in the loaded
        // list.
        gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
    }
    int indexOf(const QString &name) const
    {
        // Needs a loaded gradebook, as loadedLectures() is null before that. Tests with several
        // sessions look the index up by name instead of relying on the order in which the files
        // were written.
        const QList<clsSession *> &sessions = gradebook->loadedLectures()->sessions;
        for (int i = 0; i < sessions.size(); ++i)
            if (sessions.at(i)->getSessionName() == name)
                return i;
        return -1;
    }
    QByteArray run(const QList<int> &sessions, const QString &selector, Progress *progress = nullptr)
    {
        // Stands in when the test brings no dialog of its own, so the summary gets a Progress
        // either way.
        Progress own(nullptr, nullptr);
        DLQuestionSummary summary(gradebook.get());
        const int rc = summary.generateQuestionSummaryCSVsForCourse(csvFolder + "/", sessions, selector,
                                                                    progress ? progress : &own);
        // An empty result means success. The code is returned as text so that a failed comparison
        // in the test prints it.
        if (rc != 0)
            return "rc " + QByteArray::number(rc);
        return QByteArray();
    }
    QList<QStringList> lines(const QString &file) const
    {
        QList<QStringList> rows;
        const QString text = QString::fromUtf8(readFile(csvFolder + "/" + file));
        // Splits at every line feed, so it suits only files without line feeds inside a cell; the
        // test that has one uses Rfc4180 instead. Skipping empty parts drops the piece after the
        // last line's end.
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows.append(splitCsvFields(line));
        return rows;
    }

private slots:
    void init()
    {
        // Runs before each test function, so no files or loaded sessions carry over from one to
        // the next.
        course = std::make_unique<CourseFixture>();
        csvFolder = course->course + QStringLiteral("/Reports/CSV");
        QDir().mkpath(csvFolder);
    }
    void cleanup()
    {
        gradebook.reset();
        course.reset();
    }

    void thePartsExample()
    {
        writeFile(course->course + "/roster.txt", "! Lastname, Firstname, StudentID\r\nSmith, Ann, S100\r\n");
        writeFile(course->course + "/SessionData/RemoteID.csv", "\"#1A2B3C4D\",\"S100\"\n");
        writeSessionFile(course->course, "L2403140900.xml",
                         session("Lecture", question(1, "Question 1", "A", {{"1A2B3C4D", "A", {}}}) +
                                                question(2, "Question 2", "B", {{"1A2B3C4D", "B", {}}})));
        // Only this session knows the remote 0A1B2C3D, which is not registered. It still gets a
        // row in Lecture.csv, with its ID in place of the name and NV for both questions.
        writeSessionFile(course->course, "L2403150900.xml",
                         session("Other", question(1, "Question 1", "A", {{"0A1B2C3D", "A", {}}})));
        load();
        QCOMPARE(run({indexOf("Lecture")}, "@name, @StudentId, "), QByteArray());
        QCOMPARE(readFile(csvFolder + "/Lecture.csv"),
                 QByteArray("Name,Student ID,Total,Percentage,Question 1{A},Question 2{B}\n"
                            "Smith Ann,S100,2.00,100%,A,B\n"
                            "#0A1B2C3D #0A1B2C3D,#0A1B2C3D,0.00,0%,NV,NV\n"));
        // Other was loaded but not selected, so no file may appear for it.
        QVERIFY(!QFile::exists(csvFolder + "/Other.csv"));
    }

    // Bob: two registered remotes (stored under his lower-case ID, roster ID
    // in capitals) and one lent; Cy: a lent remote that is also unregistered
    // and answered, and one that is unregistered and answered nothing here;
    // Di: on the roster without a remote; a deleted question.
    void rowsPerRemote()
    {
        // The IDs differ in case among roster, registrations and loans (AB02, ab02, Ab02), and all
        // of them must lead to the same student, shown with the roster's spelling.
        writeFile(
            course->course + "/roster.txt",
            "! Lastname, Firstname, StudentID\r\nAlpha, Bob, AB02\r\nMid, Cy, MC03\r\nBeta, Di, BD04\r\n");
        writeFile(course->course + "/SessionData/RemoteID.csv",
                  "\"#11111115\",\"ab02\"\n\"#1A2B3C4D\",\"AB02\"\n");
        // 66666666 answers C and then sends an empty answer: the later vote counts, and its cell
        // becomes NV. The deleted question gets no column, and Bob's correct answer to it adds
        // nothing, so his first remote has 2.00 for Q1 and Q3.
        writeSessionFile(course->course, "L2403140900.xml",
                         session("Week 1", question(1, "Q1", "A",
                                                    {{"11111115", "A", {}},
                                                     {"1A2B3C4D", "B", {}},
                                                     {"77777777", "A", "Ab02"},
                                                     {"55555555", "B", "mc03"},
                                                     {"66666666", "C", "MC03"},
                                                     {"66666666", "", "MC03"}}) +
                                               question(2, "Gone", "A", {{"11111115", "A", {}}}, true) +
                                               question(3, "Q3", "B",
                                                        {{"11111115", "B", {}}, {"77777777", "B", "Ab02"}})));
        // Here both remotes vote without being lent, which makes them unregistered remotes of the
        // course. In Week 1, 55555555 answered under Cy and gets no row of its own, unlike
        // 66666666.
        writeSessionFile(
            course->course, "L2403150900.xml",
            session("Week 2", question(1, "Q1", "A", {{"66666666", "A", {}}, {"55555555", "A", {}}})));
        load();
        QCOMPARE(run({indexOf("Week 1")}, "@name, @StudentId, @RemoteId, "), QByteArray());
        const QList<QStringList> rows = lines("Week_1.csv");
        // A student's remotes have a row each and their points are not added up. Di has no remote
        // and so no row.
        const QList<QStringList> expected{
            {"Name", "Student ID", "Clicker ID", "Total", "Percentage", "Q1{A}", "Q3{B}"},
            {"Alpha Bob", "AB02", "#11111115", "2.00", "100%", "A", "B"},
            {"Alpha Bob", "AB02", "#1A2B3C4D", "0.00", "0%", "B", "NV"},
            {"Alpha Bob", "AB02", "#77777777", "2.00", "100%", "A", "B"},
            {"Mid Cy", "MC03", "#55555555", "0.00", "0%", "B", "NV"},
            {"Mid Cy", "MC03", "#66666666", "0.00", "0%", "NV", "NV"},
            // Answered nothing under Cy, so it has a row of its own as well.
            {"#66666666 #66666666", "#66666666", "#66666666", "0.00", "0%", "NV", "NV"},
        };
        // Compared first, because the loop uses the index of rows on expected as well. Comparing
        // row by row then points at the first one that differs.
        QCOMPARE(rows.size(), expected.size());
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i), expected.at(i));
    }

    // Ann's remote lent to Bob: its answers and points are Bob's; Ann's row
    // of it has none.
    void lentRegisteredRemote()
    {
        writeFile(course->course + "/roster.txt",
                  "! Lastname, Firstname, StudentID\r\nAlpha, Ann, AA01\r\nBeta, Bob, BB02\r\n");
        writeFile(course->course + "/SessionData/RemoteID.csv",
                  "\"#11111111\",\"AA01\"\n\"#22222222\",\"BB02\"\n");
        // The loan outweighs the registration: the remote belongs to Ann, but the vote names Bob
        // as borrower.
        writeSessionFile(course->course, "L2403140900.xml",
                         session("Lent", question(1, "Q1", "A", {{"11111111", "A", "bb02"}})));
        load();
        QCOMPARE(run({0}, "@name, @StudentId, @RemoteId, "), QByteArray());
        // Bob's registered remote comes before the borrowed one. The point stands only in the row
        // of the remote that earned it, so his own remote shows 0.00.
        const QList<QStringList> expected{
            {"Name", "Student ID", "Clicker ID", "Total", "Percentage", "Q1{A}"},
            {"Alpha Ann", "AA01", "#11111111", "0.00", "0%", "NV"},
            {"Beta Bob", "BB02", "#22222222", "0.00", "0%", "NV"},
            {"Beta Bob", "BB02", "#11111111", "1.00", "100%", "A"},
        };
        QCOMPARE(lines("Lent.csv"), expected);
    }

    void appIdsAndUnknownNames()
    {
        const QString app = ids::appUnknown;
        writeFile(course->course + "/roster.txt", "! Lastname, Firstname, StudentID\r\nSmith, Ann, S100\r\n");
        // The registered app ID is tied to a student just like a remote; the other one is left out
        // of the file and so has no owner.
        writeFile(course->course + "/SessionData/RemoteID.csv",
                  ("\"#" + ids::appRegistered + "\",\"S100\"\n").toUtf8());
        writeSessionFile(
            course->course, "L2403140900.xml",
            session("Apps", question(1, "Q1", "A", {{ids::appRegistered, "A", {}}, {app, "A", {}}})));
        load();
        QCOMPARE(run({0}, "@name, @StudentId, @RemoteId, "), QByteArray());
        const QList<QStringList> rows = lines("Apps.csv");
        QCOMPARE(rows.size(), 3);
        // Where a remote would show its number, the app shows a fixed text. An app user without a
        // student gets texts for the name and the student ID as well, and still earns the point.
        QCOMPARE(rows.at(1), (QStringList{"Smith Ann", "S100", "Ballotix app", "1.00", "100%", "A"}));
        QCOMPARE(rows.at(2),
                 (QStringList{"Unknown Ballotix user", "Ballotix app", "Ballotix app", "1.00", "100%", "A"}));
    }

    // Commas, quotes, line feeds, formulas and a total over a thousand,
    // read back by a strict RFC 4180 reader: every row has the header's cells.
    void strictReaderReadsItBack()
    {
        // The quote and the "ë" test escaping and UTF-8, and the ID starts with "=" to test the
        // formula guard. The registration below spells the ID in lower case and must still match.
        writeFile(course->course + "/roster.txt",
                  QString("! Lastname, Firstname, StudentID\r\nO\"Neil, Zoë, =S1\r\n").toUtf8());
        writeFile(course->course + "/SessionData/RemoteID.csv", "\"#1A2B3C4D\",\"=s1\"\n");
        // Type AN allows free text as an answer. None of the three answers is correct, so the
        // total comes from the 1234.5 participation points alone.
        writeSessionFile(course->course, "L2403140900.xml",
                         session("Mixed",
                                 question(1, "=SUM(1)", "A", {{"1A2B3C4D", "=1+2", {}}}, false, "AN") +
                                     question(2, "Q, two", "B", {{"1A2B3C4D", "a,b", {}}}, false, "AN") +
                                     question(3, "Q3", "\"C\"", {{"1A2B3C4D", "x\ny", {}}}, false, "AN"),
                                 1234.5));
        load();
        QCOMPARE(run({0}, "@name, @StudentId, "), QByteArray());
        const QString path = csvFolder + "/Mixed.csv";
        const QByteArray bytes = readFile(path);
        // The roster was written with CRLF, but the CSV ends its lines with a line feed only, the
        // same character that stands inside the last answer.
        QVERIFY(!bytes.contains('\r'));
        QVERIFY(bytes.contains(QString("Zoë").toUtf8()));

        // Starts as false, so the check below passes only if the reader reports success itself.
        bool ok = false;
        const QList<QStringList> rows = Rfc4180::parse(bytes, QLatin1Char(','), &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 2);
        // Header cells get the same treatment as data: a cell starting with "=" is given a leading
        // apostrophe, so a spreadsheet takes it as text and not as a formula.
        QCOMPARE(rows.at(0), (QStringList{"Name", "Student ID", "Total", "Percentage", "'=SUM(1){A}",
                                          "Q, two{B}", "Q3{\"C\"}"}));
        // 1234.50 has no thousands separator. The line feed in the last answer survives inside its
        // quoted cell instead of starting a new row.
        QCOMPARE(rows.at(1), (QStringList{"O\"Neil Zoë", "'=S1", "1234.50", "100%", "'=1+2", "a,b", "x\ny"}));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // Letters, digits, "_" and "-" stay; everything else becomes "_".
        QTest::newRow("blank and question mark") << "Week 3 (Quiz)?"
                                                 << "Week_3__Quiz__";
        // Sixteen characters become sixteen underscores: each is replaced on its own, and runs are
        // not merged.
        QTest::newRow("all sixteen") << ",/\\!@`~#$%^&.?* x"
                                     << "________________x";
        // Blanks at either end are replaced too, not trimmed.
        QTest::newRow("blanks around") << "  Lab "
                                       << "__Lab_";
        // The umlaut counts as a letter and stays, so the test for letters must not be limited to
        // ASCII.
        QTest::newRow("letters of any script") << "Übung-1+(a)"
                                               << "Übung-1__a_";
        QTest::newRow("what shared folders refuse") << "a<b>\"c\"|d:e"
                                                    << "a_b__c__d_e";
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        // Static, so it needs neither a gradebook nor a written file.
        QCOMPARE(DLQuestionSummary::sanitizeFileName(name), file);
    }

    // Two names that clean to the same text both get a file; an older file
    // of the first name is replaced.
    void clashingNamesKeepBothFiles()
    {
        writeFile(course->course + "/roster.txt", "! Lastname, Firstname, StudentID\r\nSmith, Ann, S100\r\n");
        writeFile(course->course + "/SessionData/RemoteID.csv", "\"#1A2B3C4D\",\"S100\"\n");
        writeSessionFile(course->course, "L2403140900.xml",
                         session("Quiz 1", question(1, "Q1", "A", {{"1A2B3C4D", "A", {}}})));
        writeSessionFile(course->course, "L2403150900.xml",
                         session("Quiz,1", question(1, "Q1", "A", {{"1A2B3C4D", "B", {}}})));
        // Left over from before the run. Only names used within the run count as taken, so this
        // file is overwritten and does not push the first session to Quiz_1_2.csv.
        writeFile(csvFolder + "/Quiz_1.csv", "old\n");
        load();
        // The order of the list decides who gets the plain name: "Quiz 1" takes Quiz_1, and
        // "Quiz,1", which cleans to the same text, gets the suffix _2. The differing answers, A
        // and B, show which session went into which file.
        QCOMPARE(run({indexOf("Quiz 1"), indexOf("Quiz,1")}, "@StudentId, "), QByteArray());
        QCOMPARE(readFile(csvFolder + "/Quiz_1.csv"),
                 QByteArray("Student ID,Total,Percentage,Q1{A}\nS100,1.00,100%,A\n"));
        QCOMPARE(readFile(csvFolder + "/Quiz_1_2.csv"),
                 QByteArray("Student ID,Total,Percentage,Q1{A}\nS100,0.00,0%,B\n"));
    }

    // A folder that refuses the file: the warning names it, the old file
    // stays whole, and the next session is still written elsewhere... here
    // the loop simply goes on.
    void refusedWriteWarnsAndKeepsTheOldFile()
    {
        writeFile(course->course + "/roster.txt", "! Lastname, Firstname, StudentID\r\nSmith, Ann, S100\r\n");
        writeFile(course->course + "/SessionData/RemoteID.csv", "\"#1A2B3C4D\",\"S100\"\n");
        writeSessionFile(course->course, "L2403140900.xml",
                         session("One", question(1, "Q1", "A", {{"1A2B3C4D", "A", {}}})));
        writeSessionFile(course->course, "L2403150900.xml",
                         session("Two", question(1, "Q1", "A", {{"1A2B3C4D", "A", {}}})));
        writeFile(csvFolder + "/One.csv", "old\n");
        load();
        // Has to exist before the run, since a warning box would otherwise wait for a click that
        // never comes.
        MessageBoxAnswerer answerer;
        {
            ReadOnlyFolder readOnly(csvFolder,
                                    {course->course + "/Reports", course->course,
                                     QFileInfo(course->course).absolutePath(), QDir::currentPath()});
            // A refused file does not make the run fail: the return code is still 0, and the user
            // learns of it from the warning alone.
            QCOMPARE(run({indexOf("One"), indexOf("Two")}, "@name, "), QByteArray());
        }
        // One warning for each of the two sessions, which proves that the loop went on after the
        // first refusal.
        QCOMPARE(answerer.seen.size(), 2);
        QVERIFY2(
            answerer.seen.at(0).startsWith("|" + csvFolder + "/One.csv, Generate Question Summary Report = "),
            qPrintable(answerer.seen.at(0)));
        QVERIFY(answerer.seen.at(0).endsWith("\n|"));
        QCOMPARE(readFile(csvFolder + "/One.csv"), QByteArray("old\n"));
        // The second session had no older file, and the refused write must not leave an empty or
        // partial one.
        QVERIFY(!QFile::exists(csvFolder + "/Two.csv"));
    }

    // Stop before a session: nothing written from it on. A gradebook that
    // has not loaded the course: the sessions are read for the run.
    void stoppedAndUnloaded()
    {
        writeSessionFile(course->course, "L2403140900.xml",
                         session("One", question(1, "Q1", "A", {{"1A2B3C4D", "A", {}}})));
        // Made but not loaded, unlike in the other tests, which go through load().
        gradebook = course->makeGradebook();
        QVERIFY(!gradebook->loadedLectures());
        Progress progress(nullptr, nullptr);
        // Set directly, as if Stop had been clicked earlier. The stopped run still returns 0, so
        // only the missing file tells it from a finished one.
        progress.stopped = true;
        QCOMPARE(run({0}, "@name, ", &progress), QByteArray());
        QVERIFY(!QFile::exists(csvFolder + "/One.csv"));
        // Cleared by hand because the same dialog serves the second run, which would otherwise
        // stop at once as well.
        progress.stopped = false;
        QCOMPARE(run({0}, "@name, ", &progress), QByteArray());
        // The question column proves that the session was read. No row follows the header,
        // although the file holds a vote: an unloaded gradebook has no students or remotes to
        // list.
        QCOMPARE(readFile(csvFolder + "/One.csv"), QByteArray("Name,Total,Percentage,Q1{A}\n"));
    }
};

// The tests create Progress dialogs, which are widgets and need the application object that this
// macro sets up.
QTEST_MAIN(TestQuestionSummary)
#include "tst_questionsummary.moc"
