// The cloud polling service's REST side for the cloud client's tests, over
// TLS with the test CA. It checks every signed request by its own HMAC-SHA1
// over "M,C,T,N,D" (no code shared with the client): the body digest, the
// content type, the date and the "SRVN " user id and signature. Its answers
// come from the accounts it keeps and the JSON fixtures of cloudpeer/;
// scripted answers (status, body, delay, silence) take precedence. Every
// request is recorded.
#pragma once

#include "support/loopbackhttpserver.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <QUuid>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct CloudPeerRequest
{
    QByteArray method;
    // Decoded path without the query.
    QString path;
    // The target as sent: path and encoded query.
    QByteArray target;
    QUrlQuery query;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
    // Carried an Authorization header; and it held.
    bool isSigned = false;
    bool signatureOk = false;
    // Why a signed request was refused; empty when it held.
    QString problem;
    QUuid userId;

    QJsonObject json() const;
    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
};

class CloudPeer : public QObject
{
    Q_OBJECT
public:
    struct Account
    {
        QString email;
        QString password;
        QString firstName;
        QString lastName;
        QUuid userId = QUuid::createUuid();
        QUuid secKey = QUuid::createUuid();
    };

    // A scripted answer for requests of this method whose path starts with
    // the given text, for the next `times` requests (-1: all).
    struct Script
    {
        int status = 200;
        QByteArray body;
        // The answer is sent this long after the request (0: at once).
        int delayMs = 0;
        // No answer at all.
        bool silent = false;
        // Answered when the test calls server.releaseHeld().
        bool held = false;
        int times = -1;
        // Further headers of the answer (a redirect's "Location", say).
        QList<QPair<QByteArray, QByteArray>> headers = {};
        // No "Content-Length": the body ends when the connection closes.
        bool withoutLength = false;
    };

    explicit CloudPeer(QObject *parent = nullptr);

    bool start(const TestCertificateAuthority &ca);
    // "127.0.0.1:port".
    QString host() const { return server.hostAndPort(); }
    // The NIMB elements of "global_config.xml" that send every cloud service
    // here.
    QByteArray globalConfig() const;

    Account &addAccount(const QString &email, const QString &password, const QString &firstName = QString(),
                        const QString &lastName = QString());
    QList<Account> accounts;

    void script(const QByteArray &method, const QString &pathStart, const Script &answer);
    void clearScripts()
    {
        std::lock_guard<std::mutex> lock(guard);
        scripts.clear();
    }

    // Fixtures, read from cloudpeer/ at construction.
    QJsonArray disciplines;
    QJsonArray primaryRoles;
    QJsonArray institutions;
    QJsonArray roster;
    QJsonArray answers;
    QJsonObject privacy;
    // What the service holds: courses by id (the fixture's, and created
    // ones), sessions, questions and attachments (with their content type).
    QMap<QString, QJsonObject> courses;
    QStringList sessions;
    QMap<QString, QJsonObject> questions;
    QMap<QString, QPair<QByteArray, QByteArray>> attachments;
    static QJsonValue fixture(const QString &name);

    // Base64 HMAC-SHA1 of text keyed by the secret key's 16 bytes.
    static QByteArray signature(const QByteArray &text, const QUuid &secKey);
    // How far the Date header may be from the peer's clock.
    int dateToleranceSecs = 300;

    QList<CloudPeerRequest> requests;
    // An empty method: every method.
    QList<CloudPeerRequest> requestsTo(const QByteArray &method, const QString &pathStart = QString()) const;
    // For a test whose peer runs on a thread of its own (CloudPeerThread):
    // the scripts, the recorded requests and the answers fixture are guarded
    // by one lock, taken by the peer for each request it handles.
    int countRequests(const QByteArray &method, const QString &pathStart = QString()) const
    {
        return requestsTo(method, pathStart).size();
    }
    void setAnswers(const QJsonArray &value);
    // The answers the service has taken by the time a question's end
    // arrives: that end makes them the answers fetched from then on
    // (setAnswers drops them).
    void setAnswersAtEnd(const QJsonArray &value);
    // Sends the answers kept back with `held`, from any thread.
    void releaseHeldSoon();
    int badSignatures = 0;
    LoopbackHttpServer server;

signals:
    void requestHandled();
    void releaseHeldAsked();

private:
    struct Scripted
    {
        QByteArray method;
        QString pathStart;
        Script answer;
    };

    LoopbackAnswer handle(const LoopbackRequest &raw);
    LoopbackAnswer route(const CloudPeerRequest &request);
    LoopbackAnswer login(const CloudPeerRequest &request);
    LoopbackAnswer createAccount(const CloudPeerRequest &request);
    LoopbackAnswer courseResource(const CloudPeerRequest &request, const Account &account);
    LoopbackAnswer sessionResource(const CloudPeerRequest &request);
    LoopbackAnswer registrationService(const CloudPeerRequest &request);
    void checkSignature(CloudPeerRequest &request) const;
    const Account *accountOf(const QUuid &userId) const;

    QList<Scripted> scripts;
    QJsonArray answersAtEnd;
    bool answersChangeAtEnd = false;
    mutable std::mutex guard;
};

// The cloud peer on a thread of its own, made and ended there, so that the
// code under test may block any of its threads (the GUI thread waiting for
// a collecting thread, say) while the peer answers. setUp runs on the peer's
// thread before it listens (accounts, fixtures).
class CloudPeerThread
{
public:
    CloudPeerThread() = default;
    ~CloudPeerThread();
    bool start(const TestCertificateAuthority &ca, std::function<void(CloudPeer &)> setUp = {});
    CloudPeer *peer = nullptr;

private:
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ready;
    bool started = false;
    bool listening = false;
    QObject *loop = nullptr;
};

// Answers in the service's forms.
LoopbackAnswer cloudJson(const QJsonValue &value, int status = 200);
LoopbackAnswer cloudError(int status, int code, const QString &desc);
