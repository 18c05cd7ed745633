// A score upload to the Moodle plug-in peer, one student per document as the
// sync dialog sends it, with the peer answering after a fixed latency:
// requests, bytes and wall time with the unregistered students' zero rows
// off and on, each against as many bare requests to the same peer in the
// same run.
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "gradebook/model/coursegradebook.h"
#include "lms/moodleintegrator.h"
#include "support/pluginpeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// These own a remote; withoutRemote comes on top of them, so the roster has 330 students while the
// score table has 300 rows.
constexpr int students = 300;
constexpr int sessions = 3;
constexpr int withoutRemote = 30;
constexpr int latencyMs = 20;

// False on a short write as well as on a failed open. The folder must already exist, since QFile
// creates none.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The roster, with the last students owning no remote.
bool writeCourse(const QString &course)
{
    // Makes the course folder along with SessionData, so both files written below can be opened.
    QDir().mkpath(course + QStringLiteral("/SessionData"));
    QByteArray roster = "! Lastname, Firstname, StudentID\r\n";
    QByteArray registrations;
    // Numbers 0 to 299 get a registration as well, 300 to 329 a roster line only. Student 10, for
    // instance, owns remote 1A00000A.
    for (int s = 0; s < students + withoutRemote; ++s) {
        const QByteArray n = QByteArray::number(s);
        roster += "Last" + n + ", First" + n + ", s" + n + "\r\n";
        if (s < students)
            registrations +=
                "\"#" + QByteArray::number(0x1A000000 + s, 16).toUpper() + "\",\"s" + n + "\"\r\n";
    }
    return writeFile(course + QStringLiteral("/roster.txt"), roster) &&
           writeFile(course + QStringLiteral("/SessionData/RemoteID.csv"), registrations);
}

// Fills both maps by key: scores holds the header at 0 and the students from 1 on, sessionInfo the
// sessions from 1 on. A row has to keep the header's order: 4 identity columns, 3 per session and
// the aggregate, 14 in all.
void uploadTables(QMap<int, QStringList> &scores, QMap<int, QStringList> &sessionInfo)
{
    QStringList header{"Last", "First", "ID", "Remote"};
    for (int n = 1; n <= sessions; ++n) {
        header << QStringLiteral("%1_Total").arg(n) << QStringLiteral("%1_Perf").arg(n)
               << QStringLiteral("%1_Part").arg(n);
        sessionInfo.insert(n, {"12", QStringLiteral("Session %1").arg(n), "10", "2", "02/14/2019"});
    }
    header << "Aggregate_Total";
    scores.insert(0, header);
    for (int s = 0; s < students; ++s) {
        QStringList row{QStringLiteral("Last%1").arg(s), QStringLiteral("First%1").arg(s),
                        QStringLiteral("s%1").arg(s), QString::number(0x1A000000 + s, 16).toUpper()};
        double total = 0;
        for (int n = 1; n <= sessions; ++n) {
            // Stays within 0 to 10 and varies by student and session: student 1 in session 1 gets
            // 8, so that session's cells start with 10.00 and 8.00.
            const double perf = (s * 7 + n) % 11;
            // The third cell is text instead of a number where s + n is a multiple of nine, as for
            // student 8 in session 1.
            row << QString::number(perf + 2, 'f', 2) << QString::number(perf, 'f', 2)
                << ((s + n) % 9 == 0 ? QStringLiteral("NV") : QStringLiteral("2.00"));
            total += perf + 2;
        }
        row << QString::number(total, 'f', 2);
        scores.insert(s + 1, row);
    }
}

struct Figures
{
    int requests = 0;
    qint64 bytes = 0;
    double ms = 0;
    bool ok = true;
};

// Sends the table through a client of its own and waits for each document before the next, so the
// time is that of a sequential upload. ok turns false on an error signal or on a request the peer
// refused.
Figures upload(PluginPeer &peer, CourseGradebook &gradebook, const QSslConfiguration &tls, bool zeroRows)
{
    QMap<int, QStringList> scores, sessionInfo;
    uploadTables(scores, sessionInfo);
    AdminWizardConfig config;
    config.UploadUnRegisteredStudentsAsZero = zeroRows;
    MoodleIntegrator client(&gradebook, config, 0);
    client.communication.setSslConfiguration(tls);
    client.setLmsUrl(peer.lmsUrl());
    client.setUserName(peer.login);
    client.setPassword(peer.password);

    Figures figures;
    // The signals are connected before the first upload, and they must arrive while exec() runs: a
    // quit() that comes earlier does not end a later exec().
    QEventLoop loop;
    QObject::connect(&client, &LMSIntegrator::on_completedGradesUpload, &loop, &QEventLoop::quit);
    QObject::connect(&client, &LMSIntegrator::on_errReturnedGradesUpload, &loop, [&] {
        figures.ok = false;
        loop.quit();
    });
    // The peer is shared by both passes and the bare requests, so its record is emptied to count
    // this upload alone.
    peer.clearRequests();
    QElapsedTimer clock;
    clock.start();
    int row = 1;
    // Nothing here changes row; the loop moves on only because uploadGrades advances it. Key 0 is
    // the header, so the last row is scores.size() - 1.
    while (row < scores.size() && figures.ok) {
        if (client.uploadGrades(scores, sessionInfo, QStringLiteral("C-1"), row, 1, false) !=
            QLatin1String("504"))
            break;
        loop.exec();
    }
    // Taken before the requests are summed, which keeps the bookkeeping out of the time.
    figures.ms = double(clock.nsecsElapsed()) / 1e6;
    for (const PluginRequest &request : peer.requests()) {
        figures.bytes += request.body.size();
        figures.ok = figures.ok && request.refusal.isEmpty();
    }
    figures.requests = peer.requests().size();
    return figures;
}

// The same number of form posts carrying the log-in fields alone.
double bareRequests(PluginPeer &peer, const QSslConfiguration &tls, int count)
{
    HttpCommunication http;
    http.setSslConfiguration(tls);
    const QString url = peer.lmsUrl() + QStringLiteral("/blocks/ballotix/rest.php/authenticate");
    const QMap<QString, QString> fields{{"_login", peer.login}, {"_password", peer.password}};
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
        http.post(url, fields, QString(), nullptr, QString());
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, which picks its platform plug-in on construction; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QString course = dir.filePath(QStringLiteral("Classes/Bench"));
    if (!writeCourse(course))
        return 1;
    TestCertificateAuthority ca;
    QString error;
    if (!ca.create(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the list of authorities in this copy, so a client given it accepts the peer's
    // certificate through the authority made above. The default configuration stays as it was.
    tls.setCaCertificates({ca.caCertificate});
    PluginPeer peer(PluginPeer::Site::Moodle);
    if (!peer.start(ca))
        return 1;
    peer.setLatency(latencyMs);

    BallotixVariables variables;
    BallotixSettings settings(&variables);
    settings.setCurrentCoursePath(course);
    settings.setCms(1);
    CourseGradebook gradebook(&settings, &variables, nullptr);
    // The roster must yield exactly the 30 students without a remote, or the two passes would not
    // differ by the intended zero rows.
    if (!gradebook.loadRosterAndRegistration() ||
        gradebook.getUnregisteredStudentInfo().size() != withoutRemote)
        return 1;

    std::printf("students: %d\nsessions: %d\nlatency_ms: %d\n", students, sessions, latencyMs);
    for (const bool zeroRows : {false, true}) {
        const char *name = zeroRows ? "zero_rows_on" : "zero_rows_off";
        // Side by side, so a loaded machine slows both alike.
        const Figures figures = upload(peer, gradebook, tls, zeroRows);
        // Runs after the upload because it needs that pass's request count.
        const double bareMs = bareRequests(peer, tls, figures.requests);
        if (!figures.ok)
            return 1;
        std::printf("%s_requests: %d\n%s_bytes: %lld\n%s_ms: %.1f\n%s_bare_ms: %.1f\n", name,
                    figures.requests, name, static_cast<long long>(figures.bytes), name, figures.ms, name,
                    bareMs);
        // The peer's latency is in both times, so 1.000 would mean that the upload took no longer
        // than its bare requests.
        std::printf("ratio: %.3f (upload, zero rows %s, over as many bare requests)\n", figures.ms / bareMs,
                    zeroRows ? "on" : "off");
    }
    return 0;
}
