#include "gui/Rounding.h"

#include <cstdio>
#include <cstdlib>

namespace gui {

double roundHalfEven(double x, int digits) {
  if (digits <= 0) return roundHalfEven(x);
  if (!std::isfinite(x)) return x;
  // Work on the decimal text of the value so a binary neighbour of a tie
  // (6.25 stored exactly, 2.675 stored as 2.67499..) rounds as the user
  // reads it: 17 significant digits then trimmed to 15.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  const double clean = std::strtod(buf, nullptr);
  const double scale = std::pow(10.0, digits);
  const double scaled = clean * scale;
  std::snprintf(buf, sizeof buf, "%.15g", scaled);
  return std::nearbyint(std::strtod(buf, nullptr)) / scale;
}

int64_t intDiv(double a, double b) {
  const double ra = std::nearbyint(a);
  const double rb = std::nearbyint(b);
  if (rb == 0) return 0;
  return static_cast<int64_t>(std::trunc(ra / rb));
}

}  // namespace gui
