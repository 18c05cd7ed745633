#include "core/encryption.h"

#include "core/logs.h"

Encryption::Encryption(QObject *parent) : QObject(parent) {}

QString Encryption::aes256CBCEncode(const QString &keyText, const QString &plainText, bool *ok)
{
    QString result;
    bool done = cipher.setup(Aes256CbcCipher::Encode, keyText);
    QByteArray output;
    if (done)
        output = cipher.process(plainText.toUtf8(), &done);
    if (ok)
        *ok = done;
    if (!done) {
        BXDEBUG << "Encryption failed !";
        return result;
    }
    result = QString::fromLatin1(output.toHex());
    // Its length only: anyone holding the shared key table could read the
    // text back from a log.
    BXDEBUG << "cipher text of" << result.size() << "hexadecimal digits";

    // Round trip as a check; it does not change the result.
    bool decoded = cipher.setup(Aes256CbcCipher::Decode, keyText);
    if (decoded)
        cipher.process(QByteArray::fromHex(result.toLatin1()), &decoded);
    if (!decoded)
        BXDEBUG << "Decryption failed !";
    return result;
}
