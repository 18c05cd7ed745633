// The LMS side of the Ballotix plug-in for Moodle and Sakai sites, and of
// the building block of a Blackboard site, on a loopback TLS server: form
// POSTs to the plug-in's pages, each checked for its log-in, method and
// password or its key digest, recorded, and answered from a script or with
// the site's data. A Blackboard site reads Base64 field values and answers
// Base64 XML. Written from the protocol, sharing nothing with the clients.
#pragma once

#include "support/loopbackhttpserver.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

struct PluginRequest
{
    // "authenticate", "courses", "students", "gradebook"; on Blackboard the
    // page's name: "getCourses", "getRoster", "putGrades", "getVerifyUser",
    // "getUser". Empty for an unknown page.
    QString operation;
    QString courseId;
    // The form's fields, decoded, in the order sent.
    QList<QPair<QString, QString>> fields;
    QByteArray body;
    // Why the credentials were refused; empty when accepted.
    QString refusal;

    QString field(const QString &name) const;
    // A Blackboard field's value, Base64-decoded to UTF-8 text.
    QString decoded(const QString &name) const;
    QStringList fieldNames() const;
};

class PluginPeer : public QObject
{
    Q_OBJECT
public:
    enum class Site { Moodle, Sakai, Blackboard };

    explicit PluginPeer(Site site, QObject *parent = nullptr);

    bool start(const TestCertificateAuthority &ca);
    // The LMS address: the server's, then basePath (no "/" at the end).
    QString lmsUrl() const;
    static QString basePath() { return QStringLiteral("/lms"); }

    // The next request of this operation gets answer, whatever its
    // credentials; answers of one operation are played in turn.
    void script(const QString &operation, const LoopbackAnswer &answer);
    // Every answer waits this long before it goes out.
    void setLatency(int ms) { latencyMs = ms; }

    // A 200 answer holding xml in Base64, as the building block answers.
    static LoopbackAnswer base64Answer(const QByteArray &xml);
    // The building block's error document of that code, in Base64.
    static LoopbackAnswer errorAnswer(const QByteArray &code);

    const QList<PluginRequest> &requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    LoopbackHttpServer &server() { return server_; }

    // The account the site knows; the shared key is blank when the site
    // takes passwords.
    QString login = QStringLiteral("teacher");
    QString password = QStringLiteral("pass word+&=");
    QString sharedKey;
    QString instructorKey;
    // The folder below "webapps/" the building block is installed in.
    QString folder = QStringLiteral("zor-ballotix-bb_bb60");
    // What the site answers once the credentials pass (Blackboard: in Base64).
    QByteArray verifyXml = "<user><status>verified</status></user>";
    // Blackboard: "<coursemembership>" of "<course id name published>" and
    // "<roster>" of "<member userType firstname lastname id clickerid>";
    // the plug-ins: "<courses>" and "<students>" of "<student ...>".
    QByteArray coursesXml = "<courses/>";
    QByteArray rosterXml = "<students/>";
    QByteArray uploadReply;
    // The "id" of every "user" of the grade documents received, in order.
    QStringList gradedIds;
    // The site's users by id: when set, the upload reply is the plug-in's
    // own, each user of another id refused as not enrolled.
    QSet<QString> enrolledIds;
    // Seconds the digest's time stamp may differ from the peer's clock.
    int clockSlack = 120;

signals:
    void requestRecorded();

private:
    LoopbackAnswer handle(const LoopbackRequest &request);
    QString checkCredentials(const PluginRequest &request) const;
    QString checkBlackboardCredentials(const PluginRequest &request) const;
    QString blackboardOperation(const QString &target) const;
    LoopbackAnswer refusedAnswer() const;
    // Records the users of a grade document; the reply's XML.
    QByteArray takeGrades(const QString &document);

    Site site;
    LoopbackHttpServer server_;
    QList<PluginRequest> requests_;
    QMap<QString, QList<LoopbackAnswer>> scripted;
    int latencyMs = 0;
};
