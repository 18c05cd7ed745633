#include "engine/vote/doubletofixedtext.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using uint128 = unsigned __int128;

// 10^22 times a 53-bit significand still fits in 128 bits.
constexpr int maxFastDecimals = 22;

struct PowersOfTen
{
    uint128 values[maxFastDecimals + 1] = {};
    constexpr PowersOfTen()
    {
        values[0] = 1;
        for (int i = 1; i <= maxFastDecimals; ++i)
            values[i] = values[i - 1] * 10;
    }
};
constexpr PowersOfTen powersOfTen;

// The smallest subnormal double, 2^-1074, has 1074 decimals.
constexpr int maxExactDecimals = 1074;

// Writes the text into buffer and returns its length, or -1 when the value
// is left to QString::number: not finite, zero, 2^52 or more, too many
// decimals, or rounded to zero (Qt then writes "0" or "-0").
//
// The value is significand * 2^exponent exactly, so value * 10^decimals is
// the integer part of (significand * 10^decimals) >> -exponent plus the bits
// shifted out; rounding up when the first of them is set is Qt's rounding,
// half away from zero, on the exact binary value.
int writeFixed(double value, int decimals, char *buffer)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > maxFastDecimals)
        return -1;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = int((bits >> 52) & 0x7ff);
    std::uint64_t significand = bits & ((std::uint64_t(1) << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        significand |= std::uint64_t(1) << 52;
        exponent = biased - 1075;
    }
    if (significand == 0 || exponent >= 0 || exponent < -127)
        return -1;

    const int shift = -exponent;
    const uint128 scaled = uint128(significand) * powersOfTen.values[decimals];
    uint128 units = scaled >> shift;
    const uint128 rest = scaled - (units << shift);
    if ((rest >> (shift - 1)) != 0)
        ++units;
    if (units == 0 || units > UINT64_MAX)
        return -1;

    // Digits from the last; at least one before the point.
    char digits[24];
    int count = 0;
    for (std::uint64_t n = std::uint64_t(units); n != 0; n /= 10)
        digits[count++] = char('0' + n % 10);
    while (count < decimals + 1)
        digits[count++] = '0';

    int length = 0;
    if (negative)
        buffer[length++] = '-';
    for (int i = count - 1; i >= decimals; --i)
        buffer[length++] = digits[i];
    if (decimals > 0) {
        buffer[length++] = '.';
        for (int i = decimals - 1; i >= 0; --i)
            buffer[length++] = digits[i];
    }
    return length;
}

} // namespace

QString doubleToFixedText(double value, int decimals, bool dropTrailingZeros)
{
    // Past every double's exact fraction only zeros follow; Qt's writer
    // aborts on a count near int's limit.
    decimals = qMin(decimals, maxExactDecimals);
    char buffer[48];
    int length = writeFixed(value, decimals, buffer);
    if (length < 0) {
        QString text = QString::number(value, 'f', decimals);
        if (dropTrailingZeros && text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text;
    }
    if (dropTrailingZeros && decimals > 0) {
        while (buffer[length - 1] == '0')
            --length;
        if (buffer[length - 1] == '.')
            --length;
    }
    return QString::fromLatin1(buffer, length);
}
