#pragma once
// The runtime's rounding rules at the GUI edge: CInt, CLng, Round and the
// "rounded" of the pages all go halves-to-even, which is what nearbyint does
// in the default rounding mode.
#include <cmath>
#include <cstdint>

namespace gui {

// Nearest whole number, halves to the even neighbour (0.5 -> 0, 2.5 -> 2).
inline double roundHalfEven(double x) { return std::nearbyint(x); }

// Rounded to `digits` decimals, halves to even on the decimal digit. The
// value is scaled through its shortest decimal form so 6.25 is a true tie.
double roundHalfEven(double x, int digits);

// Truncation towards zero (Fix) and floor (Int).
inline double fix(double x) { return std::trunc(x); }
inline double floorInt(double x) { return std::floor(x); }

// The runtime's integer division "\": both operands rounded half-even, then
// a division truncated towards zero. A zero divisor gives 0 instead of a
// run-time error, so a bad value from a file cannot stop a page.
int64_t intDiv(double a, double b);

}  // namespace gui
