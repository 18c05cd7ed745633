// Numbers of the session file written straight into its UTF-8 text, the
// same characters as sessionfile::twoDecimals and sessionfile::shortest
// give, without a QString per number.
#pragma once

#include <QByteArray>

namespace sessionfile {

void appendTwoDecimals(QByteArray &out, double value);
void appendShortest(QByteArray &out, double value);
void appendInteger(QByteArray &out, long long value);
// The text appendTwoDecimals gives for the values most files hold
// (0 to a million, not half way at a cent), written at `to`, which has room
// for 16 characters; nullptr, with nothing written, for any other value.
char *writeTwoDecimals(char *to, double value);
// The same for appendShortest of whole and quarter values from 0 to 10,000.
char *writeShortest(char *to, double value);

} // namespace sessionfile
