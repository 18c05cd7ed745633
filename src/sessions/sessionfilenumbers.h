// Numbers of the session file written straight into its UTF-8 text, the
// same characters as sessionfile::twoDecimals and sessionfile::shortest
// give, without a QString per number.
#pragma once

#include <QByteArray>

namespace sessionfile {

void appendTwoDecimals(QByteArray &out, double value);
void appendShortest(QByteArray &out, double value);
void appendInteger(QByteArray &out, long long value);

} // namespace sessionfile
