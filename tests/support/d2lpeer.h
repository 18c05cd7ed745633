// A Brightspace stand-in for the D2L client's tests, over TLS with the test
// CA: it checks each request's signatures by its own HMAC (no code shared
// with the client), pages its lists by bookmark, serves the token page of
// the browser log-in, and keeps grade objects and grade values. A
// registration-search peer answers remote IDs per user name.
#pragma once

#include "support/loopbackhttpserver.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>

struct D2LPeerRequest
{
    QByteArray method;
    // Decoded path, without the query.
    QString path;
    // The raw path as sent, each segment still encoded.
    QByteArray rawPath;
    // Query items as decoded values.
    QMap<QString, QString> query;
    QByteArray body;
    QByteArray authorization;
    QByteArray contentType;
    bool signatureOk = false;
};

class D2LPeer : public QObject
{
    Q_OBJECT
public:
    explicit D2LPeer(QObject *parent = nullptr);

    // Starts TLS with the CA's server certificate.
    bool start(const TestCertificateAuthority &ca);
    QString lmsUrl() const; // "https://127.0.0.1:port/"

    // HMAC-SHA-256 in the query's URL-safe base64 form.
    static QString signature(const QByteArray &message, const QByteArray &key);

    QString appId = QStringLiteral("TestAppId0123456789abc");
    QString appKey = QStringLiteral("TestAppKey-0123456789_");
    QString userId = QStringLiteral("UserId4711");
    QString userKey = QStringLiteral("UserKey-secret_0815");
    // A further parameter the token page adds after the user key.
    QString extraCallbackParameter;

    // Lists served page by page, pageSize items a page. A bookmark names
    // where the next page starts and holds characters a query must encode.
    int pageSize = 2;
    QJsonArray enrollments;
    QMap<QString, QJsonArray> sections;           // course id -> sections
    QMap<QString, QJsonArray> sectionEnrollments; // section id -> user ids
    QMap<QString, QJsonArray> classLists;         // course id -> users
    QMap<QString, QJsonArray> gradeObjects;       // course id -> grade objects
    // course id -> student key -> grade values
    QMap<QString, QMap<QString, QJsonArray>> gradeValues;
    int nextGradeObjectId = 900;

    // Answers 500 to the n-th request (1-based) whose path starts so.
    void failRequest(const QString &pathStart, int n);
    // Answers this body, as text/html, to every request of this method.
    QByteArray htmlReplyTo;
    QByteArray htmlMethod;
    // Each answer is held this long (0: at once).
    int latencyMs = 0;

    QList<D2LPeerRequest> requests;
    QList<D2LPeerRequest> requestsTo(const QByteArray &method, const QString &pathStart = QString()) const;
    int badSignatures = 0;
    // POST and PUT bodies refused for not being labelled JSON.
    int wrongContentTypes = 0;
    // Lists that never end: a new bookmark each page, or the same one again.
    enum class EndlessPaging { No, NewBookmarks, Repeat };
    EndlessPaging endlessPaging = EndlessPaging::No;
    LoopbackHttpServer server;

signals:
    void requestHandled();

private:
    LoopbackAnswer handle(const LoopbackRequest &request);
    LoopbackAnswer paged(const QJsonArray &items, const D2LPeerRequest &request, bool wrapped);
    LoopbackAnswer tokenPage(const D2LPeerRequest &request);
    LoopbackAnswer grades(const D2LPeerRequest &request, const QStringList &parts);
    bool signedCorrectly(const D2LPeerRequest &request) const;

    QMap<QString, QPair<int, int>> failures; // path start -> (n, seen)
};

// The registration service's search: remote IDs of the user names asked for.
class RegistrationSearchPeer : public QObject
{
    Q_OBJECT
public:
    explicit RegistrationSearchPeer(QObject *parent = nullptr);
    bool start(const TestCertificateAuthority &ca);
    // The global settings that send the search here.
    QByteArray globalConfig() const;

    struct Remote
    {
        QString clickerId;
        bool disabled = false;
    };
    QMap<QString, QList<Remote>> remotesByUserName;
    // Answer the remote's owner by this instead of the user name asked.
    QMap<QString, QString> answerAs;
    bool refuse = false;
    QList<QStringList> searches; // the names of each search
    LoopbackHttpServer server;
};
