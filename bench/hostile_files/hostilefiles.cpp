// Crafted files that made readers super-linear, each read at a size and at
// four times that size: a linear reader takes about four times as long, so
// the time per line (or per byte) stays, and the ratio is near 1; a quadratic
// one shows about 4.
//   - "RemoteID.csv" with one student owning every remote;
//   - an old session log with many question columns over many short
//     response and remote rows with long labels;
//   - resuming a session whose one question holds many distinct answers.
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "engine/qt/voteeventsqt.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/csvprocessingthread.h"
#include "sessions/resumesessionparser.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackprocess.h"
#include "support/besttime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

QByteArray remoteAt(int i)
{
    return QByteArray::number(0x10000000 + i, 16).toUpper();
}

QByteArray oneStudentManyRemotes(int lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "\"#" + remoteAt(i) + "\",\"student\"\r\n";
    return bytes;
}

// n choice questions; n response rows and n remote rows that stop after
// their label: the file grows with n, the old read with n squared.
QByteArray wideLogOfShortRows(int n)
{
    QByteArray bytes = "Scoring,Performance = 1,Participation = 1,Min Reply = 1,Min Correct = 0,\"\"\n";
    bytes += "Question, , , ";
    for (int q = 0; q < n; ++q)
        bytes += "\"Question " + QByteArray::number(q + 1) +
                 "|MC\", Score, Final Answer Time, Number of Attempts, First Response, Time, ";
    bytes += "\n";
    const QByteArray label(200, 'X');
    for (int r = 0; r < n; ++r)
        bytes += "Response " + label + QByteArray::number(r) + ",\n";
    for (int r = 0; r < n; ++r)
        bytes += "#" + remoteAt(r) + ",\"\"\n";
    return bytes;
}

// One typed question, every remote with an answer of its own.
QByteArray manyDistinctAnswers(int votes)
{
    QByteArray bytes =
        "<ssn ssnn=\"\" cdts=\"\" suuid=\"6f1c2b9e-3d4a-4e5f-8a7b-1c2d3e4f5a6b\" perf=\"3\" "
        "part=\"2\" minrep=\"1\" spp=\"false\" akfile=\"\" extra=\"\">\n"
        " <p qn=\"Question 1\" idx=\"1\" qType=\"AN\" sig=\"16\" isspp=\"N\" isap=\"N\" "
        "isDel=\"N\" strt=\"11:02:10\" stp=\"11:03:40\" cans=\"\" anspt=\"1\" anypt=\"0.5\">\n";
    for (int i = 0; i < votes; ++i)
        bytes += "  <v id=\"#" + remoteAt(i) + "\" lto=\"\" tscr=\"0.5\" ans=\"A" + QByteArray::number(i) +
                 "\" scr=\"0.50\" fanst=\"1.00\" att=\"1\" fans=\"A\" tm=\"1.00\"/>\n";
    bytes += " </p>\n</ssn>\n";
    return bytes;
}

struct Shape
{
    const char *name;
    const char *unit;
    int size;
    std::function<double(int)> millisAt; // the read's time at a size
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    write(QStringLiteral("Resources/global_config.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BallotixGlobalSettings/>\n");
    const QString course = dir.filePath(QStringLiteral("Classes/Course"));
    QDir().mkpath(course + QStringLiteral("/SessionData"));
    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setCurrentCoursePath(course);
    VoteEventsQt events;

    const Shape shapes[] = {
        {"remoteid_one_student", "lines", 20000,
         [&](int n) {
             write(RemoteIDFileHandler::filePath(course), oneStudentManyRemotes(n));
             return bestMillisOf(3, [&] {
                 RemoteIDFileHandler handler;
                 handler.loadRegisteredStudents(course);
             });
         }},
        {"csv_log_short_rows", "column and row", 400,
         [&](int n) {
             const QString log = course + QStringLiteral("/SessionData/L1309231102.csv");
             write(log, wideLogOfShortRows(n));
             return bestMillisOf(3, [&] {
                 QFile::remove(CsvProcessingThread::companionPath(log, QStringLiteral(".xml")));
                 QFile::remove(CsvProcessingThread::companionPath(log, QStringLiteral(".raw")));
                 CsvProcessingThread().convertCsvToXml(log);
             });
         }},
        {"resume_distinct_answers", "votes", 5000,
         [&](int n) {
             write(course + QStringLiteral("/SessionData/L1309231102.xml"), manyDistinctAnswers(n));
             return bestMillisOf(3, [&] {
                 VoteSessionStack stack(&events, &settings);
                 VoteSessionStackProcess process(&stack);
                 ResumeSessionParser parser(&settings, &process, &stack);
                 QMap<QString, QString> loans;
                 int result = 0;
                 parser.checkForResumeFromXML(course, loans, result);
                 stack.reInit();
             });
         }},
    };
    for (const Shape &shape : shapes) {
        const double small = shape.millisAt(shape.size);
        const double large = shape.millisAt(4 * shape.size);
        std::printf("%s_%d_ms: %.1f\n", shape.name, shape.size, small);
        std::printf("%s_%d_ms: %.1f\n", shape.name, 4 * shape.size, large);
        std::printf("ratio: %.2f (%s: ms per %s at %d over ms per %s at %d)\n", large / 4 / small, shape.name,
                    shape.unit, 4 * shape.size, shape.unit, shape.size);
    }
    return 0;
}
