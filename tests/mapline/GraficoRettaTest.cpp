// The line editor's arithmetic: the plot's scale and places, the readouts,
// the steps with their limits, the repeat cadence, the default line's file.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ModMain.h"
#include "maps/PuntiRetta.h"
#include "maps/line/GraficoRetta.h"

namespace {

using namespace maps::linea;
using maps::DatiRetta;

DatiRetta lineaDefault(int32_t offset = 0) {
  DatiRetta p;
  maps::DisponiMatriceModDefault(p);
  p.OffsetRetta = offset;
  return p;
}

class Separatore : public ::testing::Test {
 protected:
  void SetUp() override {
    prima = ModMain::SeparatoreDecimale;
    ModMain::SeparatoreDecimale.assign(1, ',');
  }
  void TearDown() override { ModMain::SeparatoreDecimale = prima; }
  std::string prima;
};

TEST(GraficoRetta, ScaleAndOriginOfTheDesignedFrame) {
  const GeometriaGrafico g = InizVarMod(8055, 6795);
  EXPECT_EQ(g.OrigineX, 330);
  EXPECT_EQ(g.OrigineY, 6435);
  EXPECT_EQ(g.FattoreScalaX, 372);
  EXPECT_EQ(g.FattoreScalaY, 202);
  EXPECT_EQ(g.ScalaBenzina, 20);
  EXPECT_EQ(g.ScalaGas, 31);
  EXPECT_DOUBLE_EQ(XDaTempo(g, 20), 7770);
  EXPECT_DOUBLE_EQ(YDaTempo(g, 31), 173);
  // A smaller frame: whole twips per millisecond, truncated.
  const GeometriaGrafico h = InizVarMod(4000, 3000);
  EXPECT_EQ(h.FattoreScalaX, (4000 - 600) / 20);
  EXPECT_EQ(h.FattoreScalaY, (3000 - 525) / 31);
}

TEST(GraficoRetta, DotsLabelsSegmentsAndReferenceLine) {
  const GeometriaGrafico g = InizVarMod(8055, 6795);
  // Ratio 128, no offset or dead time: gas time = petrol time.
  const Posizione d = PosizioneDot(g, 100, 128, 0, 0, 22, 22);
  EXPECT_DOUBLE_EQ(d.Left, std::nearbyint(12.8 * 372 + 330 - 22));
  EXPECT_DOUBLE_EQ(d.Top, std::nearbyint(6435 - 12.8 * 202 - 22));
  // A dead time of 1000 us lifts the line by one millisecond.
  EXPECT_DOUBLE_EQ(PosizioneDot(g, 100, 128, 0, 1000, 22, 22).Top, d.Top - 202);
  // Entries above the plot are not clipped.
  EXPECT_LT(PosizioneDot(g, 156, 250, 0, 0, 22, 22).Top, 173);
  // A label sits on its own breakpoint and ratio.
  const Posizione e = PosizioneEtichetta(g, 19, 140, 64, 1500, 135, 135);
  EXPECT_DOUBLE_EQ(e.Left, std::nearbyint(19 * 0.128 * 372 + 330 - 135));
  EXPECT_DOUBLE_EQ(e.Top, std::nearbyint(6435 - (19 * 0.128 * 140 / 128 + 1.564) * 202 - 135));
  const Segmento s = SegmentoTra({100, 200}, {400, 50}, 270, 270);
  EXPECT_EQ(s, (Segmento{235, 335, 535, 185}));
  const Segmento r = RettaRiferimento(g, 128, 500, 1500);
  EXPECT_DOUBLE_EQ(r.X1, 330);
  EXPECT_DOUBLE_EQ(r.Y1, 6435 - 2.0 * 202);
  EXPECT_DOUBLE_EQ(r.X2, 19.968 * 372 + 330);
  EXPECT_DOUBLE_EQ(r.Y2, 6435 - 19.968 * 202 - 2.0 * 202);
}

TEST_F(Separatore, ReadoutsOfTheDefaultLineAndCorrections) {
  DatiRetta p = lineaDefault();
  Letture l = CalcolaLetture(p, 1500, 2500, ",");
  const char* posizioni[] = {"2,43", "4,86", "7,30", "9,73", "12,16", "14,59", "17,02", "19,97"};
  for (size_t r = 0; r < 8; ++r) {
    EXPECT_EQ(l.Posizione[r], posizioni[r]) << r;
    EXPECT_EQ(l.Correzione[r], "+0,00") << r;
  }
  EXPECT_EQ(l.Alfa, "1,00");
  EXPECT_EQ(l.Offset, "1,50");
  EXPECT_EQ(l.MinimaApertura, "2,50");
  EXPECT_EQ(l.TempoMorto, "1,5");

  struct Caso {
    int32_t alfa, rapporto1;
    const char* alfaTesto;
    const char* correzione1;
  };
  const Caso casi[] = {
      {128, 140, "1,00", "+0,23"},  // 0.228 ms
      {150, 150, "1,17", "+0,00"},  // 1.171875 -> 1.172 -> 1,17; on the line
      {5, 5, "0,03", "+0,00"},
      {128, 127, "1,00", "-0,02"},
  };
  for (const Caso& c : casi) {
    p = lineaDefault();
    p.AlfaRetta = c.alfa;
    p.Rapporto[1] = c.rapporto1;
    l = CalcolaLetture(p, 1500, 0, ",");
    EXPECT_EQ(l.Alfa, c.alfaTesto);
    EXPECT_EQ(l.Correzione[0], c.correzione1) << c.rapporto1;
  }
  // 0.004 ms below the alfa line reads 0,00 without a sign.
  p = lineaDefault();
  p.Punto[1] = 1;
  p.Rapporto[1] = 124;  // 0.128 x (-4) / 128 = -0.004
  EXPECT_EQ(CalcolaLetture(p, 0, 0, ",").Correzione[0], "0,00");
}

TEST(GraficoRetta, StepsAndTheirGuards) {
  EXPECT_TRUE(PassoConsentito(Pulsante::Su, 8));
  EXPECT_FALSE(PassoConsentito(Pulsante::Su, 0));
  EXPECT_FALSE(PassoConsentito(Pulsante::Giu, -1));
  EXPECT_FALSE(PassoConsentito(Pulsante::Sinistra, 8));
  EXPECT_TRUE(PassoConsentito(Pulsante::Destra, 1));
  EXPECT_TRUE(PassoConsentito(Pulsante::AlfaSu, -1));

  DatiRetta p = lineaDefault();
  p.Punto[3] = 40;
  p.Punto[4] = 43;
  EXPECT_TRUE(Passo(Pulsante::Sinistra, p, 3));
  EXPECT_EQ(p.Punto[3], 41);
  EXPECT_TRUE(Passo(Pulsante::Sinistra, p, 3));  // the loop goes on, the point stays
  EXPECT_EQ(p.Punto[3], 41);
  p.Punto[2] = 38;
  EXPECT_TRUE(Passo(Pulsante::Destra, p, 3));
  EXPECT_EQ(p.Punto[3], 40);

  p = lineaDefault();
  EXPECT_TRUE(Passo(Pulsante::Su, p, 3));
  EXPECT_EQ(p.Rapporto[3], 129);

  // Alfa at its bounds ends the loop; a ratio at 250 stays when alfa rises.
  p = lineaDefault();
  p.AlfaRetta = 250;
  EXPECT_FALSE(Passo(Pulsante::AlfaSu, p, 0));
  p.AlfaRetta = 5;
  EXPECT_FALSE(Passo(Pulsante::AlfaGiu, p, 0));
  p = lineaDefault();
  p.Rapporto[2] = 250;
  EXPECT_TRUE(Passo(Pulsante::AlfaSu, p, 0));
  EXPECT_EQ(p.AlfaRetta, 129);
  EXPECT_EQ(p.Rapporto[2], 250);
  EXPECT_EQ(p.Rapporto[1], 129);
  // At the top of the plot a press of alfa-up changes nothing.
  p = lineaDefault(5120);
  p.AlfaRetta = 166;  // 166 x 0.156 + 1 + 5.12 = 32.02 > 31
  const DatiRetta prima = p;
  EXPECT_TRUE(Passo(Pulsante::AlfaSu, p, 0));
  EXPECT_EQ(p.AlfaRetta, prima.AlfaRetta);
  EXPECT_EQ(p.Rapporto, prima.Rapporto);

  // Offset: bounds, and every step up undone while the top is too high.
  p = lineaDefault(5120);
  EXPECT_FALSE(Passo(Pulsante::OffsetSu, p, 0));
  p = lineaDefault(0);
  EXPECT_FALSE(Passo(Pulsante::OffsetGiu, p, 0));
  p = lineaDefault(1000);
  p.AlfaRetta = 200;
  EXPECT_TRUE(Passo(Pulsante::OffsetSu, p, 0));
  EXPECT_EQ(p.OffsetRetta, 1000);
  EXPECT_TRUE(Passo(Pulsante::OffsetGiu, p, 0));
  EXPECT_EQ(p.OffsetRetta, 1000 - 64);
}

TEST(GraficoRetta, StraightLineAndRepeatCadence) {
  DatiRetta p = lineaDefault();
  p.AlfaRetta = 140;
  p.Punto[4] = 80;
  p.Rapporto[4] = 99;
  DisponiPuntiSuLineaMod(p, 320);
  EXPECT_EQ(p.OffsetRetta, 320);
  EXPECT_EQ(p.Punto[4], 76);
  for (size_t k = 0; k <= 8; ++k) EXPECT_EQ(p.Rapporto[k], 140);

  const double attese[] = {0.2, 0.1667, 0.1389, 0.1157, 0.0965, 0.0804, 0.0670, 0.0558, 0.0465,
                           0.0388, 0.0323, 0.0269, 0.0224, 0.0187, 0.0156, 0.0130, 0.0108, 0.0108};
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(AttesaRipetizione(i), attese[i], 0.00006) << i;
}

TEST(GraficoRetta, DefaultLineFileBesideItsTemplate) {
  struct Caso {
    const char* modello;
    const char* linea;
  };
  const Caso casi[] = {
      {"/x/lng/06 LPG_ZR100-MAPPA.xqn", "/x/lng/06 LPG_ZR100-RETTA.xvx"},
      {"/x/lng/02 CNG_ZR200.xqn", "/x/lng/02 CNG_ZR200.xvx"},
      {"/x/lng/07 LPG_ZR100 TURBO-MAPPA.xvx", "/x/lng/07 LPG_ZR100 TURBO-RETTA.xvx"},
      {"/x/-mappa/a-MAPPA-MAPPA.xqn", "/x/-mappa/a-RETTA-RETTA.xvx"},
      {"ab", "xvx"},
  };
  for (const Caso& c : casi) EXPECT_EQ(FileRettaDefault(c.modello, "xqn"), c.linea) << c.modello;
}

TEST(GraficoRetta, PlausibleLineVector) {
  std::vector<int32_t> v(176, 128);
  const int32_t punti[9] = {0, 19, 38, 57, 76, 95, 114, 133, 156};
  for (size_t k = 0; k < 9; ++k) v[166 + k] = punti[k];
  EXPECT_TRUE(RettaPlausibile(v));
  auto guasto = v;
  guasto[170] = guasto[169];  // equal breakpoints
  EXPECT_FALSE(RettaPlausibile(guasto));
  guasto = v;
  guasto[174] = 200;
  EXPECT_FALSE(RettaPlausibile(guasto));
  guasto = v;
  guasto[165] = 300;
  EXPECT_FALSE(RettaPlausibile(guasto));
  EXPECT_FALSE(RettaPlausibile(std::vector<int32_t>(100, 0)));
}

TEST(GraficoRetta, MarkersHeldAtTheBordersAndTheReferenceBar) {
  const GeometriaGrafico g = InizVarMod(8055, 6795);
  const Posizione m = PosizioneMarcatore(g, 25.0, 40.0, 97.5, 97.5);
  EXPECT_DOUBLE_EQ(m.Left, 7770 - 97.5);
  EXPECT_DOUBLE_EQ(m.Top, 173 - 97.5);
  EXPECT_DOUBLE_EQ(PosizioneMarcatore(g, 2.0, 0.0, 0, 0).Top, 6435);

  BarraRiferimento b;
  b.Aggiorna(false, 0, 0, 1000, 97);
  EXPECT_FALSE(b.Visibile);
  // Following the marker for a few refreshes.
  for (int left : {1000, 1100, 1200, 1300}) b.Aggiorna(true, 0, 0, left, 97);
  EXPECT_TRUE(b.Visibile);
  EXPECT_DOUBLE_EQ(b.Left, 1397);
  // A state word changes: back to where it stood three refreshes before.
  b.Aggiorna(true, 1, 0, 1400, 97);
  EXPECT_DOUBLE_EQ(b.Left, 1097);
  b.Aggiorna(true, 1, 0, 1500, 97);
  EXPECT_DOUBLE_EQ(b.Left, 1097);
  b.Aggiorna(true, 0, 0, 1500, 97);
  EXPECT_DOUBLE_EQ(b.Left, 1597);
}

}  // namespace
