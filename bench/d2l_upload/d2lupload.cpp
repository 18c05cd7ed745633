// A Brightspace grade upload of 300 students and 3 sessions against the D2L
// peer answering each request after 20 ms, against the same requests sent
// bare to the same peer: what the upload adds over its requests' cost.
#include "lms/d2lintegrator.h"
#include "support/d2lpeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int students = 300;
constexpr int sessionCount = 3;
constexpr int latencyMs = 20;

struct Upload
{
    // Row 0 holds the captions and rows 1 to 300 one student each, with cells in caption order.
    QMap<int, QStringList> scores;
    // Keyed by session number from 1, the same number that starts the session's score caption.
    QMap<int, QStringList> sessions;
};

Upload tables()
{
    Upload u;
    QStringList captions{"Last Name", "First Name", "Student ID", "Remote ID"};
    for (int s = 1; s <= sessionCount; ++s) {
        // The caption for session 2 is "2_Total" and its details are stored under key 2, so the
        // two tables must be filled with the same numbers.
        captions << QStringLiteral("%1_Total").arg(s);
        u.sessions.insert(s, {"10.00", QStringLiteral("Session %1").arg(s), "10.00", "0.00", "01/15/2024"});
    }
    u.scores.insert(0, captions);
    for (int i = 1; i <= students; ++i) {
        // Both ids derive from the row number and are therefore unique: row 10 has student ID 1010
        // and remote ID 1000000A.
        QStringList row{QStringLiteral("Last%1").arg(i), "First", QString::number(1000 + i),
                        QString::number(0x10000000 + i, 16).toUpper()};
        // Scores run from 0.50 to 9.50 and differ between neighbouring sessions: student 9 gets
        // 0.50 in session 1 and 1.50 in session 2.
        for (int s = 1; s <= sessionCount; ++s)
            row << QString::number(double((i + s) % 10) + 0.5, 'f', 2);
        u.scores.insert(i, row);
    }
    return u;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
    QTemporaryDir dir;
    // The configuration file is named by a relative path, so the working directory must change
    // before it is written.
    QDir::setCurrent(dir.path());
    // Session names go up as they are, without the date.
    QDir().mkpath(QStringLiteral("Resources"));
    QFile global(QStringLiteral("Resources/global_config.xml"));
    if (!global.open(QIODevice::WriteOnly))
        return 1;
    global.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BallotixGlobalSettings>\n<LmsIntegration>\n"
                 "<gradeUploadUseSessionNameOnly>true</gradeUploadUseSessionNameOnly>\n</LmsIntegration>\n"
                 "</BallotixGlobalSettings>\n");
    // Closing flushes the buffered text, so the file is complete on disk before the client is
    // created.
    global.close();

    TestCertificateAuthority ca;
    QString error;
    if (!ca.create(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The peer starts with this authority, so its certificate has to be among those accepted here.
    // The same configuration goes to the upload client and to the bare sender, which keeps the TLS
    // setup equal on both sides of the ratio.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({ca.caCertificate});
    D2LPeer peer;
    peer.latencyMs = latencyMs;
    if (!peer.start(ca))
        return 1;

    // The application id and key, and below the user id and key, are taken from the peer itself,
    // so that both ends work with the same signing keys.
    AdminWizardConfig config;
    config.D2LUseCustomKeys = true;
    config.D2LApplicationID = peer.appId;
    config.D2LApplicationKey = peer.appKey;
    D2LIntegrator client(nullptr, config, 0);
    client.setSslConfiguration(tls);
    client.setLmsUrl(peer.lmsUrl());
    client.setD2LUserId(peer.userId);
    client.setD2LUserKey(peer.userKey);

    // The upload, driven as the sync dialog drives it.
    const Upload upload = tables();
    // Shared by the first call and the calls made from the handler, which also tests it to decide
    // whether the upload is over.
    int counter = 0;
    QEventLoop done;
    // The upload is a chain of calls: each completed signal either starts the next uploadGrades or
    // ends the loop. It ends when the signal carries rows, or when the counter exceeds the 301
    // rows of the score table, captions included.
    QObject::connect(&client, &LMSIntegrator::on_completedGradesUpload, &client,
                     [&](QList<QStringList> rows) {
                         if (!rows.isEmpty() || counter > upload.scores.size())
                             done.quit();
                         else
                             client.uploadGrades(upload.scores, upload.sessions, "12", counter, 0, false);
                     });
    // An error or an upload without scores ends the loop too; otherwise exec could go on waiting
    // for a completed signal.
    QObject::connect(&client, &LMSIntegrator::on_errReturnedGradesUpload, &done, &QEventLoop::quit);
    QObject::connect(&client, &LMSIntegrator::on_noScoresToUpload, &done, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    client.uploadGrades(upload.scores, upload.sessions, "12", counter, 0, false);
    done.exec();
    const double uploadMs = timer.nsecsElapsed() / 1e6;
    // Both counts are read before the bare pass, whose requests reach the same peer and would be
    // added to them. The list is copied for the same reason: the loop below needs the upload's
    // requests only.
    const int requests = peer.requests.size();
    const int values = peer.requestsTo("PUT", "/d2l/api/le/1.4/12/grades/9").size();

    // The same requests again, bare: signed, sent one after the other and
    // waited for, without the upload's checks and bookkeeping.
    const QList<D2LPeerRequest> sent = peer.requests;
    HttpCommunication bare;
    bare.setSslConfiguration(tls);
    QEventLoop answered;
    // Success and failure quit the same loop, so a failed request does not keep a wait open.
    QObject::connect(&bare, &HttpCommunication::onRequestFinished, &answered, &QEventLoop::quit);
    QObject::connect(&bare, &HttpCommunication::onRequestFinishedWithErr, &answered, &QEventLoop::quit);
    timer.start();
    for (const D2LPeerRequest &request : sent) {
        // Drops the leading slash, so "/d2l/api" becomes "d2l/api" before the URL is built.
        const QString path = QString::fromLatin1(request.rawPath.mid(1));
        // The URL is built anew from the recorded method and path with the peer's user id and key,
        // so the signing work is part of the bare time as well.
        const QString url =
            client.buildUrlPath(QString::fromLatin1(request.method), path, peer.userId, peer.userKey);
        const QString body = QString::fromUtf8(request.body);
        if (request.method == "GET") {
            bare.get(url, "application/json", QString());
        } else if (request.method == "POST") {
            bare.post(url, {}, HttpCommunication::jsonContentType, nullptr, body);
        } else {
            bare.put(url, QString(), {}, HttpCommunication::jsonContentType, nullptr, body);
            answered.exec();
        }
    }
    const double bareMs = timer.nsecsElapsed() / 1e6;

    std::printf("students: %d\nsessions: %d\nlatency_ms: %d\n", students, sessionCount, latencyMs);
    std::printf("upload_requests: %d\ngrade_values_sent: %d\n", requests, values);
    std::printf("upload_ms: %.0f\nbare_requests_ms: %.0f\n", uploadMs, bareMs);
    // Read after both passes, so it covers the upload's requests and the bare ones.
    std::printf("bad_signatures: %d\n", peer.badSignatures);
    // A value of 1 would mean that the upload costs no more than its requests; 1.100 would mean a
    // tenth more wall time.
    std::printf("ratio: %.3f (upload wall time over the same requests sent bare)\n", uploadMs / bareMs);
    return 0;
}
