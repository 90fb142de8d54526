// The line's point routines used by the map-to-line switch.
#include <gtest/gtest.h>

#include "maps/PuntiRetta.h"

namespace {

TEST(PuntiRetta, DefaultLayoutKeepsTheOffset) {
  maps::DatiRetta p;
  p.OffsetRetta = 300;
  p.AlfaRetta = 77;
  maps::DisponiMatriceModDefault(p);
  EXPECT_EQ(p.AlfaRetta, 128);
  EXPECT_EQ(p.OffsetRetta, 300);
  EXPECT_EQ(p.Punto[7], 133);
  EXPECT_EQ(p.Punto[8], 156);
  EXPECT_EQ(p.Rapporto[4], 128);
}

TEST(PuntiRetta, FromTheVectorWithItsClamps) {
  std::vector<int32_t> v(176, 0);
  for (int i = 0; i <= 163; ++i) v[static_cast<size_t>(i)] = 100 + i / 10;
  v[165] = 300;
  // Breakpoints from outside: a first one not 0, one below it, one past the
  // eighth, and two out of order.
  const int32_t punti[9] = {5, -3, 40, 30, 60, 200, 90, 120, 140};
  for (size_t k = 0; k < 9; ++k) v[166 + k] = punti[k];
  maps::DatiRetta p;
  maps::CalcolaPuntiDaTabellaCorrezioni(v, p, 9000);
  EXPECT_EQ(p.OffsetRetta, 5120);
  EXPECT_EQ(p.AlfaRetta, 250);
  const int32_t attesi[9] = {0, 0, 30, 30, 60, 90, 90, 120, 156};
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(p.Punto[k], attesi[k]) << k;
    EXPECT_EQ(p.Rapporto[k], v[static_cast<size_t>(attesi[k])]) << k;
  }
}

TEST(PuntiRetta, PutBackInOrderAndWithinLimits) {
  maps::DatiRetta p;
  p.Punto = {0, 1, 1, 50, 49, 95, 114, 155, 156, 0};
  p.Rapporto = {3, 128, 128, 260, 128, 128, 128, 128, 250, 0};
  p.OffsetRetta = 0;
  maps::ControllaScavalcamentoPunti(p);
  for (size_t i = 1; i <= 8; ++i) EXPECT_GE(p.Punto[i], p.Punto[i - 1] + 2) << i;
  EXPECT_EQ(p.Rapporto[0], 5);
  EXPECT_EQ(p.Rapporto[3], 250);
  // 156 steps at 250: 39 ms with the margin; the highest ratio that fits 31 ms.
  EXPECT_EQ(p.Rapporto[8], 192);
  EXPECT_LE(p.Punto[8] * 0.128 * p.Rapporto[8] / 128 + 1, 31.0);
}

}  // namespace
