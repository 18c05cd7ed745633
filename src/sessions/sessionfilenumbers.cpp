#include "sessions/sessionfilenumbers.h"

#include "sessions/sessionfilenames.h"

#include <charconv>
#include <cmath>
#include <limits>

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

// Whole cents of a value of at most a million, unless it lies half way
// between two cents (or, without a wide enough type, too near to tell).
bool wholeCents(double value, long long *cents)
{
    if (!(value >= 0 && value < 1e6))
        return false;
    if constexpr (std::numeric_limits<long double>::digits >= 60) {
        // A double's 53 bits times 100's 7 fit the wider type: the product
        // is exact, so is the side of a half cent it falls on, and times of
        // whole milliseconds ending in 5 need no decimal conversion.
        const long double scaled = static_cast<long double>(value) * 100;
        const long long below = static_cast<long long>(scaled); // the floor
        const long double fraction = scaled - static_cast<long double>(below);
        if (fraction == 0.5L)
            return false;
        *cents = fraction < 0.5L ? below : below + 1;
        return true;
    }
    const double scaled = value * 100;
    // Not negative and below 1e8: the cast is the floor, without a call.
    const long long below = static_cast<long long>(scaled);
    const double fraction = scaled - double(below);
    if (std::fabs(fraction - 0.5) < 1e-6)
        return false;
    *cents = fraction < 0.5 ? below : below + 1;
    return true;
}

} // namespace

char *writeTwoDecimals(char *to, double value)
{
    long long cents = 0;
    if (!wholeCents(value, &cents)) {
        // Near a half cent: the standard library's exact rounding, unless it
        // is exactly half way, where Qt's differs.
        if (!(value >= 0 && value < 1e6) || halfWayAtCents(value))
            return nullptr;
        return std::to_chars(to, to + 16, value, std::chars_format::fixed, 2).ptr;
    }
    // At most seven digits before the point: a million is not taken.
    char *end = std::to_chars(to, to + 12, cents / 100).ptr;
    end[0] = '.';
    end[1] = char('0' + cents % 100 / 10);
    end[2] = char('0' + cents % 10);
    return end + 3;
}

void appendTwoDecimals(QByteArray &out, double value)
{
    char buffer[64];
    if (const char *end = writeTwoDecimals(buffer, value)) {
        out.append(buffer, int(end - buffer));
        return;
    }
    if (!plain(value) || halfWayAtCents(value)) {
        out.append(twoDecimals(value).toLatin1());
        return;
    }
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    out.append(buffer, int(result.ptr - buffer));
}

char *writeShortest(char *to, double value)
{
    // Totals are mostly whole or in quarters: below 10,000 they have at most
    // six figures, and their text is plain.
    const double quarters = value * 4; // exact: a power of two
    if (!(value >= 0 && value < 1e4 && quarters == std::floor(quarters)))
        return nullptr;
    const long long q = static_cast<long long>(quarters);
    char *end = std::to_chars(to, to + 8, q / 4).ptr;
    static const char fractions[4][4] = {"", ".25", ".5", ".75"};
    for (const char *c = fractions[q % 4]; *c; ++c)
        *end++ = *c;
    return end;
}

void appendShortest(QByteArray &out, double value)
{
    char buffer[64];
    if (const char *end = writeShortest(buffer, value)) {
        out.append(buffer, int(end - buffer));
        return;
    }
    if (!plain(value) || halfWay(value, 6)) {
        out.append(shortest(value).toLatin1());
        return;
    }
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
