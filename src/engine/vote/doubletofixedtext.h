#pragma once

#include <QString>

// value in fixed notation with `decimals` digits after the point, the text
// QString::number(value, 'f', decimals) gives (rounded half away from zero).
// With dropTrailingZeros the fraction's trailing zeros go, and then the point
// when nothing is left after it ("2.50" gives "2.5", "3.00" gives "3").
// Counted texts of numeric answers are written for every vote: the usual
// values are written here directly, the rest by QString::number. More
// decimals than the 1074 that write any double exactly count as 1074.
QString doubleToFixedText(double value, int decimals, bool dropTrailingZeros = false);
