/*
 * Serves an update description, its signature, the unpacking tool and packages over TLS, and
 * builds the descriptions, answers and archives that tests feed to the updater. start() needs a
 * valid key, then creates the certificates, installs the request handler and listens last. The
 * handler looks at the members anew for each request, so a test can change the description, files
 * or overrides between requests. The static builders keep no state and can be used without a
 * running server.
 */
#include "support/updatepeer.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTextCodec>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <openssl/evp.h>

#include <algorithm>
#include <functional>

// A failure at any step leaves key null, which isValid() reports and start() turns into an error
// text.
Ed25519TestKey::Ed25519TestKey()
{
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (context && EVP_PKEY_keygen_init(context) == 1) {
        EVP_PKEY *made = nullptr;
        if (EVP_PKEY_keygen(context, &made) == 1)
            key = made;
    }
    EVP_PKEY_CTX_free(context);
}

Ed25519TestKey::~Ed25519TestKey()
{
    // Accepts null, so a key that could not be made needs no special case.
    EVP_PKEY_free(key);
}

QString Ed25519TestKey::publicKeyBase64() const
{
    unsigned char raw[32];
    // Goes in as the size of the buffer and comes back as the number of bytes written; 32 bytes
    // give 44 Base64 characters.
    size_t length = sizeof raw;
    if (!key || EVP_PKEY_get_raw_public_key(key, raw, &length) != 1)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), int(length)).toBase64());
}

QByteArray Ed25519TestKey::sign(const QByteArray &data) const
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof signature;
    // Ed25519 hashes the message itself, so no digest is named, and OpenSSL signs it only in one
    // call over the whole data, not piece by piece. On failure the result is empty.
    const bool ok =
        context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) == 1 &&
        EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size())) == 1;
    EVP_MD_CTX_free(context);
    return ok ? QByteArray(reinterpret_cast<const char *>(signature), int(length)).toBase64() : QByteArray();
}

bool UpdatePeer::start(QString *error)
{
    if (!key.isValid()) {
        *error = QStringLiteral("no Ed25519 key");
        return false;
    }
    if (!ca.create(error))
        return false;
    // The handler keeps a pointer to this object, so the peer must stay where it is while the
    // server can still call it.
    server.setHandler([this](const LoopbackRequest &request) {
        // The query is cut off, so "/files/a.zip?x=1" is looked up as "/files/a.zip".
        const QByteArray path = request.target.split('?').value(0);
        // Looked at first, so an override also replaces the description, the signature or the
        // tool.
        if (overrides.contains(path))
            return overrides.value(path);
        if (path == descriptionPath)
            return LoopbackAnswer::ok(description, "text/xml");
        // Signed at the time of the request from the description then set, so a test that calls
        // setDescription() again has no signature to renew.
        if (path == signaturePath)
            return LoopbackAnswer::ok(key.sign(description));
        if (path == toolPath)
            return LoopbackAnswer::ok(tool, "application/octet-stream");
        if (files.contains(path))
            return LoopbackAnswer::ok(files.value(path), "application/zip");
        LoopbackAnswer missing;
        missing.status = 404;
        missing.reason = "Not Found";
        missing.body = "<html><body>not found</body></html>";
        return missing;
    });
    // Uses the certificate and key that ca.create() made above, so the two steps cannot change
    // places.
    if (!server.startTls(ca.serverCertificate, ca.serverKey)) {
        *error = QStringLiteral("cannot listen");
        return false;
    }
    return true;
}

QSslConfiguration UpdatePeer::clientTls() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the list of authorities instead of adding to it, so a client with this
    // configuration accepts only certificates that lead to the test authority.
    tls.setCaCertificates({ca.caCertificate});
    return tls;
}

QString UpdatePeer::addFile(const QString &name, const QByteArray &bytes)
{
    const QByteArray path = "/files/" + name.toUtf8();
    // Adding a name a second time replaces the bytes served under it.
    files.insert(path, bytes);
    return server.baseUrl().toString() + QString::fromUtf8(path);
}

QByteArray UpdatePeer::offerXml(const UpdateOffer &offer)
{
    QTextCodec *codec = QTextCodec::codecForName(offer.encoding);
    // Each arg() call fills the lowest-numbered markers still left, so the numbers must follow the
    // order of the calls below, not the order in the text: the encoding stands first in the XML
    // but is %9 because it is passed near the end.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"%9\"?>\n"
                       "<build>\n"
                       "  <mergedHistory>\n"
                       "    <description>\n"
                       "      <framework>Ballotix Vintaro</framework>\n"
                       "      <version>%1</version>\n"
                       "      <date>%2</date>\n"
                       "      <preamble>%10</preamble>\n"
                       "    </description>\n"
                       "  </mergedHistory>\n"
                       "  <url available=\"%3\" os=\"%4\" sizekB=\"%5\" packageSizekB=\"%6\" "
                       "sha256=\"%7\">%8</url>\n"
                       "</build>\n")
            .arg(offer.version, offer.date, offer.available ? QStringLiteral("1") : QStringLiteral("0"),
                 offer.os)
            .arg(offer.sizekB)
            .arg(offer.packageSizekB)
            .arg(offer.sha256, offer.packageUrl.toHtmlEscaped(), QString::fromLatin1(offer.encoding),
                 offer.preamble.toHtmlEscaped());
    // With an encoding Qt has no codec for, the bytes are UTF-8 while the XML declaration still
    // names the encoding asked for.
    return codec ? codec->fromUnicode(text) : text.toUtf8();
}

LoopbackAnswer UpdatePeer::hugeAnswer(const QByteArray &start, qint64 size, bool withLength)
{
    LoopbackAnswer answer = LoopbackAnswer::ok(start, "text/xml");
    answer.fillTo = size;
    answer.withoutLength = !withLength;
    return answer;
}

LoopbackAnswer UpdatePeer::stallingAnswer(const QByteArray &body, qint64 after)
{
    LoopbackAnswer answer = LoopbackAnswer::ok(body, "application/octet-stream");
    answer.stallAt = after;
    return answer;
}

// Lets fill write the entries of a new archive in a temporary folder and returns the file's bytes,
// or nothing if any step fails. The folder is declared first so that it is removed last, after the
// archive and the file are closed.
static QByteArray zipBytes(const std::function<bool(QuaZip &)> &fill)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("made.zip"));
    QuaZip zip(path);
    if (!dir.isValid() || !zip.open(QuaZip::mdCreate) || !fill(zip))
        return QByteArray();
    // Closing writes the archive's central directory, so the error check and the reading have to
    // come after it.
    zip.close();
    QFile file(path);
    return zip.getZipError() == ZIP_OK && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray UpdatePeer::zipBomb(qint64 unpackedBytes)
{
    return zipBytes([unpackedBytes](QuaZip &zip) {
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("Libs/libcore.so.1")), nullptr, 0,
                      Z_DEFLATED, 9))
            return false;
        const QByteArray zeros(1024 * 1024, '\0');
        // Writes from one block of 1 MiB, so memory use does not grow with the size asked for. For
        // 2500000 bytes the writes are 1048576, 1048576 and 402848; left then drops below zero and
        // the loop ends.
        for (qint64 left = unpackedBytes; left > 0; left -= zeros.size())
            if (out.write(zeros.constData(), std::min<qint64>(left, zeros.size())) < 0)
                return false;
        out.close();
        return out.getZipError() == ZIP_OK;
    });
}

QByteArray UpdatePeer::zipOf(const QList<QPair<QString, QByteArray>> &entries)
{
    return zipBytes([&entries](QuaZip &zip) {
        for (const auto &entry : entries) {
            // A new object per entry, closed before the next one opens, because QuaZip writes one
            // entry at a time. A single failed entry discards the whole archive.
            QuaZipFile out(&zip);
            if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)) ||
                out.write(entry.second) != entry.second.size())
                return false;
            out.close();
            if (out.getZipError() != ZIP_OK)
                return false;
        }
        return true;
    });
}

QByteArray UpdatePeer::noUpdateXml()
{
    return "<?xml version=\"1.0\"?>\n<build><version>7.28.0</version><noUpdate/></build>\n";
}

int UpdatePeer::count(const QByteArray &path) const
{
    return requestsTo(path).size();
}

QList<LoopbackRequest> UpdatePeer::requestsTo(const QByteArray &path) const
{
    QList<LoopbackRequest> found;
    // Compares without the query, as the handler does, and keeps the order of server.requests().
    for (const LoopbackRequest &request : server.requests())
        if (request.target.split('?').value(0) == path)
            found << request;
    return found;
}
