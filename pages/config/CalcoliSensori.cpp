/*
 * Turns raw level counts into volt texts, new thresholds, lamp states and slider positions. Each
 * result comes from the arguments alone, with no state kept between calls.
 */
#include "pages/config/CalcoliSensori.h"

#include "gui/NumberText.h"
#include "gui/Rounding.h"

namespace config {

QString TestoSoglia(int32_t c, const QString& sep) {
  return gui::numberToText(gui::roundHalfEven(c * 5 / 1024.0, 2), sep) + QStringLiteral(" (v)");
}

QString TestoLettura(int32_t c, const QString& sep) {
  return gui::numberToText(gui::roundHalfEven(c * 5 / 1024.0, 3), sep);
}

SoglieLivello Calibra(const SoglieLivello& v, int32_t L, bool massimo) {
  SoglieLivello s = v;
  const int32_t v28 = v[1], v31 = v[4];
  if (massimo && v28 < L) {
    // With value 28 at 100 and L at 200, u is 25 and values 29 to 31 become 125, 150 and 175.
    const auto u = static_cast<int32_t>(gui::roundHalfEven((static_cast<double>(L) - v28) / 4));
    for (int k = 1; k <= 3; ++k) s[static_cast<size_t>(1 + k)] = v28 + k * u;
  } else if (!massimo && L < v31) {
    const auto u = static_cast<int32_t>(gui::roundHalfEven((static_cast<double>(v31) - L) / 4));
    for (int k = 1; k <= 3; ++k) s[static_cast<size_t>(k)] = L + k * u;
  }
  return s;
}

SpieLivello CalcolaSpieLivello(const std::array<int32_t, 4>& soglie, int32_t L, bool rovescio) {
  SpieLivello s;
  // The comparisons are strict: a reading equal to a threshold leaves its lamp off in either
  // direction.
  for (size_t k = 0; k < 4; ++k)
    s.verde[3 - k] = rovescio ? L < soglie[3 - k] : soglie[k] < L;
  s.riserva = rovescio ? !(L < soglie[3]) : !(soglie[0] < L);
  return s;
}

SpostamentoSoglia SpostaSoglia(const std::array<int32_t, 4>& c, int k, bool rovescio) {
  const auto i = static_cast<size_t>(k);
  int32_t v = c[i];
  // Counts rise with the index when rovescio is set and fall otherwise; the moved slider stops at
  // its neighbours, which stay put.
  if (rovescio) {
    if (k > 0 && v < c[i - 1]) v = c[i - 1];
    if (k < 3 && c[i + 1] < v) v = c[i + 1];
  } else {
    if (k > 0 && v > c[i - 1]) v = c[i - 1];
    if (k < 3 && c[i + 1] > v) v = c[i + 1];
  }
  return {v, IndiceSoglia(k, rovescio)};
}

}  // namespace config
