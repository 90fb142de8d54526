// The gas map's edits on the grid cells: free rectangle, load bands and
// their transitions, band-limit moves, paste, and the copies between cells
// and map.
#include <gtest/gtest.h>

#include "maps/ModificaMappa.h"

namespace {

using maps::CelleInMemoria;

// Every body cell holding `v`.
CelleInMemoria celleUniformi(int v) {
  // Row 0 and column 0 belong to the axis headers and stay empty here, so body indexes start at 1.
  CelleInMemoria c;
  for (int r = 1; r <= 23; ++r)
    for (int k = 1; k <= 24; ++k) c.Imposta(r, k, QString::number(v));
  return c;
}

ModBlck::MappaGas mappaDa(const CelleInMemoria& c) {
  // Grid cell (r, k) lands in m[r - 1][k - 1].
  ModBlck::MappaGas m{};
  maps::CaricaGrigliaInMatrice(c, m, 1, ",");
  return m;
}

TEST(ModificaLibera, OperationsOnOneCell) {
  struct Caso {
    int vecchio, operazione;
    float valore;
    const char* testo;  // the cell's text afterwards
    int byte;           // the map byte it gives
  };
  // Operation 1 adds, 2 changes by a percentage and 3 sets; 0 and 5 leave the cell alone. A
  // percentage too small for a whole unit still moves the cell by one: 10 with 4 % is 10.4 and
  // gives 11, with -4 % it gives 9, and 0 % counts as upwards. The text may leave the byte range
  // or keep a fraction; the limit and the cut come when the map is filled.
  const Caso casi[] = {
      {100, 1, 1, "101", 101},     {100, 1, 2.5f, "102,5", 102}, {100, 1, -2.5f, "97,5", 97},
      {255, 1, 1, "256", 255},     {0, 1, -1, "-1", 0},          {10, 2, 4, "11", 11},
      {10, 2, 5, "11", 11},        {10, 2, -4, "9", 9},          {10, 2, 0, "11", 11},
      {100, 2, 10, "110", 110},    {200, 2, 50, "300", 255},     {80, 3, 12.5f, "12,5", 12},
      {80, 3, 254, "254", 254},    {80, 0, 7, "80", 80},         {80, 5, 7, "80", 80},
  };
  for (const Caso& k : casi) {
    SCOPED_TRACE(std::to_string(k.vecchio) + " op " + std::to_string(k.operazione) + " " + std::to_string(k.valore));
    CelleInMemoria c = celleUniformi(50);
    c.Imposta(5, 7, QString::number(k.vecchio));
    maps::ModificaValoriGrigliaLibera(c, {5, 7, 5, 7}, k.operazione, k.valore, 1, ",");
    EXPECT_EQ(c.Testo(5, 7), k.testo);
    EXPECT_EQ(mappaDa(c)[4][6], k.byte);
    EXPECT_EQ(c.Testo(5, 8), "50");  // outside the rectangle
  }
}

TEST(ModificaLibera, TheRectangleInAnyCornerOrder) {
  CelleInMemoria c = celleUniformi(50);
  // Corners are row, column, row, column, here with the larger ones first; the edit must still
  // cover rows 4 to 6 and columns 8 to 9.
  maps::ModificaValoriGrigliaLibera(c, {6, 9, 4, 8}, 1, 1, 1, ".");
  for (int r = 1; r <= 23; ++r)
    for (int k = 1; k <= 24; ++k)
      EXPECT_EQ(c.Testo(r, k), (r >= 4 && r <= 6 && k >= 8 && k <= 9) ? "51" : "50") << r << "," << k;
}

TEST(ModificaFasce, BandEditClampsAndDrawsTheTransitions) {
  CelleInMemoria c;
  for (int r = 1; r <= 23; ++r)
    for (int k = 1; k <= 24; ++k) c.Imposta(r, k, QString::number(r <= 10 ? 100 : 120));
  c.Imposta(23, 1, "300");  // beyond a byte: held at 255
  // Band 2 (rows 11-17) +10; transitions at rows 10-11 and 17-18.
  maps::ModificaValoriGrigliaFasce(c, 10, 17, 2, 1, 10, ",");
  // The band is edited before the transitions are drawn, so rows 10 and 11 climb from row 9's 100
  // to row 12's new 130. The step is rounded once and then doubled: -3 gives 127 in row 17 and 124
  // in row 18.
  EXPECT_EQ(c.Testo(9, 3), "100");
  EXPECT_EQ(c.Testo(12, 3), "130");
  EXPECT_EQ(c.Testo(10, 3), "110");  // 100 + (130 - 100) / 3
  EXPECT_EQ(c.Testo(11, 3), "120");
  EXPECT_EQ(c.Testo(19, 3), "120");
  EXPECT_EQ(c.Testo(17, 3), "127");  // 130 + round(-10 / 3)
  EXPECT_EQ(c.Testo(18, 3), "124");
  // Row 23 is outside band 2, so the limit to a byte also reaches cells the edit did not select.
  EXPECT_EQ(c.Testo(23, 1), "255");
}

TEST(ModificaFasce, TransitionFromTheRowsOutside) {
  CelleInMemoria c = celleUniformi(0);
  for (int k = 1; k <= 24; ++k) {
    c.Imposta(9, k, "100");
    c.Imposta(12, k, "120");
  }
  // Operation 0 changes no value, yet the transition is drawn: (120 - 100) / 3 is 6.67, rounded to
  // 7, hence 107 and 114. The zeros rows 10 and 11 held play no part.
  maps::ModificaValoriGrigliaFasce(c, 10, 17, 1, 0, 0, ",");
  EXPECT_EQ(c.Testo(10, 5), "107");
  EXPECT_EQ(c.Testo(11, 5), "114");
}

TEST(ModificaFasce, LimitsFromOutsideTheMapDrawNothingOutside) {
  CelleInMemoria c = celleUniformi(60);
  maps::ModificaValoriGrigliaFasce(c, 0, 250, 3, 1, 5, ",");
  maps::ModificaValoriGrigliaFasce(c, 255, 22, 1, 2, 10, ",");
  EXPECT_EQ(c.Testo(0, 0), "");
}

TEST(ModificaFasce, BandLimitMoves) {
  struct Caso {
    int b2, b3, limite;
    bool su, ammesso;
    int b2Dopo, b3Dopo;
    int riga, sorgente;  // the row copied, from the row
  };
  // Limit 6 moves cfg[2] and limit 7 moves cfg[3], by one row. Moves are refused when the limits
  // are already three rows apart and would close in, when the first would drop below 2 or the
  // second pass 21, and for another limit number.
  const Caso casi[] = {
      {10, 17, 6, true, true, 11, 17, 10, 9},   {10, 13, 6, true, false, 10, 13, 0, 0},
      {10, 17, 6, false, true, 9, 17, 11, 12},  {2, 17, 6, false, false, 2, 17, 0, 0},
      {10, 17, 7, true, true, 10, 18, 17, 16},  {10, 21, 7, true, false, 10, 21, 0, 0},
      {10, 17, 7, false, true, 10, 16, 18, 19}, {10, 13, 7, false, false, 10, 13, 0, 0},
      {0, 250, 6, true, false, 0, 250, 0, 0},   {10, 17, 3, true, false, 10, 17, 0, 0},
  };
  for (const Caso& k : casi) {
    SCOPED_TRACE(std::to_string(k.b2) + "/" + std::to_string(k.b3) + " limit " + std::to_string(k.limite) +
                 (k.su ? " up" : " down"));
    CelleInMemoria c;
    for (int r = 1; r <= 23; ++r)
      for (int col = 1; col <= 24; ++col) c.Imposta(r, col, QString::number(r * 10));
    const CelleInMemoria prima = c;
    ModBlck::Configurazione16 cfg{};
    cfg[2] = static_cast<uint8_t>(k.b2);
    cfg[3] = static_cast<uint8_t>(k.b3);
    EXPECT_EQ(maps::SpostaLimiteFascia(c, cfg, k.limite, k.su, ","), k.ammesso);
    EXPECT_EQ(cfg[2], k.b2Dopo);
    EXPECT_EQ(cfg[3], k.b3Dopo);
    if (!k.ammesso) {
      // A refusal must leave the cells as they were, not just the two limits.
      EXPECT_EQ(mappaDa(c), mappaDa(prima));
      continue;
    }
    // The copied row then lies at a new limit or beside it, where the
    // transition is drawn again from the rows outside it.
    const int l = k.limite == 6 ? k.b2Dopo : k.b3Dopo;
    // The outer rows are read after the move because the copy changes one of them: when the limit
    // goes from 10 to 11, row 10 takes 90 from row 9 and row 13 holds 130, so the step is 13 and
    // rows 11 and 12 become 103 and 116.
    const int lo = c.Testo(l - 1, 4).toInt(), hi = c.Testo(l + 2, 4).toInt();
    const int e = static_cast<int>(std::nearbyint((hi - lo) / 3.0));
    EXPECT_EQ(c.Testo(l, 4).toInt(), lo + e);
    EXPECT_EQ(c.Testo(l + 1, 4).toInt(), lo + 2 * e);
  }
}

TEST(Incolla, FieldsFromTheCurrentCellOn) {
  struct Caso {
    const char* testo;
    int riga, colonna;
    std::vector<std::tuple<int, int, const char*>> attese;
    int scritte;
  };
  // Empty fields and those not read as numbers (x, 1e3) leave their cell alone and are not
  // counted, but still use up a column. Numbers are held to 0..255 and rounded with halves going
  // to the even side: 2,5 gives 2 and 3,5 gives 4.
  const Caso casi[] = {
      {"10\t20\r\n300\tx", 5, 7, {{5, 7, "10"}, {5, 8, "20"}, {6, 7, "255"}, {6, 8, "50"}}, 3},
      {"1\t2\t3\r\n4\t5\t6", 23, 23, {{23, 23, "1"}, {23, 24, "2"}}, 2},  // past the grid: dropped
      {"2,5\t3,5\t-4\t\t1e3", 1, 1, {{1, 1, "2"}, {1, 2, "4"}, {1, 3, "0"}, {1, 4, "50"}, {1, 5, "50"}}, 3},
      {"", 1, 1, {{1, 1, "50"}}, 0},
      // The grid's own copy: headers dropped, the block back where it was.
      {"\t64\t128\r\n1,5\t90\t91\r\n1,8\t92\t93\t", 8, 2, {{8, 2, "90"}, {8, 3, "91"}, {9, 2, "92"}, {9, 3, "93"}, {8, 1, "50"}}, 4},
      // Other text starting with a field pastes as it stands.
      {"7\t8\n9", 2, 2, {{2, 2, "7"}, {2, 3, "8"}, {3, 2, "9"}}, 3},
  };
  for (const Caso& k : casi) {
    SCOPED_TRACE(k.testo);
    CelleInMemoria c = celleUniformi(50);
    EXPECT_EQ(maps::IncollaTesto(c, k.riga, k.colonna, QString::fromLatin1(k.testo), ","), k.scritte);
    for (const auto& [r, col, t] : k.attese) EXPECT_EQ(c.Testo(r, col), t) << r << "," << col;
  }
}

TEST(CopieGrigliaMappa, HeadersBodyAndTheCopyBack) {
  std::array<uint8_t, 24> rpm{};
  std::array<uint8_t, 23> tinj{};
  // An rpm step is worth 6.4, so 47 gives 300.8, shown as 301. An injection-time step is 0.128 ms:
  // 16 gives 2.048, shown without a decimal, and 20 gives 2.56, shown as 2,6.
  rpm[1] = 47;
  tinj[1] = 16;
  tinj[2] = 20;
  CelleInMemoria c;
  maps::CaricaAssiInMatrice(c, rpm, tinj, ",");
  EXPECT_EQ(c.Testo(0, 2), "301");
  EXPECT_EQ(c.Testo(2, 0), "2");
  EXPECT_EQ(c.Testo(3, 0), "2,6");
  EXPECT_EQ(c.Testo(0, 0), "");

  ModBlck::MappaGas m{};
  for (size_t r = 0; r < 23; ++r)
    for (size_t k = 0; k < 24; ++k) m[r][k] = static_cast<uint8_t>(r * 10 + k);
  // The largest value is 220 + 23 = 243, so nothing is limited on the way and the copy back must
  // return the same map.
  maps::CaricaMatriceInGriglia(c, m, 1);
  EXPECT_EQ(c.Testo(1, 1), "0");
  EXPECT_EQ(c.Testo(23, 24), QString::number(22 * 10 + 23));
  EXPECT_EQ(mappaDa(c), m);
  // Text that gives no number becomes 0 in the map, and 254,9 is cut to 254, unlike a paste, which
  // rounds.
  c.Imposta(4, 4, "");
  c.Imposta(4, 5, "abc");
  c.Imposta(4, 6, "-7");
  c.Imposta(4, 7, "254,9");
  const ModBlck::MappaGas dopo = mappaDa(c);
  EXPECT_EQ(dopo[3][3], 0);
  EXPECT_EQ(dopo[3][4], 0);
  EXPECT_EQ(dopo[3][5], 0);
  EXPECT_EQ(dopo[3][6], 254);
}

}  // namespace
