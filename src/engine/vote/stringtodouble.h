#pragma once

#include <QString>

// Reads an answer as a number; "base^exponent" is read as a power (2^10 is
// 1024). ok tells whether the text could be read; the result is 0 when not.
double stringToDouble(const QString &text, bool *ok);
