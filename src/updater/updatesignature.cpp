/*
 * Checks data against an Ed25519 signature with OpenSSL and hashes files with Qt. The signature
 * check decodes both Base64 texts strictly and tests their lengths before OpenSSL sees them, and a
 * failing step leaves through one lambda that notes the reason and returns false. The two
 * functions share no state.
 */
#include "updater/updatesignature.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace UpdateSignature {

bool verify(const QByteArray &data, const QByteArray &signatureBase64, const QString &publicKeyBase64,
            QString *why)
{
    // Callers may pass no why; on success the string is left as it was.
    auto refuse = [why](const char *reason) {
        if (why)
            *why = QLatin1String(reason);
        return false;
    };
    const auto keyResult = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without error to zero bytes, so it is caught here to get its own reason.
    if (publicKeyBase64.trimmed().isEmpty())
        return refuse("no public key is set");
    if (!keyResult || keyResult.decoded.size() != 32)
        return refuse("the public key setting is not a Base64 Ed25519 key");
    const auto signature =
        QByteArray::fromBase64Encoding(signatureBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != 64)
        return refuse("the signature is not a Base64 Ed25519 signature");

    const QByteArray &raw = keyResult.decoded;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(raw.constData()),
                                    size_t(raw.size())),
        &EVP_PKEY_free);
    if (!key)
        return refuse("the public key is not usable");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; OpenSSL expects null here.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return refuse("the signature check could not start");
    const QByteArray &sig = signature.decoded;
    const int result = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char *>(sig.constData()), size_t(sig.size()),
        reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
    // Only 1 means a match: 0 is a mismatch and a negative value an error, which a plain truth
    // test would accept.
    if (result != 1)
        return refuse("the signature does not match");
    return true;
}

QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // False on a read error, so the hash of a half-read file is not returned.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace UpdateSignature
