// The general score export table of a course of 1,000 students and 100
// sessions, each session apart and aggregated, against the least the table
// must do: sum every student's scores of the sessions from their
// studentScores tables. Each student has one registered remote and answers
// one question per session.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "gradebook/model/coursegradebook.h"
#include "remotes/remoteidfilehandler.h"
#include "reports/dlexportdata.h"
#include "sessions/clslectures.h"
#include "sessions/clssession.h"
#include "support/besttime.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Writes a whole course to disk, loads it through CourseGradebook and DLExportData, and then times
// two things over the loaded data: a plain sum of the students' scores, and buildExportTable in
// its two modes. The files must exist before the gradebook loads, and the export data is loaded
// from that gradebook before its sessions can be selected. Both table timings are divided by the
// same summing time, so the two ratios can be compared with each other.
constexpr int students = 1000;
constexpr int sessions = 100;
constexpr int runs = 3;

// Gives eight upper-case hex digits without the leading '#', which the callers add: s = 10 becomes
// "1A00000A". Registrations, votes and the score lookup must spell the ID alike, or they would not
// match.
QByteArray remoteId(int s)
{
    return QByteArray::number(0x1A000000 + s, 16).toUpper();
}

// A short write counts as a failure too, so main stops before timing a truncated course.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeCourse(const QString &course)
{
    const QString folder = course + QStringLiteral("/SessionData");
    QDir().mkpath(folder);
    QByteArray roster = "! Lastname, Firstname, StudentID\r\n";
    QByteArray registrations;
    for (int s = 0; s < students; ++s) {
        roster += "Last" + QByteArray::number(s) + ", First" + QByteArray::number(s) + ", S" +
                  QByteArray::number(s) + "\r\n";
        // Registrations hold the student ID in lower case ("s7") while the roster has "S7", which
        // is why the baseline lowers the roster's ID before looking up the remote.
        registrations += "\"#" + remoteId(s) + "\",\"s" + QByteArray::number(s) + "\"\n";
    }
    if (!writeFile(course + QStringLiteral("/roster.txt"), roster) ||
        !writeFile(folder + QStringLiteral("/RemoteID.csv"), registrations))
        return false;
    // Sessions fall on consecutive days so that their file names differ: n = 0 gives
    // L2401011000.xml and n = 99 gives L2404091000.xml.
    const QDate first(2024, 1, 1);
    for (int n = 0; n < sessions; ++n) {
        // One choice question with A correct for 1.00 and B worth 0.00. A vote depends on s + n:
        // 20 is left out, 21 answers B and 22 answers A. The thousand consecutive sums leave 900
        // votes in a session.
        QByteArray text =
            "<!--**************** Naming Convention **********-->\n<ssn ssnn=\"Session " +
            QByteArray::number(n) +
            "\" perf=\"0\" part=\"1\" minrep=\"1\" MinPart_S=\"at least one question\" "
            "spp=\"false\">\n <p qn=\"Question 1\" idx=\"1\" qType=\"MC\" isDel=\"N\" cans=\"A\" "
            "anspt=\"1\" anypt=\"0\" resp_a=\"1||1.00\" resp_b=\"1||0.00\">\n";
        // Every tenth student misses a session.
        for (int s = 0; s < students; ++s)
            if ((s + n) % 10 != 0)
                text += "  <v id=\"#" + remoteId(s) + "\" lto=\"\" ans=\"" + ((s + n) % 3 ? "A" : "B") +
                        "\" tm=\"1\"/>\n";
        text += " </p>\n</ssn>\n";
        const QString name = QStringLiteral("L") + first.addDays(n).toString(QStringLiteral("yyMMdd")) +
                             QStringLiteral("1000.xml");
        if (!writeFile(folder + QLatin1Char('/') + name, text))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so this has to come first. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    const QString course = dir.path() + QStringLiteral("/Classes/Big");
    if (!writeCourse(course))
        return 1;
    // The later objects receive pointers to the earlier ones. Locals are destroyed in reverse
    // order, so keep this order of declaration to let the pointees outlive their users.
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setCurrentCoursePath(course);
    settings.setCms(1);
    CourseGradebook gradebook(&settings, &variables, nullptr);
    if (!gradebook.load())
        return 1;
    DLExportData data(&settings, &variables, &gradebook);
    data.loadCourseData();
    // Keyed by session index from 0, with the list of columns wanted for that session; here the
    // whole loaded range asks for the same single column.
    QMap<int, QStringList> selected;
    for (int n = 0; n < data.getSessionCount(); ++n)
        selected.insert(n, {QStringLiteral("Session")});

    // The baseline: each student's registered remote looked up and its
    // total summed over the sessions.
    double checksum = 0;
    // ids.value(0) gives an empty string when no remote is found, where indexing would fail. The
    // checksum keeps growing across the repetitions and is printed at the end, so the summing has
    // a visible result and cannot be dropped as unused.
    const double sumMs = bestMillisOf(runs, [&] {
        QStringList ids;
        for (const LMSEntry &student : gradebook.getRosterEntries()) {
            gradebook.registrations()->getRemoteIDsOfStudent(student.studentId.toLower(), ids);
            const QString id = QLatin1Char('#') + ids.value(0);
            for (clsSession *session : qAsConst(gradebook.loadedLectures()->sessions))
                checksum += session->studentScores.value(id).value(QStringLiteral("totalScore"));
        }
    });
    // The session count comes from the loaded data and not from the constant, so the output shows
    // how many sessions were really measured.
    std::printf("students: %d\nsessions: %d\n", students, data.getSessionCount());
    std::printf("sum_scores_ms: %.2f\n", sumMs);
    for (int mode = 0; mode < 2; ++mode) {
        int rows = 0;
        const double ms = bestMillisOf(runs, [&] {
            // A new map for each repetition, so a run does not start with rows left by the one
            // before.
            QMap<int, QStringList> table;
            data.buildExportTable(table, selected, true, true, true, true, mode, 0);
            rows = table.size();
        });
        const char *name = mode == 0 ? "each_session" : "aggregate";
        std::printf("%s_rows: %d\n%s_ms: %.2f\n", name, rows, name, ms);
        std::printf("ratio: %.2f (%s table ms over summing ms)\n", ms / sumMs, name);
    }
    std::printf("checksum: %.0f\n", checksum);
    return 0;
}
