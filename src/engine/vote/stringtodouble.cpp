#include "engine/vote/stringtodouble.h"

#include <QStringView>

#include <cmath>
#include <cstdint>

namespace {

// Every power of ten up to 10^15 is a double exactly.
const double exactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int maxPlainDigits = 15;

// The answers remotes send: an optional minus, at most 15 digits, at most one
// point ("42", "-3.5", ".5"). The digits as an integer and the power of ten
// are then both exact, so the one rounding of the division gives the
// correctly rounded value, the one QString's reading gives as well. Anything
// else is left to it.
bool readPlainDecimal(QStringView text, double *value)
{
    const QChar *p = text.begin();
    const QChar *const end = text.end();
    const bool negative = p != end && *p == QLatin1Char('-');
    if (negative)
        ++p;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (; p != end; ++p) {
        const char16_t c = p->unicode();
        if (c >= u'0' && c <= u'9') {
            if (++count > maxPlainDigits)
                return false;
            digits = digits * 10 + unsigned(c - u'0');
            if (point)
                ++decimals;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    const double magnitude = double(digits) / exactPowersOfTen[decimals];
    *value = negative ? -magnitude : magnitude;
    return true;
}

double readNumber(QStringView text, bool *ok)
{
    double value = 0;
    if (readPlainDecimal(text, &value)) {
        *ok = true;
        return value;
    }
    // QString's own reading: C locale, blanks around allowed, no group separators.
    return text.toDouble(ok);
}

} // namespace

double stringToDouble(const QString &text, bool *ok)
{
    bool dummy;
    if (!ok)
        ok = &dummy;
    const int caret = text.indexOf(QLatin1Char('^'));
    if (caret < 0) {
        const double value = readNumber(text, ok);
        return *ok ? value : 0.0;
    }

    // The first two parts between carets, empty parts skipped; read in place.
    QStringView parts[2];
    int found = 0;
    int start = 0;
    const int size = text.size();
    while (found < 2 && start <= size) {
        int stop = text.indexOf(QLatin1Char('^'), start);
        if (stop < 0)
            stop = size;
        if (stop > start)
            parts[found++] = QStringView(text).mid(start, stop - start);
        start = stop + 1;
    }
    if (found < 2) {
        *ok = false;
        return 0.0;
    }
    bool baseOk = false;
    bool exponentOk = false;
    const double base = readNumber(parts[0], &baseOk);
    const double exponent = readNumber(parts[1], &exponentOk);
    *ok = baseOk && exponentOk;
    return *ok ? std::pow(base, exponent) : 0.0;
}
