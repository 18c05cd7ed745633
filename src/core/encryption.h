#pragma once

#include "core/aes256cbccipher.h"

#include <QObject>
#include <QString>

// Text to AES-256-CBC ciphertext as lower-case hexadecimal text.
class Encryption : public QObject
{
    Q_OBJECT
public:
    explicit Encryption(QObject *parent = nullptr);

    // The hexadecimal ciphertext, or the empty text when encryption fails;
    // ok (when given) tells the two apart.
    QString aes256CBCEncode(const QString &keyText, const QString &plainText, bool *ok = nullptr);

private:
    Aes256CbcCipher cipher;
};
