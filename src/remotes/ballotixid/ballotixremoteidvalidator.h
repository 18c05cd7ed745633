#pragma once

#include <QString>

// The check digit of a remote ID: of its four bytes, the last is the XOR of
// the first three.
class ballotixRemoteIDValidator
{
public:
    static bool checkSum(const QString &id);
};
