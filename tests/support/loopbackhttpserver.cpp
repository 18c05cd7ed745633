/*
 * Answers HTTP requests on the loopback address and makes the certificates its TLS side can
 * present. Each accepted connection gets its own socket, on which serve() gathers one request,
 * records it and asks the handler what to do. The reply then goes out through answer(), which
 * passes filled or stalling bodies to stream(), or waits in a list until releaseHeld(). Socket
 * signals drive all of this, so the server's thread has to run an event loop. The certificate part
 * works separately, by running openssl step by step in a temporary folder.
 */
#include "support/loopbackhttpserver.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QTcpServer(parent) {}

LoopbackHttpServer::~LoopbackHttpServer()
{
    close();
}

bool LoopbackHttpServer::start()
{
    tls_ = false;
    return listen(QHostAddress::LocalHost, 0);
}

bool LoopbackHttpServer::startTls(const QSslCertificate &certificate, const QSslKey &key)
{
    certificate_ = certificate;
    key_ = key;
    tls_ = true;
    // The certificate, key and mode are stored before listening because incomingConnection() reads
    // them for each new socket.
    return listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"),
                                              hostAndPort()));
}

QString LoopbackHttpServer::hostAndPort() const
{
    // The port is known only while listening; before a successful start serverPort() gives 0.
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

void LoopbackHttpServer::incomingConnection(qintptr descriptor)
{
    if (!tls_) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        serve(socket);
        return;
    }
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), socket,
            [this, socket](const QList<QSslError> &) {
                ++handshakeFailures_;
                socket->disconnectFromHost();
            });
    // Only a handshake error before encryption is counted, so a client that simply closes its
    // connection does not add to the number.
    connect(socket, &QAbstractSocket::errorOccurred, socket, [this, socket](QAbstractSocket::SocketError e) {
        if (!socket->isEncrypted() && e == QAbstractSocket::SslHandshakeFailedError)
            ++handshakeFailures_;
    });
    // The signals are connected before the handshake starts. With TLS, readyRead brings decrypted
    // bytes, so serve() treats both kinds of socket alike.
    serve(socket);
    socket->startServerEncryption();
}

void LoopbackHttpServer::serve(QTcpSocket *socket)
{
    // The lambda below shares ownership of this state, so it lasts from one readyRead to the next
    // and goes with the socket's connections.
    auto buffer = std::make_shared<QByteArray>();
    // One request a connection: what a client sends after it is not taken.
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer, answered] {
        if (*answered) {
            socket->readAll();
            return;
        }
        // A request may arrive in pieces: each call appends and parses again from the start,
        // returning early until headers and body are complete.
        buffer->append(socket->readAll());
        const int end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        LoopbackRequest request;
        // Splitting at the line feed leaves a carriage return, which trimmed() removes: "GET
        // /a?x=1 HTTP/1.1" gives method "GET" and target "/a?x=1".
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // A missing or unreadable length gives 0, which completes the request at the blank line
        // with an empty body.
        const int length = request.headers.value("content-length").toInt();
        // The 4 is the blank line's own bytes: with end 50 and length 10, the buffer must hold 64
        // bytes.
        if (buffer->size() - end - 4 < length)
            return;
        request.body = buffer->mid(end + 4, length);
        buffer->clear();
        *answered = true;
        requests_ << request;
        const LoopbackAnswer reply = handler_ ? handler_(request) : LoopbackAnswer::ok(QByteArray());
        // `held` is looked at before `stall`, so an answer with both set is kept for
        // releaseHeld().
        if (reply.held)
            held_ << qMakePair(QPointer<QTcpSocket>(socket), reply);
        else if (!reply.stall)
            answer(socket, reply);
        // Emitted last, so a slot already finds the request in requests() and a held answer ready
        // for release.
        emit requestSeen();
    });
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const LoopbackAnswer &answer)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    for (const auto &h : answer.headers)
        out += h.first + ": " + h.second + "\r\n";
    // Nothing has been written yet, so the client sees the connection close without a single reply
    // byte.
    if (answer.drop) {
        socket->abort();
        return;
    }
    // `fillTo` only lengthens: a 5-byte body with `fillTo` 1000 counts as 1000, with `fillTo` 3
    // still as 5.
    const qint64 length =
        answer.fillTo >= 0 ? std::max<qint64>(answer.fillTo, answer.body.size()) : answer.body.size();
    if (!answer.withoutLength)
        out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // This path takes precedence over `truncateAt`, which stream() does not look at.
    if (answer.fillTo >= 0 || answer.stallAt >= 0) {
        socket->write(out);
        stream(socket, answer);
        return;
    }
    // The length header was made from the full body: 10 bytes with `truncateAt` 4 announce 10,
    // send 4 and close.
    const QByteArray body = answer.truncateAt >= 0 ? answer.body.left(answer.truncateAt) : answer.body;
    bodyBytesSent_ += body.size();
    out += body;
    socket->write(out);
    socket->disconnectFromHost();
}

void LoopbackHttpServer::stream(QTcpSocket *socket, const LoopbackAnswer &answer)
{
    const qint64 length =
        answer.fillTo >= 0 ? std::max<qint64>(answer.fillTo, answer.body.size()) : answer.body.size();
    // With length 1000, `stallAt` 100 ends the sending at 100, while 2000 is capped to 1000 and
    // the answer finishes normally.
    const qint64 end = answer.stallAt >= 0 ? std::min(answer.stallAt, length) : length;
    // Each connect() below copies the lambda; the shared counter gives all copies one position in
    // the body.
    auto sent = std::make_shared<qint64>(0);
    auto feed = [this, socket, answer, end, length, sent] {
        // A little ahead of the client, never the whole body; nothing more
        // once the client has gone.
        const auto queued = [socket] {
            // A TLS socket moves written data into a second, encrypted buffer, so both must be
            // counted for the limit to hold.
            auto *tls = qobject_cast<QSslSocket *>(socket);
            return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
        };
        while (*sent < end && socket->state() == QAbstractSocket::ConnectedState && queued() < 256 * 1024) {
            const qint64 piece = std::min<qint64>(64 * 1024, end - *sent);
            // A 100-byte body filled to 200000 starts with 100 body and 65436 fill bytes; later
            // pieces are all fill, the last one 3392 bytes. Capping the offset at the body's size
            // also keeps it within int for huge fills.
            QByteArray bytes = answer.body.mid(int(std::min<qint64>(*sent, answer.body.size())), int(piece));
            if (bytes.size() < piece)
                bytes.append(QByteArray(int(piece - bytes.size()), answer.fill));
            socket->write(bytes);
            *sent += piece;
            bodyBytesSent_ += piece;
        }
        // An answer that stalls short of its length never gets here, which leaves its connection
        // open.
        if (*sent >= end && end == length)
            socket->disconnectFromHost();
    };
    connect(socket, &QIODevice::bytesWritten, socket, feed);
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        connect(tls, &QSslSocket::encryptedBytesWritten, socket, feed);
    // The first call starts the flow; the signals above then refill the queue as it drains.
    feed();
}

void LoopbackHttpServer::releaseHeld(int count)
{
    // The entries leave the list before any is answered. With three held, a count of 2 leaves one;
    // an entry whose client has gone still uses up its place in the count.
    const auto held = count < 0 ? held_ : held_.mid(0, count);
    held_ = count < 0 ? decltype(held_)() : held_.mid(held.size());
    for (const auto &h : held)
        if (h.first)
            answer(h.first, h.second);
}

bool TestCertificateAuthority::run(const QStringList &arguments, QString *error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir_.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // This blocks for up to a minute, and also fails when the tool cannot be started. Its merged
    // output goes into the error text.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2")
                     .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

void TestCertificateAuthority::trustByDefault() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Appends to the existing authorities and changes the default for the whole process; create()
    // must have filled caCertificate first.
    tls.setCaCertificates(tls.caCertificates() << caCertificate);
    QSslConfiguration::setDefaultConfiguration(tls);
}

bool TestCertificateAuthority::create(QString *error)
{
    if (!dir_.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString names = QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost");
    {
        // The inner block closes the file, so its contents are written out before openssl reads
        // it.
        QFile ext(dir_.filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write(names.toLatin1() +
                  "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n");
    }
    // "-nodes" leaves the keys unencrypted, so neither openssl nor QSslKey needs a passphrase.
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                 QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                             QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=Ballotix Test CA"),
                             QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                             QStringLiteral("-addext"),
                             QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
             error))
        return false;
    if (!run(QStringList{QStringLiteral("req")} + ec +
                 QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                             QStringLiteral("server.csr"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=localhost")},
             error))
        return false;
    // Signing needs the authority's files and the request from the two steps before. The host
    // names enter here, through the extension file.
    if (!run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
              QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
              QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
              QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
              QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
             error))
        return false;
    // It carries the same names as the server certificate, so the difference for a client lies in
    // who signed it, not in the host.
    if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                 QStringList{QStringLiteral("-keyout"), QStringLiteral("self.key"), QStringLiteral("-out"),
                             QStringLiteral("self.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                             QStringLiteral("-addext"), names},
             error))
        return false;
    // An unreadable file gives empty data and so a null certificate or key, which the check below
    // reports.
    auto readAll = [this](const char *name) {
        QFile f(dir_.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    caCertificate = QSslCertificate(readAll("ca.pem"));
    serverCertificate = QSslCertificate(readAll("server.pem"));
    serverKey = QSslKey(readAll("server.key"), QSsl::Ec);
    selfSignedCertificate = QSslCertificate(readAll("self.pem"));
    selfSignedKey = QSslKey(readAll("self.key"), QSsl::Ec);
    if (caCertificate.isNull() || serverCertificate.isNull() || serverKey.isNull() ||
        selfSignedCertificate.isNull() || selfSignedKey.isNull()) {
        *error = QStringLiteral("the made certificates do not load");
        return false;
    }
    return true;
}
