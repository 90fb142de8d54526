// The line of ratios: packing into the map area, the vector from the points,
// the conversions between line and map, and the adaptive-map cell.
#include <gtest/gtest.h>

#include <vector>

#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/ModBlckImmagine.h"
#include "maps/ModRetta.h"

// Checks the arithmetic that ties a 176-entry vector of ratios to the byte map sharing its
// storage. Entries 0 to 156 carry ratios, 165 the alfa value and 166 to 174 the breakpoints, so
// several tests build a DatiRetta with puntiStandard, run CalcolaVettoreRetta and look at the
// vector by index. From there the data goes into the map area through ScriviRettaInMatrice, or
// back into points through LeggiPuntiRetta. The offset is handed over separately, and leaves
// CalcolaVettoreRetta as an edit in ModBlck::ModificheBlocco15. That list, the injection map and
// R::PuntiRetta are globals shared by the tests.
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

using maps::DatiRetta;
namespace R = maps::ModRetta;

// The map area as the ECU stores it (column order).
std::string area(const ModBlck::MappaGas& m) { return ModBlck::MappaInTesto(m); }

// Rapporto[0] can stay 0 because CalcolaVettoreRetta replaces it with the ratio of point 1, which
// then holds from entry 0 up to the first breakpoint. When r1 and resto differ, the change falls
// between entries 19 and 38.
DatiRetta puntiStandard(int32_t r1, int32_t resto) {
  DatiRetta p;
  p.Punto = {0, 19, 38, 57, 76, 95, 114, 133, 156, 0};
  p.Rapporto = {0, r1, resto, resto, resto, resto, resto, resto, resto, 0};
  return p;
}

TEST(ModRettaPacking, WordsOfEachEntryKind) {
  struct Caso {
    size_t voce;
    int32_t valore;
    uint8_t basso, alto;
    int32_t riletto;
  };
  // The low byte comes first: 300 is 0x012C, so a ratio entry keeps 0x2C, or 44, while entry 157
  // keeps both bytes.
  const Caso casi[] = {
      {164, -1, 0xFF, 0xFF, -1},           // signed control word
      {170, 40000, 0x40, 0x9C, -25536},    // beyond 16 bits signed: wraps
      {175, -32768, 0x00, 0x80, -32768},
      {175, 32767, 0xFF, 0x7F, 32767},
      {10, 300, 0x2C, 0x00, 44},           // ratio entries keep 8 bits
      {156, 255, 0xFF, 0x00, 255},
      {157, 300, 0x2C, 0x01, 300},         // first 16-bit entry
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.voce);
    std::vector<int32_t> v(176, 0);
    v[c.voce] = c.valore;
    ModBlck::MappaGas m;
    for (auto& riga : m) riga.fill(0x5A);  // whatever the area held before
    R::ScriviRettaInMatrice(m, v);
    const std::string t = area(m);
    EXPECT_EQ(static_cast<uint8_t>(t[2 * c.voce]), c.basso);
    EXPECT_EQ(static_cast<uint8_t>(t[2 * c.voce + 1]), c.alto);
    // The 176 words take 352 of the 552 bytes; the rest has to be cleared, so the 0x5A filled in
    // above must be gone.
    for (size_t p = 352; p < 552; ++p) ASSERT_EQ(t[p], '\0') << p;
    std::vector<int32_t> letto;
    R::LeggiRettaDaMatrice(m, letto);
    ASSERT_EQ(letto.size(), 176u);
    EXPECT_EQ(letto[c.voce], c.riletto);
  }
}

TEST(ModRettaPacking, UnpackingIgnoresTheHighByteOfRatioEntries) {
  ModBlck::MappaGas m{};
  std::string t(552, '\0');
  t[20] = static_cast<char>(0x80);
  t[21] = 0x01;  // word 10 = 0x0180
  // Read as a full word the entry would be 384; the low byte 0x80 alone gives 128.
  ModBlck::TestoInMappa(t, m);
  std::vector<int32_t> v;
  R::LeggiRettaDaMatrice(m, v);
  EXPECT_EQ(v[10], 128);
}

TEST(ModRettaVector, SegmentsFollowTheStraightGasTime) {
  std::vector<int32_t> v(176, 7);
  for (size_t i = 157; i <= 164; ++i) v[i] = static_cast<int32_t>(1000 + i);
  DatiRetta p = puntiStandard(100, 150);
  R::CalcolaVettoreRetta(v, p);
  EXPECT_EQ(p.Rapporto[0], 100);
  for (int i = 0; i <= 19; ++i) EXPECT_EQ(v[i], 100) << i;
  // Entry times ratio runs straight between breakpoints, not the ratio itself: from 19 * 100 =
  // 1900 to 38 * 150 = 5700 is 200 per entry, so entry 20 gives 2100 / 20 = 105 and entry 30 gives
  // 4100 / 30 = 136.7, rounded to 137. Interpolating the ratio would give 103 at entry 20.
  const std::pair<int, int> attesi[] = {{20, 105}, {25, 124}, {28, 132}, {30, 137}, {37, 149}, {38, 150}, {156, 150}};
  for (auto [i, r] : attesi) EXPECT_EQ(v[i], r) << i;
  for (size_t i = 157; i <= 164; ++i) EXPECT_EQ(v[i], static_cast<int32_t>(1000 + i)) << i;
  EXPECT_EQ(v[165], 128);
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(v[166 + k], p.Punto[k]);
}

TEST(ModRettaVector, RatioOf128IsFlatWhateverTheBreakpoints) {
  std::vector<int32_t> v(176, 0);
  DatiRetta p;
  // With a single ratio the product is 128 times the entry, so dividing by the entry returns 128
  // on a segment of one step (40 to 41) as on a long one.
  p.Punto = {0, 3, 5, 40, 41, 90, 100, 150, 156, 0};
  p.Rapporto.fill(128);
  R::CalcolaVettoreRetta(v, p);
  for (int i = 0; i <= 156; ++i) ASSERT_EQ(v[i], 128) << i;
}

TEST(ModRettaVector, ClampsAlfaAndOffsetAndReplacesTheBlock15Edits) {
  struct Caso {
    int32_t alfa, offset, alfaAtteso, offsetAtteso;
  };
  for (const Caso& c : {Caso{3, 6000, 5, 5120}, Caso{300, -4, 250, 0}, Caso{128, 250, 128, 250}}) {
    // Two edits are pending beforehand, so finding one afterwards shows that the list is replaced
    // and not appended to.
    ModBlck::ModificheBlocco15 = {ParametroScrittura{9, 12, 1}, ParametroScrittura{1, 2, 0}};
    std::vector<int32_t> v(176, 0);
    DatiRetta p = puntiStandard(128, 128);
    p.AlfaRetta = c.alfa;
    p.OffsetRetta = c.offset;
    R::CalcolaVettoreRetta(v, p);
    EXPECT_EQ(p.AlfaRetta, c.alfaAtteso);
    EXPECT_EQ(v[165], c.alfaAtteso);
    EXPECT_EQ(p.OffsetRetta, c.offsetAtteso);
    ASSERT_EQ(ModBlck::ModificheBlocco15.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco15[0].Valore, c.offsetAtteso);
    EXPECT_EQ(ModBlck::ModificheBlocco15[0].Indice, 73);
    EXPECT_EQ(ModBlck::ModificheBlocco15[0].Maschera, 0);
  }
}

// Two equal breakpoints read from outside: the segment is empty and every
// later segment, alfa, the breakpoints and the offset edit are still set.
TEST(ModRettaVector, EqualBreakpointsStillFinishTheVector) {
  std::vector<int32_t> v(176, 0);
  DatiRetta p = puntiStandard(128, 128);
  p.Punto[3] = p.Punto[2];
  p.Rapporto[8] = 140;
  p.AlfaRetta = 2;
  ModBlck::ModificheBlocco15.clear();
  R::CalcolaVettoreRetta(v, p);
  EXPECT_EQ(v[156], 140);
  // Entry 150 lies in the last segment, 133 to 156, where the ratio climbs from 128 to 140; a
  // value above 128 shows that the work went on past the empty segment.
  EXPECT_GT(v[150], 128);
  EXPECT_EQ(v[165], 5);
  EXPECT_EQ(v[169], p.Punto[3]);
  EXPECT_EQ(ModBlck::ModificheBlocco15.size(), 1u);
}

TEST(ModRettaVector, BreakpointsOutsideTheVectorWriteNothingOutside) {
  std::vector<int32_t> v(176, 0);
  DatiRetta p = puntiStandard(128, 128);
  p.Punto = {-40, 0, 200, 30000, -5, 0, 0, 0, 999, 0};
  R::CalcolaVettoreRetta(v, p);
  EXPECT_EQ(v.size(), 176u);
  // Breakpoints are stored without a limit, so whoever reads them back must check them before
  // using them as indexes, as LeggiPuntiRetta does.
  EXPECT_EQ(v[174], 999);
}

TEST(ModRettaPoints, FromTheVectorAndStopAtABadBreakpoint) {
  std::vector<int32_t> v(176, 0);
  DatiRetta p = puntiStandard(100, 150);
  R::CalcolaVettoreRetta(v, p);
  DatiRetta letti;
  letti.Punto.fill(-1);
  R::LeggiPuntiRetta(v, letti, 321);
  EXPECT_EQ(letti.OffsetRetta, 321);
  EXPECT_EQ(letti.AlfaRetta, 128);
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_EQ(letti.Punto[k], p.Punto[k]);
    EXPECT_EQ(letti.Rapporto[k], p.Rapporto[k]);
  }
  EXPECT_EQ(letti.Punto[9], -1);  // slot 9 is no point

  v[166 + 4] = 176;  // no vector index
  DatiRetta parziale;
  parziale.Punto.fill(-1);
  parziale.Rapporto.fill(-1);
  // Breakpoints are copied until the bad one in slot 4. Rapporto[0] stays at -1 although its own
  // breakpoint is good, because the ratios are looked up after the breakpoints have passed.
  R::LeggiPuntiRetta(v, parziale, 0);
  EXPECT_EQ(parziale.Punto[3], 57);
  EXPECT_EQ(parziale.Punto[4], -1);
  EXPECT_EQ(parziale.Rapporto[0], -1);
}

TEST(ModRettaConversions, LineToMap) {
  std::array<uint8_t, 23> asse{};
  for (size_t i = 0; i < 23; ++i) asse[i] = static_cast<uint8_t>(i * 7);
  struct Caso {
    int32_t rapporto, offset, attesoRiga5;
  };
  // Row 5 lies at 35 steps = 4480 us.
  for (const Caso& c : {Caso{128, 0, 128}, Caso{128, 4480, 255}, Caso{0, 0, 1}, Caso{100, 448, 113}}) {
    std::vector<int32_t> v(176, c.rapporto);
    ModBlck::MappaGas m{};
    // The offset adds its share of the petrol time in units of 128: at 4480 us, 448 adds 12.8 to
    // 100 and gives 113, while 4480 adds 128 and the resulting 256 is held at 255. A ratio of 0
    // comes out as 1.
    R::ConvertiRettaInMappa(asse, m, v, c.offset);
    for (size_t col = 0; col < 24; ++col) ASSERT_EQ(m[5][col], c.attesoRiga5) << c.rapporto << " " << c.offset;
    EXPECT_GE(m[0][0], 1);
  }
}

TEST(ModRettaConversions, LineToMapWithoutPetrolTimeOrPastTheRatios) {
  std::array<uint8_t, 23> asse{};  // every breakpoint 0: no time to fold the offset into
  asse[22] = 250;                  // past the ratio entries
  std::vector<int32_t> v(176, 90);
  v[163] = 77;
  ModBlck::MappaGas m{};
  // Breakpoint 250 stands for 32000 us, so the offset adds 128 * 5000 / 32000 = 20 to entry 163.
  R::ConvertiRettaInMappa(asse, m, v, 5000);
  EXPECT_EQ(m[0][0], 90);
  EXPECT_EQ(m[22][3], 97);  // the last ratio, 77, with the offset folded in at 32 ms
}

TEST(ModRettaConversions, MapToLineTakesTheDiagonal) {
  std::array<uint8_t, 23> asse{};
  for (size_t i = 0; i < 23; ++i) asse[i] = static_cast<uint8_t>(10 + 10 * i);  // 10, 20, ... 230
  ModBlck::MappaGas m{};
  for (size_t i = 0; i < 23; ++i) m[i][i] = static_cast<uint8_t>(100 + i);
  m[3][3] = 0;
  std::vector<int32_t> v(176, -9);
  // An entry takes the diagonal cell of the last row whose breakpoint is not above it, without
  // interpolation, so 19 still gets row 0's 100. Entries below the first breakpoint keep their -9.
  R::ConvertiMappaInRetta(asse, m, v);
  for (int j = 0; j <= 9; ++j) EXPECT_EQ(v[j], -9);
  for (int j = 10; j <= 19; ++j) EXPECT_EQ(v[j], 100);
  EXPECT_EQ(v[40], 1);  // a diagonal 0 becomes 1
  EXPECT_EQ(v[163], 115);  // row 15 at 160 is the last below 163
  EXPECT_EQ(v[164], -9);
}

TEST(ModRettaCell, ColumnAndRowOfTheAdaptiveMap) {
  const std::pair<int32_t, int32_t> colonne[] = {{0, 0}, {600, 0}, {1024, 2}, {2815, 8}, {2816, 8}, {9000, 15}, {-700, 0}};
  for (auto [v, c] : colonne) EXPECT_EQ(R::ColonnaDaPeriodo(v), c) << v;
  // The row is the pressure divided by the step, truncated, less one, and held to 0..14: 960 / 128
  // gives 7 and so row 6. A step of 0 gives row 0 instead of a division.
  const std::tuple<int32_t, int32_t, int32_t> righe[] = {
      {0, 64, 0}, {127, 64, 0}, {192, 64, 2}, {960, 64, 14}, {5000, 64, 14}, {960, 128, 6}, {500, 0, 0}};
  for (auto [v, s, r] : righe) EXPECT_EQ(R::RigaDaPressione(v, s), r) << v << "/" << s;
}

// The hooks the main window's connection calls once the map is read: the
// line unpacked from the map area, then its points.
TEST(ModRettaHooks, TheConnectionsReadGivesTheLineAndItsPoints) {
  mainwindow::OpzioniMDIFrm o;
  RegistraPagine_maps(o);
  ASSERT_TRUE(::ModRetta::LeggiRettaDaMatrice && ::ModRetta::LeggiPuntiRetta);
  std::vector<int32_t> v(176, 0);
  DatiRetta p = puntiStandard(90, 140);
  R::CalcolaVettoreRetta(v, p);
  R::ScriviRettaInMatrice(ModBlck::MappaIniezione, v);
  // Other points are set beforehand so that the ratios found below must come from the hooks. The
  // first hook has to run before the second, which takes its points from the vector just unpacked.
  R::PuntiRetta = puntiStandard(128, 128);
  ::ModRetta::LeggiRettaDaMatrice();
  ::ModRetta::LeggiPuntiRetta();
  EXPECT_EQ(ModBlck::VettoreRetta, v);
  for (size_t k = 1; k < 9; ++k) EXPECT_EQ(R::PuntiRetta.Rapporto[k], p.Rapporto[k]) << k;
}

}  // namespace
