#pragma once

#include "core/aes256cbccipher.h"

#include <QObject>
#include <QString>

// Hexadecimal AES-256-CBC ciphertext back to text.
class Decryption : public QObject
{
    Q_OBJECT
public:
    explicit Decryption(QObject *parent = nullptr);

    // The plain text, or the empty text when decryption fails (wrong key,
    // damaged text, bad padding); ok (when given) tells that apart from an
    // encrypted empty text.
    QString aes256CBCDecode(const QString &keyText, const QString &hexText, bool *ok = nullptr);

private:
    Aes256CbcCipher cipher;
};
