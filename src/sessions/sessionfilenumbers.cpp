#include "sessions/sessionfilenumbers.h"

#include "sessions/sessionfilenames.h"

#include <charconv>
#include <cmath>

namespace sessionfile {

namespace {

// Values the characters are taken from the standard library for: finite,
// not a negative zero, small enough for a fixed buffer. Qt writes -0 as 0.
bool plain(double value)
{
    return std::isfinite(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value));
}

// Whether the exact value lies half way between two texts of `digits`
// significant digits. The shortest round-trip form of such a value is its
// exact decimal form, one digit longer and ending in 5. Qt rounds those
// away from zero, the standard library to even.
bool halfWay(double value, int digits)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    int mantissa = 0;
    char last = 0;
    for (const char *c = buffer; c != result.ptr && *c != 'e'; ++c) {
        if (*c >= '0' && *c <= '9') {
            ++mantissa;
            last = *c;
        }
    }
    return mantissa == digits + 1 && last == '5';
}

// The same at two decimals: a binary fraction ends in 5 at the third
// decimal only when it is an odd number of eighths.
bool halfWayAtCents(double value)
{
    const double eighths = value * 8; // exact: a power of two
    return eighths == std::floor(eighths) && std::fmod(eighths, 2) != 0;
}

} // namespace

void appendTwoDecimals(QByteArray &out, double value)
{
    if (!plain(value) || halfWayAtCents(value)) {
        out.append(twoDecimals(value).toLatin1());
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    out.append(buffer, int(result.ptr - buffer));
}

void appendShortest(QByteArray &out, double value)
{
    if (!plain(value) || halfWay(value, 6)) {
        out.append(shortest(value).toLatin1());
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, int(result.ptr - buffer));
}

void appendInteger(QByteArray &out, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, int(result.ptr - buffer));
}

} // namespace sessionfile
