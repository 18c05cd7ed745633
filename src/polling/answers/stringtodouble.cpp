/*
 * Reads a number written plainly or as a power, so "2^3" gives 8, and yields 0 with ok false when
 * the text is neither.
 */
#include "polling/answers/stringtodouble.h"

#include <QStringList>

#include <cmath>

namespace {

double readNumber(const QString &text, bool *ok)
{
    // QString's own reading: C locale, blanks around allowed, no group separators.
    return text.toDouble(ok);
}

} // namespace

double stringToDouble(const QString &text, bool *ok)
{
    bool dummy;
    if (!ok)
        ok = &dummy;
    if (!text.contains(QLatin1Char('^'))) {
        const double value = readNumber(text, ok);
        return *ok ? value : 0.0;
    }
    // "2^" and "^3" leave one part and fail, while "2^^3" reads as 8. Parts after the second are
    // ignored.
    const QStringList parts = text.split(QLatin1Char('^'), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        *ok = false;
        return 0.0;
    }
    bool baseOk = false;
    bool exponentOk = false;
    const double base = readNumber(parts.at(0), &baseOk);
    const double exponent = readNumber(parts.at(1), &exponentOk);
    *ok = baseOk && exponentOk;
    return *ok ? std::pow(base, exponent) : 0.0;
}
