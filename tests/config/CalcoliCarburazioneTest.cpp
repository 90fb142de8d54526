// The carburation page's computations: the small grid's write-back with its
// three filling passes, the headers, the flattening, the working point and
// its deviation, the reached area, the tolerances and the default map path.
#include <gtest/gtest.h>

#include "maps/ModificaMappa.h"
#include "pages/config/CalcoliCarburazione.h"

namespace {

using config::RigaMappa;

// Checks the carburation page's calculations on plain values and an in-memory grid. The 12 by 12
// grid shows every second row and column of a 23 by 24 map, with row 0 and column 0 for the
// headers. Most grid tests load a uniform map into the grid, change a few cells, write the grid
// back and look at the map, so a constant start makes every altered cell stand out. The
// working-point tests instead pass one state object through successive readings, since the
// filtered values and the petrol reference live there between calls.
ModBlck::MappaGas mappaCostante(uint8_t v) {
  ModBlck::MappaGas m;
  for (auto& r : m) r.fill(v);
  return m;
}

TEST(CarburazioneGriglia, AllEqualMapRoundTripsAndEmptyCellsCountAs128) {
  maps::CelleInMemoria c;
  ModBlck::MappaGas m = mappaCostante(128);
  config::CaricaMatriceInGrigliaSmall(c, m, 1, ",");
  for (int i = 1; i <= 12; ++i)
    for (int a = 1; a <= 12; ++a) ASSERT_EQ(c.Testo(i, a), "128");
  // Starts from 0, so equality with the source proves that the odd rows and columns, which no grid
  // cell holds, were filled as well.
  ModBlck::MappaGas fuori = mappaCostante(0);
  ASSERT_TRUE(config::CaricaGrigliaInMatriceSmall(c, fuori, 1, false, ","));
  EXPECT_EQ(fuori, m);
  maps::CelleInMemoria vuote;
  // A blank cell read as 0 would show up here as a difference from the all-128 map.
  ASSERT_TRUE(config::CaricaGrigliaInMatriceSmall(vuote, fuori, 1, false, ","));
  EXPECT_EQ(fuori, m);
}

// The same half can round differently by row. The expected figures for row 1 fit the upper cell
// plus half the difference, with that half rounded to even, while those for row 21 fit the mean
// itself rounded to even.
TEST(CarburazioneGriglia, InterpolatedPassesRoundHalvesToEvenAsEachPassDoes) {
  struct Caso {
    int alto, basso;        // map rows 0 and 2 in column 0 / rows 20 and 22
    int atteso1, atteso21;  // map row 1 and row 21 of that column
  };
  // With 129 and 130, row 1 gets 129 + 0.5, the half going to 0, hence 129; row 21 rounds 129.5 to
  // 130. With 129 and 132, row 1 gets 129 + 2 = 131, and row 21 rounds 130.5 to 130.
  for (const Caso& k : {Caso{128, 131, 130, 130}, Caso{129, 130, 129, 130}, Caso{129, 132, 131, 130}}) {
    maps::CelleInMemoria c;
    ModBlck::MappaGas m = mappaCostante(128);
    config::CaricaMatriceInGrigliaSmall(c, m, 1, ",");
    c.Imposta(1, 1, QString::number(k.alto));
    c.Imposta(2, 1, QString::number(k.basso));
    c.Imposta(11, 1, QString::number(k.alto));
    c.Imposta(12, 1, QString::number(k.basso));
    ASSERT_TRUE(config::CaricaGrigliaInMatriceSmall(c, m, 1, false, ","));
    EXPECT_EQ(m[1][0], k.atteso1) << k.alto << " " << k.basso;
    EXPECT_EQ(m[21][0], k.atteso21) << k.alto << " " << k.basso;
    // Column 22 is the last one with a grid cell, so column 23 has no right-hand neighbour to
    // interpolate with and repeats it.
    for (size_t r = 0; r < 23; ++r) EXPECT_EQ(m[r][23], m[r][22]);
  }
}

// With the flat flag set nothing is interpolated: a grid cell gives its value to its own map cell
// and to the neighbours below, right and diagonal.
TEST(CarburazioneGriglia, FlatWriteBackFillsEachTwoByTwoBlock) {
  maps::CelleInMemoria c;
  ModBlck::MappaGas m = mappaCostante(128);
  config::CaricaMatriceInGrigliaSmall(c, m, 1, ",");
  c.Imposta(1, 1, "90");
  // The map has 23 rows, so the last grid row covers row 22 alone, while the last grid column
  // still covers columns 22 and 23.
  c.Imposta(12, 12, "200");
  c.Imposta(11, 12, "150");
  ASSERT_TRUE(config::CaricaGrigliaInMatriceSmall(c, m, 1, true, ","));
  EXPECT_EQ(m[0][0], 90);
  EXPECT_EQ(m[0][1], 90);
  EXPECT_EQ(m[1][0], 90);
  EXPECT_EQ(m[1][1], 90);
  EXPECT_EQ(m[2][2], 128);
  EXPECT_EQ(m[22][22], 200);
  EXPECT_EQ(m[22][23], 200);
  EXPECT_EQ(m[21][22], 150);  // row 21 belongs to grid row 11
  EXPECT_EQ(m[21][23], 150);
}

TEST(CarburazioneGriglia, CellTextsAreRoundedDownAndClamped) {
  struct Caso {
    const char* testo;
    int atteso;
  };
  // The fraction is cut, not rounded: 130,9 gives 130. Numbers outside a byte are brought to 0 or
  // 255 instead of being refused.
  for (const Caso& k : {Caso{"-3", 0}, Caso{"300", 255}, Caso{"130,9", 130}, Caso{"125,5", 125}}) {
    maps::CelleInMemoria c;
    ModBlck::MappaGas m = mappaCostante(128);
    config::CaricaMatriceInGrigliaSmall(c, m, 1, ",");
    c.Imposta(3, 4, k.testo);
    ASSERT_TRUE(config::CaricaGrigliaInMatriceSmall(c, m, 1, false, ","));
    EXPECT_EQ(m[RigaMappa(3)][RigaMappa(4)], k.atteso) << k.testo;
  }
}

TEST(CarburazioneGriglia, AnUnreadableCellLeavesTheMapUntouched) {
  // With a comma as separator 1.5 is no number, and 40000 is refused outright where 300 would be
  // clamped.
  for (const char* testo : {"abc", "40000", "1.5"}) {
    maps::CelleInMemoria c;
    ModBlck::MappaGas m = mappaCostante(100);
    config::CaricaMatriceInGrigliaSmall(c, m, 1, ",");
    c.Imposta(2, 2, testo);
    // The target holds 7 while the grid holds 100, so a write that began before the bad cell was
    // met would be seen.
    ModBlck::MappaGas prima = mappaCostante(7);
    ModBlck::MappaGas dopo = prima;
    EXPECT_FALSE(config::CaricaGrigliaInMatriceSmall(c, dopo, 1, false, ",")) << testo;
    EXPECT_EQ(dopo, prima);
  }
}

TEST(CarburazioneGriglia, SelectionEditsAndPasteFollowTheSharedRules) {
  struct Caso {
    int tipo;
    float valore;
    const char* prima;
    int dopo;
  };
  // Type 3 sets the value, type 1 adds it, and type 2 fits a percentage that moves by at least one
  // step: 10 on 128 gives 140.8, stored as 141, while 0.3 is only 0.384 and still gives 129. A
  // zero counts as a step up.
  for (const Caso& k : {Caso{2, 0, "128", 129}, Caso{2, 0.3f, "128", 129}, Caso{2, -0.3f, "128", 127},
                        Caso{2, 10, "128", 141}, Caso{3, 254, "7", 254}, Caso{1, -2.5f, "128", 125}}) {
    maps::CelleInMemoria c;
    ModBlck::MappaGas m = mappaCostante(128);
    config::CaricaMatriceInGrigliaSmall(c, m, 1, ",");
    c.Imposta(5, 5, k.prima);
    c.Imposta(6, 7, k.prima);
    // The selection starts from its lower right corner, so the edit has to work whichever way the
    // user dragged; both opposite corners are checked.
    maps::ModificaValoriGrigliaLibera(c, {6, 7, 5, 5}, k.tipo, k.valore, 1, ",");
    ASSERT_TRUE(config::CaricaGrigliaInMatriceSmall(c, m, 1, false, ","));
    EXPECT_EQ(m[RigaMappa(5)][RigaMappa(5)], k.dopo) << k.tipo << " " << k.valore;
    EXPECT_EQ(m[RigaMappa(6)][RigaMappa(7)], k.dopo) << k.tipo << " " << k.valore;
  }
  maps::CelleInMemoria c;
  config::CaricaMatriceInGrigliaSmall(c, mappaCostante(128), 1, ",");
  maps::ModificaValoriGrigliaLibera(c, {5, 5, 5, 5}, 1, -2.5f, 1, ",");
  // The grid keeps the half; it is lost only on the write-back to the map, which gives 125.
  EXPECT_EQ(c.Testo(5, 5), "125,5");
  // The count is 4 because the x is skipped. Pasted numbers are clamped and halves go to the even
  // neighbour: 12,5 gives 12 and 13,5 gives 14.
  EXPECT_EQ(maps::IncollaTesto(c, 2, 3, "300\t-4\r\n12,5\t13,5\tx", ","), 4);
  EXPECT_EQ(c.Testo(2, 3), "255");
  EXPECT_EQ(c.Testo(2, 4), "0");
  EXPECT_EQ(c.Testo(3, 3), "12");
  EXPECT_EQ(c.Testo(3, 4), "14");
}

TEST(CarburazioneGriglia, HeadersInStepsOf250RpmAndHalfMilliseconds) {
  std::array<uint8_t, 24> rpm{};
  std::array<uint8_t, 23> tinj{};
  // The figures fit 64 rpm per unit: 16 is 1024, shown as 1000.
  rpm[1] = 16;
  rpm[23] = 100;
  // Here a unit fits 0.128 ms: 20 is 2.56, shown as 2,5.
  tinj[1] = 20;
  tinj[22] = 200;
  maps::CelleInMemoria c;
  config::CaricaAssiInMatriceSmall(c, rpm, tinj, ",");
  EXPECT_EQ(c.Testo(0, 1), "1000");
  EXPECT_EQ(c.Testo(0, 12), "6500");  // 6400 to the nearest 250
  EXPECT_EQ(c.Testo(1, 0), "2,5");
  EXPECT_EQ(c.Testo(12, 0), "25,5");  // 25.6 to the nearest 0.5
  EXPECT_EQ(c.Testo(0, 0), "");
}

TEST(CarburazioneGriglia, FlatteningCopiesEachEvenCellIntoItsBlock) {
  // Every value encodes its own row and column, so a copy from the wrong cell is recognised.
  config::MatriceIntera m{};
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; ++c) m[r][c] = static_cast<int32_t>(r * 100 + c);
  config::SpianaInterpolazionedellaMappa(m);
  // Clearing the lowest bit finds the block's even corner: cell (3, 5) must hold 204, the value of
  // (2, 4).
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; ++c) EXPECT_EQ(m[r][c], static_cast<int32_t>((r & ~1u) * 100 + (c & ~1u)));
}

// The same state goes through both calls, because a stop has to wipe what the running engine built
// up; -1 stands for no value yet.
TEST(CarburazionePunto, StoppedEngineClearsAndPetrolSetsTheReference) {
  config::StatoPunto s;
  config::LetturePunto l;
  l.motoreAcceso = true;
  l.tempoBenzina = 400;
  l.pressione = 30000;
  l.giri = 2000;
  // Pulled toward -1 for a few ticks after a start, then following.
  config::EsitoPunto e = config::AggiornaPunto(s, l);
  EXPECT_TRUE(e.barraBenzina);
  EXPECT_FALSE(e.barraGas);
  EXPECT_EQ(s.TempoBenzinaRiferimento, 99);  // -1 x 0.75 + 400 x 0.25
  l.motoreAcceso = false;
  e = config::AggiornaPunto(s, l);
  EXPECT_TRUE(e.fermo);
  EXPECT_EQ(s.TempoBenzinaRiferimento, -1);
  EXPECT_EQ(s.PressioneFiltrata, -1);
}

TEST(CarburazionePunto, GasDeviationAgainstThePetrolReference) {
  config::StatoPunto s;
  s.TempoBenzinaRiferimento = 400;
  s.TempoBenzinaAttuale = 420;
  // Filtered values equal to the readings stay put under smoothing, so only the petrol time
  // differs from its reference.
  s.PressioneFiltrata = s.PressioneRiferimento = 30000;
  s.GiriFiltrati = s.GiriRiferimento = 2000;
  config::LetturePunto l;
  l.motoreAcceso = true;
  l.alimentazione = 1;
  l.tempoBenzina = 420;
  l.pressione = 30000;
  l.giri = 2000;
  const config::EsitoPunto e = config::AggiornaPunto(s, l);
  EXPECT_TRUE(e.barraGas);
  // 20 over a reference of 400 is 5 %, and 5 % of 128 is 6.4, cut to 6.
  EXPECT_EQ(e.deviazione, 6);
  EXPECT_EQ(config::ValoreBarra(e.deviazione), 134);
  // The text is made from the bar value, not from the deviation, so the centre of 128 is taken off
  // again: 125 gives -3.
  EXPECT_EQ(config::TestoDeviazione(134), "+6");
  EXPECT_EQ(config::TestoDeviazione(125), "-3");
  EXPECT_EQ(config::TestoDeviazione(128), "+0");
  // The bar runs from 0 to 256 inclusive, one more than a byte holds.
  EXPECT_EQ(config::ValoreBarra(500), 256);
  EXPECT_EQ(config::ValoreBarra(-500), 0);
  // No petrol reference: no deviation and the gas bar stays centred.
  config::StatoPunto senza;
  const config::EsitoPunto e2 = config::AggiornaPunto(senza, l);
  EXPECT_FALSE(e2.barraGas);
  EXPECT_EQ(e2.deviazione, 0);
  // A reference of 0: centred, never a division by zero.
  config::StatoPunto zero;
  zero.TempoBenzinaRiferimento = 0;
  zero.TempoBenzinaAttuale = 0;
  EXPECT_EQ(config::AggiornaPunto(zero, l).deviazione, 0);
}

TEST(CarburazionePunto, SoundCueWindowIncludesItsBounds) {
  config::StatoPunto s;
  s.PressioneRiferimento = 30000;
  s.GiriRiferimento = 2000;
  s.GiriFiltrati = 2000;
  s.PressioneFiltrata = 31000;
  EXPECT_FALSE(config::FuoriFinestra(s, 1000, 250));
  s.PressioneFiltrata = 31001;
  EXPECT_TRUE(config::FuoriFinestra(s, 1000, 250));
  s.PressioneFiltrata = 30000;
  s.GiriFiltrati = 1749;
  EXPECT_TRUE(config::FuoriFinestra(s, 1000, 250));
  // The speed is still outside the window, but without a reference there is nothing to compare it
  // with, so no cue is due.
  s.GiriRiferimento = -1;
  EXPECT_FALSE(config::FuoriFinestra(s, 1000, 250));
  // Index 23 is held at 22, while smaller ones such as 5 pass unchanged.
  EXPECT_EQ(config::IndiceMarcatore(23), 22);
  EXPECT_EQ(config::IndiceMarcatore(5), 5);
}

// The result fits a count of the header axis points at or below the given map index. The first
// point is 1, so index 0 reaches none; the last column point is 23, so index 22 gives 11 and 23
// gives all 12.
TEST(CarburazioneRaggiunta, LimitsFromTheHeaderAxisPoints) {
  EXPECT_EQ(config::LimiteRaggiunto(config::IndiciRigheAssi, 4), 3);
  EXPECT_EQ(config::LimiteRaggiunto(config::IndiciColonneAssi, 10), 6);
  EXPECT_EQ(config::LimiteRaggiunto(config::IndiciRigheAssi, 0), 0);
  EXPECT_EQ(config::LimiteRaggiunto(config::IndiciColonneAssi, 22), 11);
  EXPECT_EQ(config::LimiteRaggiunto(config::IndiciColonneAssi, 23), 12);
}

TEST(CarburazioneTolleranze, SectionLinesOrDefaults) {
  // The two lines after the section name are read by position, pressure first and then rpm.
  EXPECT_EQ(config::PescaTolleranze({"x", "[Tolleranze]", "800", "300"}).pressione, 800);
  EXPECT_EQ(config::PescaTolleranze({"x", "[Tolleranze]", "800", "300"}).giri, 300);
  const config::Tolleranze d = config::PescaTolleranze({"[Other]", "1"});
  EXPECT_EQ(d.pressione, 1000);
  EXPECT_EQ(d.giri, 250);
  // An unreadable line leaves the defaults standing instead of giving 0.
  const config::Tolleranze fine = config::PescaTolleranze({"[Tolleranze]", "abc"});
  EXPECT_EQ(fine.pressione, 1000);
  EXPECT_EQ(fine.giri, 250);
  EXPECT_EQ(config::PescaTolleranze({"[Tolleranze]", "900"}).pressione, 900);
}

TEST(CarburazioneReset, DefaultPathTakesItsMapVariant) {
  EXPECT_EQ(config::PercorsoMappaDefault("/x/GPL-DEF.cfg"), "/x/GPL-DEF.cfg");
  // Both the folder and the file name change; a path without RETTA comes back as it was.
  EXPECT_EQ(config::PercorsoMappaDefault("/x-RETTA/GPL-RETTA.cfg"), "/x-MAPPA/GPL-MAPPA.cfg");
}

}  // namespace
