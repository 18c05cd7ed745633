// The student summary's data files of a generated course (500 students,
// 60 sessions of 30 questions) as the builder writes them, against a plain
// QXmlStreamWriter writing the same elements and files from the same
// loaded sessions, in the same run.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "gradebook/model/coursegradebook.h"
#include "reports/datalayer/dlstudentsummary.h"
#include "reports/datalayer/reportdata.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "support/besttime.h"
#include "support/generatedcourse.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

// Each writer is timed this many times, and only its shortest time is reported.
constexpr int runs = 3;
// Shapes the generated course and is also printed, so the figures state the size they were
// measured on.
constexpr int sessions = 60;
constexpr int questions = 30;
// 95 % of the remotes are registered: 500 roster students.
constexpr int remotes = 527;

// The same elements as the builder's, written straight from the gradebook's
// maps, its numbers and the sessions; the number of files written.
int plainWriter(CourseGradebook &gradebook, const QString &folder)
{
    using namespace ReportData;
    clsLectures *lectures = gradebook.loadedLectures();
    // The folder has to exist before the detail files are written into it further down.
    const QString details = folder + QStringLiteral("/plain_detail");
    QDir().mkpath(details);
    int files = 0;
    // The summary grows in memory over all rows and reaches the disk once, after the last row.
    QByteArray summary;
    QXmlStreamWriter w(&summary);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Root"));
    w.writeStartElement(QStringLiteral("Course"));
    w.writeStartElement(QStringLiteral("Students"));
    const QList<CourseGradebook::ScoreRow> &rows = gradebook.scoreRows();
    for (int n = 0; n < rows.size(); ++n) {
        const CourseGradebook::ScoreRow &row = rows.at(n);
        // The row map starts at key 4: score row 0 is key 4, score row 10 is key 14. A key that is
        // not there gives a default-made info instead of failing.
        const StudentRowInfo info = gradebook.getRowStudentMap().value(4 + n);
        // Each remote the student used gets its own detail file; a student with no remotes appears
        // in the summary alone.
        const QStringList used = gradebook.getUsedRemoteIDs().value(info.studentId);
        w.writeStartElement(QStringLiteral("Student"));
        w.writeAttribute(QStringLiteral("forSID"), info.studentId);
        w.writeAttribute(QStringLiteral("c1"), wholePercent(row.courseAverage));
        w.writeAttribute(QStringLiteral("c2"), twoDecimals(row.total));
        w.writeAttribute(QStringLiteral("c3"), twoDecimals(row.performance));
        w.writeAttribute(QStringLiteral("c4"), twoDecimals(row.participation));
        w.writeStartElement(QStringLiteral("Sessions"));
        for (int k = 0; k < lectures->sessions.size(); ++k) {
            w.writeStartElement(QStringLiteral("Session"));
            // Row and course are paired by position, so row.sessions must follow the order of
            // lectures->sessions and be at least as long.
            const CourseGradebook::Points &points = row.sessions.at(k);
            // An absent student gets the absent text, so the absence cannot be read as a score of
            // 0.00.
            w.writeAttribute(QStringLiteral("Score"),
                             points.present ? twoDecimals(points.total) : CourseGradebook::absentText);
            w.writeAttribute(QStringLiteral("idx"), QString::number(k));
            // writeCharacters escapes markup, so a session name with & or < keeps the file well
            // formed.
            w.writeCharacters(lectures->sessions.at(k)->getSessionName());
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
        for (const QString &remote : used) {
            // The sessions' maps are keyed by the remote with a leading #, while the file name
            // below takes the remote without it.
            const QString key = QLatin1Char('#') + remote;
            QByteArray bytes;
            // A second writer with its own buffer, so the detail document cannot mix with the
            // summary that w still holds open.
            QXmlStreamWriter d(&bytes);
            d.setAutoFormatting(true);
            d.setAutoFormattingIndent(1);
            d.writeStartDocument();
            d.writeStartElement(QStringLiteral("Root"));
            d.writeStartElement(QStringLiteral("Course"));
            d.writeStartElement(QStringLiteral("Student"));
            d.writeAttribute(QStringLiteral("forCID"), key);
            // qAsConst keeps the range loop from detaching, and so copying, the shared list.
            for (clsSession *session : qAsConst(lectures->sessions)) {
                d.writeStartElement(QStringLiteral("Session"));
                d.writeAttribute(QStringLiteral("sTotal"), twoDecimals(session->getStudentTotalScore(key)));
                d.writeAttribute(QStringLiteral("sPerf"), twoDecimals(session->getStudentPerfPoints(key)));
                d.writeAttribute(QStringLiteral("sPart"), twoDecimals(session->getStudentPartPoints(key)));
                // A remote without answers in this session gives an empty map: the Session element
                // is still written, with its three totals and no Q inside.
                const QMap<int, ClickerAnswer> answers = session->clickerAnswers.value(key);
                for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
                    // Each field of the question is a list whose first entry is used. value(0)
                    // yields an empty text for a missing field, so every Q carries the same
                    // attributes.
                    const QHash<QString, QStringList> info = session->questionInfo.value(it.key());
                    // An empty element still takes the attributes that follow and closes itself,
                    // so the writeEndElement after the loop closes Session.
                    d.writeEmptyElement(QStringLiteral("Q"));
                    d.writeAttribute(QStringLiteral("qTypeID"), info.value(QStringLiteral("Type")).value(0));
                    d.writeAttribute(QStringLiteral("n"), info.value(QStringLiteral("Name")).value(0));
                    d.writeAttribute(QStringLiteral("v"), it->answer);
                    d.writeAttribute(QStringLiteral("c"),
                                     info.value(QStringLiteral("CorrectAnswer")).value(0));
                    d.writeAttribute(QStringLiteral("score"), twoDecimals(it->points));
                    d.writeAttribute(QStringLiteral("pp"),
                                     info.value(QStringLiteral("PointsPossible")).value(0));
                }
                d.writeEndElement();
            }
            // Closes Student, Course and Root, which are still open here.
            d.writeEndDocument();
            // The two-argument arg() fills both places in one pass, so a student ID that happens
            // to contain %2 is not expanded again.
            files += writeDataFile(details + QStringLiteral("/%1_%2.xml").arg(info.studentId, remote), bytes);
        }
    }
    // Closes Students, Course and Root; each Student was closed in the loop.
    w.writeEndDocument();
    files += writeDataFile(folder + QStringLiteral("/plain.xml"), summary);
    return files;
}

} // namespace

// Writes the course, loads it once into a gradebook, and lets both writers work from that loaded
// state, so neither timing includes the loading.
int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is built, so the variable must be set first.
    // A value given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Log output would otherwise count towards the measured times.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir folder;
    const QString course = folder.path() + QStringLiteral("/Course");
    // writeCourse returns the bytes of the session files, or a negative number when a file could
    // not be written.
    if (writeCourse(course, sessions, questions, remotes) < 0) {
        std::printf("error: cannot write the course\n");
        return 1;
    }
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    // The gradebook is handed these settings, so the course path is set before load() runs.
    settings.setCurrentCoursePath(course);
    settings.setCms(1);
    CourseGradebook gradebook(&settings, &variables, nullptr);
    if (!gradebook.load()) {
        std::printf("error: the table load failed\n");
        return 1;
    }
    const QString out = folder.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    int detailFiles = 0;
    // A new builder is made for each run, so no run starts with state held by an earlier builder
    // object.
    const double builderMs = bestMillisOf(runs, [&] {
        DLStudentSummary builder(&settings, &variables, &gradebook);
        QStringList names;
        builder.generateStudentSummaryReport(&names, out, QStringLiteral("Course"),
                                             QStringLiteral("@name, @StudentId, @RemoteId, "), nullptr, 0);
        // The detail folder is found by the _detail_ in its name. Its files are counted before the
        // removal below, which lets the next run start without it; the count printed is the last
        // run's.
        const QStringList folders = QDir(out).entryList({QStringLiteral("*_detail_*")}, QDir::Dirs);
        detailFiles =
            folders.isEmpty() ? 0 : int(QDir(out + '/' + folders.first()).entryList(QDir::Files).size());
        for (const QString &name : folders)
            QDir(out + '/' + name).removeRecursively();
    });
    int plainFiles = 0;
    // Every run writes the same file names into the same folder, and plainFiles keeps the count of
    // the last run.
    const double plainMs = bestMillisOf(runs, [&] { plainFiles = plainWriter(gradebook, out); });
    std::printf("students: %d\n", int(gradebook.getRosterEntries().size()));
    std::printf("table_rows: %d\n", int(gradebook.scoreRows().size()));
    std::printf("sessions: %d\n", sessions);
    std::printf("questions_per_session: %d\n", questions);
    std::printf("detail_files: %d\n", detailFiles);
    // This count includes plain.xml, while detail_files covers the detail folder alone.
    std::printf("plain_files: %d\n", plainFiles);
    std::printf("builder_ms: %.1f\n", builderMs);
    std::printf("plain_writer_ms: %.1f\n", plainMs);
    // Above 1 the builder is slower: 300 ms against 200 ms prints 1.50.
    std::printf("ratio: %.2f (builder ms over plain QXmlStreamWriter ms)\n", builderMs / plainMs);
    return 0;
}
