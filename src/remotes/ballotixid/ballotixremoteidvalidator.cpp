/*
 * Tests a remote ID written as hexadecimal text by decoding it and comparing its last byte with
 * the XOR of the others.
 */
#include "remotes/ballotixid/ballotixremoteidvalidator.h"

#include "core/logs.h"

#include <QByteArray>

bool ballotixRemoteIDValidator::checkSum(const QString &id)
{
    // fromHex skips characters that are not hexadecimal digits, so the size test counts decoded
    // bytes, not characters of id.
    const QByteArray bytes = QByteArray::fromHex(id.toLatin1());
    if (bytes.size() != 4) {
        BXDEBUG << "data size is not correct and unexpected " << bytes.size();
        return false;
    }
    // For example 1A2B3C0D passes: 1A ^ 2B = 31 and 31 ^ 3C = 0D, the last byte.
    return char(bytes[0] ^ bytes[1] ^ bytes[2]) == bytes[3];
}
