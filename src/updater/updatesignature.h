#pragma once

#include <QByteArray>
#include <QString>

// The checks that stand between a download and the install engine.
namespace UpdateSignature {

// Whether signatureBase64 (Base64 text, blanks around it allowed) is an
// Ed25519 signature of exactly these bytes by publicKeyBase64 (the 32-byte
// raw key, Base64). An empty or malformed key or signature is a refusal;
// why, when given, receives the reason for the log.
bool verify(const QByteArray &data, const QByteArray &signatureBase64, const QString &publicKeyBase64,
            QString *why = nullptr);

// Lower-case hex SHA-256 of the file's bytes; empty when it cannot be read.
QString fileSha256(const QString &path);

} // namespace UpdateSignature
