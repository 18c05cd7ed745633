// A small HTTP/1.1 server on 127.0.0.1 for the network clients' tests, plain
// or over TLS with a certificate made at test time. Each request is answered
// by a handler the test gives; a request answered with `stall` gets no reply
// until the server goes, one answered with `held` gets its answer when the
// test calls releaseHeld(); `truncateAt` sends the full length in the headers
// but only that many body bytes, `drop` closes the connection unanswered,
// `stallAt` sends that many body bytes and then nothing, keeping the
// connection open. `fillTo` pads the body with `fill` up to that many bytes,
// written as the client takes them, so that a huge answer costs the server
// little memory. Connections close after each answer.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

struct LoopbackRequest
{
    QByteArray method;
    // The request target exactly as sent: path and encoded query.
    QByteArray target;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    // As many bytes as "Content-Length" says.
    QByteArray body;
};

struct LoopbackAnswer
{
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool stall = false;
    bool held = false;
    // No "Content-Length": the body ends when the connection closes.
    bool withoutLength = false;
    int truncateAt = -1;
    bool drop = false;
    qint64 stallAt = -1;
    qint64 fillTo = -1;
    char fill = ' ';

    static LoopbackAnswer ok(const QByteArray &body, const QByteArray &type = "text/plain")
    {
        LoopbackAnswer a;
        a.body = body;
        a.headers << qMakePair(QByteArray("Content-Type"), type);
        return a;
    }
    static LoopbackAnswer status500()
    {
        LoopbackAnswer a;
        a.status = 500;
        a.reason = "Internal Server Error";
        a.body = "failed";
        return a;
    }
    static LoopbackAnswer redirect(const QByteArray &location)
    {
        LoopbackAnswer a;
        a.status = 302;
        a.reason = "Found";
        a.headers << qMakePair(QByteArray("Location"), location);
        return a;
    }
};

class LoopbackHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    using Handler = std::function<LoopbackAnswer(const LoopbackRequest &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    // Listens on 127.0.0.1 on a free port; with a certificate and key, speaks TLS.
    bool start();
    bool startTls(const QSslCertificate &certificate, const QSslKey &key);

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // "http://127.0.0.1:port" or "https://127.0.0.1:port".
    QUrl baseUrl() const;
    // "127.0.0.1:port".
    QString hostAndPort() const;
    const QList<LoopbackRequest> &requests() const { return requests_; }
    // Connections whose TLS handshake failed.
    int handshakeFailures() const { return handshakeFailures_; }
    // Body bytes handed to the sockets, of every answer so far.
    qint64 bodyBytesSent() const { return bodyBytesSent_; }
    // Sends the answers kept back with `held`, oldest first: all of them, or
    // the first count.
    void releaseHeld(int count = -1);

signals:
    void requestSeen();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const LoopbackAnswer &answer);
    // Writes a filled or stalling body piece by piece as the socket drains.
    void stream(QTcpSocket *socket, const LoopbackAnswer &answer);

    Handler handler_;
    QList<LoopbackRequest> requests_;
    QSslCertificate certificate_;
    QSslKey key_;
    QList<QPair<QPointer<QTcpSocket>, LoopbackAnswer>> held_;
    bool tls_ = false;
    int handshakeFailures_ = 0;
    qint64 bodyBytesSent_ = 0;
};

// A certificate authority of the test run and a server certificate for
// 127.0.0.1 / localhost signed by it, made by the openssl tool in a temporary
// folder; a self-signed certificate for the same names as well.
class TestCertificateAuthority
{
public:
    bool create(QString *error);
    // Adds the authority to what the program's requests trust by default.
    void trustByDefault() const;

    QSslCertificate caCertificate;
    QSslCertificate serverCertificate;
    QSslKey serverKey;
    QSslCertificate selfSignedCertificate;
    QSslKey selfSignedKey;

private:
    bool run(const QStringList &arguments, QString *error);
    QTemporaryDir dir_;
};
