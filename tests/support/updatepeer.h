// The update server's side for the updater's tests, over TLS with the test
// certificate authority: the update description with its Ed25519 signature
// beside it ("<file>.xml.sig", Base64), the unpacking tool and packages. The
// signing key is made by the test run. Any path can be given another
// answer (an error page, a truncated or dropped reply, a stall), and the
// hostile server's answers are made here: a huge reply, one that stalls
// after some bytes, descriptions in other encodings or of older versions,
// zip bombs and archives naming one file twice.
#pragma once

#include "support/loopbackhttpserver.h"

#include <QByteArray>
#include <QMap>
#include <QSslConfiguration>
#include <QString>

#include <memory>

// An Ed25519 key pair made with OpenSSL's EVP.
class Ed25519TestKey
{
public:
    Ed25519TestKey();
    ~Ed25519TestKey();
    Ed25519TestKey(const Ed25519TestKey &) = delete;
    Ed25519TestKey &operator=(const Ed25519TestKey &) = delete;

    bool isValid() const { return key != nullptr; }
    // Base64 of the 32 raw bytes of the public key.
    QString publicKeyBase64() const;
    // Base64 of the 64-byte signature of data.
    QByteArray sign(const QByteArray &data) const;

private:
    struct evp_pkey_st *key = nullptr;
};

struct UpdateOffer
{
    QString version = QStringLiteral("7.29.0");
    QString date = QStringLiteral("2024-03-07");
    QString packageUrl;
    QString sha256;
    QString os = QStringLiteral("win");
    int sizekB = 100000;
    int packageSizekB = 50000;
    bool available = true;
    QString preamble = QStringLiteral("A better release.");
    // The encoding the description is declared and written in ("UTF-8",
    // "ISO-8859-1", "UTF-16").
    QByteArray encoding = "UTF-8";
};

class UpdatePeer
{
public:
    static inline const QByteArray descriptionPath = "/bx7files/ballotix/QA/ballotix-QA-133.xml";
    static inline const QByteArray signaturePath = "/bx7files/ballotix/QA/ballotix-QA-133.xml.sig";
    static inline const QByteArray toolPath = "/bx7files/ballotix/winUtil/7z.exe";

    bool start(QString *error);

    // "127.0.0.1:port": the update host setting of the code under test.
    QString host() const { return server.hostAndPort(); }
    QSslConfiguration clientTls() const;
    QString publicKeyBase64() const { return key.publicKeyBase64(); }

    // The description served; its signature is made from it unless the
    // test answers the signature path itself.
    void setDescription(const QByteArray &xml) { description = xml; }
    // Serves bytes under "/files/<name>"; returns its HTTPS address.
    QString addFile(const QString &name, const QByteArray &bytes);
    // A description offering one package (the other fields as given).
    static QByteArray offerXml(const UpdateOffer &offer);
    static QByteArray noUpdateXml();

    // An answer of size bytes that begins with start and goes on with
    // blanks, sent as the client takes it; with or without a
    // "Content-Length" announcing it.
    static LoopbackAnswer hugeAnswer(const QByteArray &start, qint64 size, bool withLength);
    // The body's first `after` bytes, then nothing while the connection
    // stays open.
    static LoopbackAnswer stallingAnswer(const QByteArray &body, qint64 after);
    // A zip archive whose one entry unpacks to unpackedBytes of zeros.
    static QByteArray zipBomb(qint64 unpackedBytes);
    // A zip archive of (name, bytes) entries, as given: names may repeat.
    static QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries);

    // Requests whose path (the query cut off) is path.
    int count(const QByteArray &path) const;
    QList<LoopbackRequest> requestsTo(const QByteArray &path) const;

    TestCertificateAuthority ca;
    LoopbackHttpServer server;
    Ed25519TestKey key;
    QByteArray description;
    QByteArray tool = "tool bytes";
    QMap<QByteArray, QByteArray> files;
    // Answers that take the place of the served ones, by path.
    QMap<QByteArray, LoopbackAnswer> overrides;
};
