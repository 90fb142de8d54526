// The adaptive map's recompute: pivots from the samples, anchored edges,
// slope limiting and interpolation, and a seeded sweep over random maps.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "adaptive/ModMappette.h"

namespace {

namespace MM = adaptive::ModMappette;
using MM::kIndefinito;

std::string Tabella(uint8_t riempi = 0) { return std::string(MM::kCelle, static_cast<char>(riempi)); }
void Metti(std::string& t, int k, int v) { t[static_cast<size_t>(k)] = static_cast<char>(static_cast<uint8_t>(v & 0xFF)); }

MM::Matrice Vuota() {
  MM::Matrice m;
  for (auto& r : m) r.fill(kIndefinito);
  return m;
}

TEST(Ricalcolo, PivotFromPercentDifferenceTargetAndTolerance) {
  // Petrol 100 and gas 100 + u give u per cent; target 10, tolerance 3.
  struct Caso {
    int u, risultato, atteso;
  };
  const Caso casi[] = {
      {2, 0, -11},  // 0 + 2 - 10 - 3
      {0, 0, -10},  // Sgn(0) takes no tolerance off
      {20, 0, 7},   {12, 0, 0},  // inside the band keeps R
      {13, 0, 0},   // |u - target| equal to the tolerance: kept (strict test)
      {7, 0, 0},    {6, 0, -7},  // 0 < u < target: tolerance taken off upward
      {20, -5, 2},  // signed result byte
      {-50, 0, -57},
  };
  for (const auto& c : casi) {
    std::string b = Tabella(), g = Tabella(), r = Tabella();
    Metti(b, 37, 100);
    Metti(g, 37, 100 + c.u);
    Metti(r, 37, c.risultato);
    MM::Matrice m = Vuota();
    m[0][0] = 5;  // cleared first
    EXPECT_EQ(MM::DeterminaPivot(b, g, r, m, 3, 10), 0);
    EXPECT_EQ(m[2][5], c.atteso) << "u " << c.u;
    EXPECT_EQ(m[0][0], kIndefinito);
  }
  // One fuel only is no pivot; short tables count as zero-padded.
  std::string b = Tabella(), g = Tabella(), r = Tabella();
  Metti(b, 1, 100);
  Metti(g, 2, 100);
  MM::Matrice m = Vuota();
  MM::DeterminaPivot(b, g, "", m, 3, 10);
  EXPECT_EQ(m[0][1], kIndefinito);
  EXPECT_EQ(m[0][2], kIndefinito);
  // Halves of the percentage go to even: 1/8 = 12.5 % -> 12, 3/8 = 37.5 -> 38.
  Metti(b, 3, 8);
  Metti(g, 3, 9);
  Metti(b, 4, 8);
  Metti(g, 4, 11);
  MM::DeterminaPivot(b, g, r, m, 0, 0);
  EXPECT_EQ(m[0][3], 12 - 0 - 0);
  EXPECT_EQ(m[0][4], 38);
}

TEST(Ricalcolo, AnchorsFirstLastRowsAndRowsWithPivots) {
  std::string r = Tabella();
  for (int k = 0; k < MM::kCelle; ++k) Metti(r, k, k % 7 - 3);
  MM::Matrice m = Vuota();
  m[5][7] = 40;
  MM::AncoraBordi(m, 0, 14, r);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(m[0][c], c % 7 - 3);
    EXPECT_EQ(m[14][c], (224 + c) % 7 - 3);
  }
  EXPECT_EQ(m[5][0], 80 % 7 - 3);
  EXPECT_EQ(m[5][15], 95 % 7 - 3);
  EXPECT_EQ(m[5][7], 40);
  EXPECT_EQ(m[5][1], kIndefinito);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(m[3][c], kIndefinito);
  // A defined end keeps its value.
  MM::Matrice n = Vuota();
  n[6][0] = 9;
  MM::AncoraBordi(n, 0, 14, r);
  EXPECT_EQ(n[6][0], 9);
}

TEST(Ricalcolo, SlopeLimitingMovesTheSteepestPairTogether) {
  struct Caso {
    int a, b, passo, delta, attesoA, attesoB, esito;
  };
  const Caso casi[] = {
      {0, 7, 1, 5, 1, 6, 1},   // x = 2, E = 1
      {0, 6, 1, 5, 1, 5, 1},   // x = 1, E = 0 -> 1
      {7, 0, 1, 5, 6, 1, 1},   // falling pairs alike
      {0, 5, 1, 5, 0, 5, 0},   // equal to the limit: untouched
      {0, 30, 3, 5, 8, 22, 1}, // over three columns: two steps
      {0, 100, 1, 1, 50, 50, 1},
  };
  for (const auto& c : casi) {
    MM::Matrice m = Vuota();
    m[4][2] = c.a;
    m[4][2 + c.passo] = c.b;
    EXPECT_EQ(MM::RegolaDeltaRiga(m, 4, c.delta), c.esito) << c.a << " " << c.b;
    EXPECT_EQ(m[4][2], c.attesoA);
    EXPECT_EQ(m[4][2 + c.passo], c.attesoB);
    // The same along a column.
    MM::Matrice n = Vuota();
    n[2][4] = c.a;
    n[2 + c.passo][4] = c.b;
    EXPECT_EQ(MM::RegolaDeltaColonna(n, 4, c.delta), c.esito);
    EXPECT_EQ(n[2][4], c.attesoA);
    EXPECT_EQ(n[2 + c.passo][4], c.attesoB);
  }
  MM::Matrice uno = Vuota();
  uno[1][3] = 100;
  EXPECT_EQ(MM::RegolaDeltaRiga(uno, 1, 1), 0);
  EXPECT_EQ(uno[1][3], 100);
}

TEST(Ricalcolo, InterpolationTruncatesTowardZeroAndSkipsRowEnds) {
  MM::Matrice m = Vuota();
  m[0][2] = 0;
  m[0][5] = 10;
  m[1][2] = 0;
  m[1][5] = -10;
  m[2][0] = 0;
  m[2][15] = 30;
  MM::InterpolaPivotRiga(m, 0);
  MM::InterpolaPivotRiga(m, 1);
  MM::InterpolaPivotRiga(m, 2);
  EXPECT_EQ(m[0][3], 3);
  EXPECT_EQ(m[0][4], 6);
  EXPECT_EQ(m[1][3], -3);
  EXPECT_EQ(m[1][4], -6);
  EXPECT_EQ(m[2][7], kIndefinito) << "a row with values only at its ends is left";
  // A column between rows 0 and 14 is filled.
  MM::Matrice n = Vuota();
  n[0][9] = 0;
  n[14][9] = 28;
  MM::InterpolaPivotColonna(n, 9);
  for (int r = 0; r < 15; ++r) EXPECT_EQ(n[r][9], 2 * r);
}

TEST(Ricalcolo, WithoutPivotsTheMapBlendsItsFirstAndLastRows) {
  std::string r = Tabella();
  for (int c = 0; c < 16; ++c) {
    Metti(r, c, -c);
    Metti(r, 224 + c, 28 - c);
  }
  const auto e = MM::RicalcolaMappaAdattativa(Tabella(), Tabella(), r, 4, 3, 0);
  EXPECT_TRUE(e.Stabile);
  for (int riga = 0; riga < 15; ++riga)
    for (int c = 0; c < 16; ++c) EXPECT_EQ(e.Valori[riga * 16 + c], 2 * riga - c) << riga << "," << c;
}

TEST(Ricalcolo, ExtremeSamplesAreClampedToWhatAByteHolds) {
  std::string b = Tabella(), g = Tabella(), r = Tabella();
  Metti(b, 100, 1);
  Metti(g, 100, 255);  // +25400 %
  Metti(b, 120, 255);
  Metti(g, 120, 1);  // about -100 %, far below target 127
  const auto e = MM::RicalcolaMappaAdattativa(b, g, r, 20, 0, 127);
  // The working values themselves are not limited; what the grid gets is.
  int oltre = 0;
  for (int k = 0; k < MM::kCelle; ++k) {
    const int v = MM::MatricePivot[k / 16][k % 16];
    if (v > 127 || v < -128) {
      ++oltre;
      EXPECT_EQ(e.Valori[k], v > 127 ? 127 : -128);
    }
  }
  EXPECT_GT(oltre, 0);
  for (int v : e.Valori) {
    EXPECT_GE(v, -128);
    EXPECT_LE(v, 127);
  }
}

TEST(Ricalcolo, BadParametersStillGiveAFullMap) {
  std::string b = Tabella(50), g = Tabella(60), r = Tabella(0xF0);
  for (int delta : {0, -5, 1, 1000000, 2147483647})
    for (int tol : {-2147483647, 0, 2147483647})
      for (int target : {-2147483647, 0, 2147483647}) {
        const auto e = MM::RicalcolaMappaAdattativa(b, g, r, delta, tol, target);
        EXPECT_TRUE(e.Stabile);
        for (int v : e.Valori) EXPECT_TRUE(v >= -128 && v <= 127);
      }
  // Beyond the source values' ranges the parameters act as their limits.
  std::string bb = Tabella(), gg = Tabella();
  Metti(bb, 40, 1);
  Metti(gg, 40, 255);
  Metti(bb, 41, 255);
  Metti(gg, 41, 1);
  EXPECT_EQ(MM::RicalcolaMappaAdattativa(bb, gg, r, 3, 100000, 500).Valori,
            MM::RicalcolaMappaAdattativa(bb, gg, r, 3, 255, 127).Valori);
  EXPECT_EQ(MM::RicalcolaMappaAdattativa(bb, gg, r, 3, -7, -500).Valori,
            MM::RicalcolaMappaAdattativa(bb, gg, r, 3, 0, -128).Valori);
  // Tables of the wrong length are padded or cut.
  const auto e = MM::RicalcolaMappaAdattativa("\x10", std::string(500, '\x20'), "", 4, 3, 0);
  EXPECT_TRUE(e.Stabile);
}

TEST(Ricalcolo, SeededSweepEndsDefinesEveryCellAndStaysInRange) {
  std::mt19937 gen(20261217);
  std::uniform_int_distribution<int> byte(0, 255), pochi(0, 9), delta(1, 20), tol(0, 20), target(-30, 30);
  for (int giro = 0; giro < 300; ++giro) {
    std::string b = Tabella(), g = Tabella(), r = Tabella();
    const int densita = pochi(gen);  // from nearly empty to nearly full
    for (int k = 0; k < MM::kCelle; ++k) {
      if (pochi(gen) < densita) Metti(b, k, byte(gen));
      if (pochi(gen) < densita) Metti(g, k, byte(gen));
      Metti(r, k, byte(gen));
    }
    const int d = delta(gen), t = tol(gen), tg = target(gen);
    // The range the pivots and anchors start from.
    MM::Matrice iniziale;
    MM::DeterminaPivot(b, g, r, iniziale, t, tg);
    MM::AncoraBordi(iniziale, 0, 14, r);
    int lo = 1 << 30, hi = -(1 << 30);
    for (const auto& riga : iniziale)
      for (int v : riga)
        if (v != kIndefinito) {
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
    const auto e = MM::RicalcolaMappaAdattativa(b, g, r, d, t, tg);
    ASSERT_TRUE(e.Stabile) << "giro " << giro;
    // Cells the smoothing never reached (above or below a column's first
    // and last value) show the current result; the others stay within the
    // range they started from.
    int indefinite = 0;
    for (int k = 0; k < MM::kCelle; ++k) {
      const int v = MM::MatricePivot[k / 16][k % 16];
      if (v == kIndefinito) {
        ++indefinite;
        ASSERT_EQ(e.Valori[k], static_cast<int8_t>(r[k])) << "giro " << giro;
        continue;
      }
      ASSERT_GE(v, lo) << "giro " << giro;
      ASSERT_LE(v, hi) << "giro " << giro;
      ASSERT_EQ(e.Valori[k], std::clamp(v, -128, 127));
    }
    if (densita == 0) {
      ASSERT_EQ(indefinite, 0) << "anchored first and last rows fill every column";
    }
  }
}

}  // namespace
