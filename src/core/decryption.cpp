#include "core/decryption.h"

#include "core/logs.h"

#include <QRegularExpression>

Decryption::Decryption(QObject *parent) : QObject(parent) {}

QString Decryption::aes256CBCDecode(const QString &keyText, const QString &hexText, bool *ok)
{
    QString result;
    // QByteArray::fromHex skips what is not a digit; damaged text must fail
    // instead of decoding something else.
    static const QRegularExpression hexPairs(QStringLiteral("\\A(?:[0-9a-fA-F]{2})*\\z"));
    bool done = hexPairs.match(hexText).hasMatch() && cipher.setup(Aes256CbcCipher::Decode, keyText);
    QByteArray output;
    if (done)
        output = cipher.process(QByteArray::fromHex(hexText.toLatin1()), &done);
    if (done)
        result = QString::fromUtf8(output);
    else
        BXDEBUG << "Decryption failed !";
    if (ok)
        *ok = done;
    return result;
}
