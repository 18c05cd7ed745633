// Crafted files that made readers super-linear, each read at a size and at
// four times that size: a linear reader takes about four times as long, so
// the time per line (or per byte) stays, and the ratio is near 1; a quadratic
// one shows about 4.
//   - "RemoteID.csv" with one student owning every remote;
//   - an old session log with many question columns over many short
//     response and remote rows with long labels;
//   - resuming a session whose one question holds many distinct answers.
// Then damaged or outsized inputs of the readers that grew faster than their
// input, each at n, 2n and 4n, printed as time at 2n and at 4n over time at
// n: a linear read shows about 2 and 4. Those read up to 8n also print the
// growth per doubling from n to 8n (the cube root of ms at 8n over ms at n).
//   - a "Demographics.xml" question of many attributes through GuardedXml;
//   - one LMSConfig asked n times of a "Config.xml" of n elements;
//   - a "Config.xml" whose root holds n attributes, read once (to 8n);
//   - the session summary's sheet names of n questions of one name;
//   - a session file's typed question of n distinct responses (to 8n);
//   - importing a "Demographics.xml" of n questions the bank lacks, and
//     listing the bank for the course after;
//   - the titles of a course list of n demographic questions, by their ids.
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/guardedxml.h"
#include "core/lmsconfig.h"
#include "demographics/demographicssettings.h"
#include "engine/qt/voteeventsqt.h"
#include "remotes/remoteidfilehandler.h"
#include "reports/datalayer/dlsessionsummary.h"
#include "sessions/clssession.h"
#include "sessions/csvprocessingthread.h"
#include "sessions/resumesessionparser.h"
#include "sessions/votesessionstack.h"
#include "sessions/votesessionstackprocess.h"
#include "support/besttime.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cmath>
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

QByteArray manyAttributesOnAQuestion(int attributes)
{
    QByteArray bytes = "<Demographics AutoAdvance=\"00:30\">\n <Q Selected=\"TRUE\" Title=\"Age\"";
    for (int i = 0; i < attributes; ++i)
        bytes += " X" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return bytes + "/>\n</Demographics>\n";
}

QByteArray configOfElements(int elements)
{
    QByteArray bytes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConfigSettings ShowCourseID=\"True|:\" "
        "CourseOfferingCaption=\"Section\" ShowSavePasswordOption=\"True\">\r\n";
    for (int i = 0; i < elements; ++i)
        bytes += " <Note n=\"" + QByteArray::number(i) + "\">kept by another installation</Note>\r\n";
    return bytes + "</ConfigSettings>\r\n";
}

QByteArray configOfRootAttributes(int attributes)
{
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConfigSettings";
    for (int i = 0; i < attributes; ++i)
        bytes += " Kept" + QByteArray::number(i) + "=\"by another installation\"";
    return bytes + " CourseOfferingCaption=\"Section\"/>\r\n";
}

QByteArray demographicsOfNewTitles(int questions)
{
    QByteArray bytes = "<Demographics AutoAdvance=\"00:30\">\n";
    for (int i = 0; i < questions; ++i)
        bytes += " <Q Selected=\"TRUE\" Title=\"Imported " + QByteArray::number(i) +
                 "\" Descrip=\"d\" A=\"a\" B=\"b\"/>\n";
    return bytes + "</Demographics>\n";
}

// As the reader meets them: files nobody is writing.
void writeSettled(const QString &path, const QByteArray &bytes)
{
    write(path, bytes);
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
}

// One typed question of n distinct responses, each answered once.
QByteArray distinctTypedResponses(int n)
{
    QByteArray out =
        "<ssn part=\"0\" perf=\"0\" minrep=\"1\">\n <p qn=\"Q\" idx=\"1\" anspt=\"1\" anypt=\"0\" "
        "qType=\"AN\" cans=\"w0\">\n  <respLs>\n";
    for (int i = 0; i < n; ++i)
        out += "   <respR respLS=\"w" + QByteArray::number(i) + "\" respS=\"W" + QByteArray::number(i) +
               "\" respCP=\"1||0.50\"/>\n";
    out += "  </respLs>\n";
    for (int i = 0; i < n; ++i)
        out += "  <v id=\"#" + remoteAt(i) + "\" ans=\"W" + QByteArray::number(i) + "\"/>\n";
    return out + " </p>\n</ssn>\n";
}

// A read at n, 2n, 4n and, with three doublings, 8n.
struct Growth
{
    const char *name;
    int n;
    std::function<double(int)> millisAt;
    int doublings = 2;
};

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

    const QString resources = dir.filePath(QStringLiteral("Resources"));
    const QString bank = DemographicsSettings::seedDatabasePath();
    DemographicsSettings demographics(&settings);
    const QString oldDemographics = dir.filePath(QStringLiteral("Demographics.xml"));
    long long checksum = 0;
    const Growth growths[] = {
        {"guardedxml_attributes_on_a_question", 50000,
         [&](int n) {
             const QByteArray bytes = manyAttributesOnAQuestion(n);
             return bestMillisOf(3, [&] {
                 QDomDocument document;
                 checksum += GuardedXml::setContent(&document, bytes) ? 1 : 0;
             });
         }},
        {"lmsconfig_getters_of_config_elements", 400,
         [&](int n) {
             writeSettled(resources + QStringLiteral("/Config.xml"), configOfElements(n));
             return bestMillisOf(3, [&] {
                 LMSConfig config(dir.path(), static_cast<BallotixSettings *>(nullptr));
                 for (int i = 0; i < n; ++i)
                     checksum += config.getCourseOfferingCaption().size() + (config.isShowCourseID() ? 1 : 0);
             });
         }},
        {"lmsconfig_root_attributes", 125,
         [&](int n) {
             writeSettled(resources + QStringLiteral("/Config.xml"), configOfRootAttributes(n));
             return bestMillisOf(3, [&] {
                 LMSConfig config(dir.path(), static_cast<BallotixSettings *>(nullptr));
                 checksum += config.getCourseOfferingCaption().size();
             });
         },
         3},
        {"sheet_names_of_one_name", 20000,
         [&](int n) {
             return bestMillisOf(3, [&] {
                 DLSessionSummary::SheetNames taken;
                 for (int i = 1; i <= n; ++i)
                     checksum +=
                         DLSessionSummary::sheetName(QStringLiteral("What is the answer?"), i, taken).size();
             });
         }},
        {"typed_question_distinct_responses", 20000,
         [&](int n) {
             const QString name = QStringLiteral("L2401011000.xml");
             const QString path = course + QStringLiteral("/SessionData/") + name;
             writeSettled(path, distinctTypedResponses(n));
             return bestMillisOf(3, [&] {
                 clsSession session(1, path, course, name);
                 checksum += session.getNumberOfStudents();
             });
         },
         3},
        {"demographics_import_of_new_titles", 1000,
         [&](int n) {
             write(oldDemographics, demographicsOfNewTitles(n));
             return bestMillisOf(3, [&] {
                 QFile::remove(bank);
                 QFile::copy(QStringLiteral(SEED_BANK), bank);
                 QFile::setPermissions(bank, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                 demographics.portFromXmlToDatabase(oldDemographics);
                 int nextId = 0;
                 checksum += demographics.getSeedQuestions(nextId).size() + nextId;
             });
         }},
        {"demographics_titles_of_ids", 2000,
         [&](int n) {
             QList<DemographicsQuestion> list;
             QStringList ids;
             for (int i = 0; i < n; ++i) {
                 DemographicsQuestion q;
                 q.seedId = QString::number(1000 + i);
                 q.title = QStringLiteral("Title %1").arg(i);
                 q.captions =
                     QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QString(), QString()};
                 list << q;
                 ids << q.seedId;
             }
             demographics.saveSelectedQuestions(list, {});
             return bestMillisOf(3, [&] { checksum += demographics.getQuestionTitle(ids).size(); });
         }},
    };
    for (const Growth &growth : growths) {
        double ms[4] = {};
        for (int k = 0; k <= growth.doublings; ++k) {
            ms[k] = growth.millisAt(growth.n << k);
            std::printf("%s_%d_ms: %.1f\n", growth.name, growth.n << k, ms[k]);
        }
        std::printf("ratio: %.2f (%s: ms at %d over ms at %d)\n", ms[1] / ms[0], growth.name, 2 * growth.n,
                    growth.n);
        std::printf("ratio: %.2f (%s: ms at %d over ms at %d)\n", ms[2] / ms[0], growth.name, 4 * growth.n,
                    growth.n);
        if (growth.doublings == 3)
            std::printf(
                "ratio: %.2f (%s: ms per doubling from %d to %d, the cube root of ms at %d over ms at "
                "%d)\n",
                std::cbrt(ms[3] / ms[0]), growth.name, growth.n, 8 * growth.n, 8 * growth.n, growth.n);
    }
    std::printf("checksum: %lld\n", checksum);
    return 0;
}
