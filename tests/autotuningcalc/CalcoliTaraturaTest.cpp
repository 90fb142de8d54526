// The calibration arithmetic: means and read-outs, the injector step's
// starting offset, tolerance and corrections, the per-cylinder limit, the
// idle step's narrowing tolerance, the line and map results, the MultiAir
// thresholds and the pressure-compensation centring.
#include <gtest/gtest.h>

#include "autotuning/CalcoliTaratura.h"
#include "autotuning/ModTaratura.h"
#include "core/ModMain.h"
#include "pages/config/CalcoliCarburazione.h"

namespace {

using namespace ModTaratura;

TEST(CalcoliMedie, MeansAndCountdownRoundHalvesToEven) {
  EXPECT_EQ(Media(5, 2), 2);
  EXPECT_EQ(Media(7, 2), 4);
  EXPECT_EQ(Media(10, 0), 0);
  EXPECT_EQ(Media(-5, 2), -2);
  EXPECT_EQ(SecondiMancanti(2500000, 0), 2);
  EXPECT_EQ(SecondiMancanti(3500000, 0), 4);
  EXPECT_EQ(RigaLog({12, 1, 2400, 0, 0, 0, 850, -40}), "#12#1#2400#0#0#0#850#-40");
}

TEST(CalcoliIniettori, StartingOffsetFromTheChosenModel) {
  auto modello = [](int32_t minimo, int32_t offset) {
    ModelloIniettore m;
    m.ValoreTaratura1 = minimo;
    m.ValoreB15_0 = offset;
    return m;
  };
  const std::vector<ModelloIniettore> tabella = {modello(3000, 300), modello(2000, 300), modello(0, -100)};
  EXPECT_EQ(OffsetIniziale(-1, tabella, 2500), 0);
  EXPECT_EQ(OffsetIniziale(3, tabella, 2500), 0);
  EXPECT_EQ(OffsetIniziale(0, tabella, 2500), 500);
  EXPECT_EQ(OffsetIniziale(1, tabella, 2500), 300);
  EXPECT_EQ(OffsetIniziale(2, tabella, 2500), 0);
}

TEST(CalcoliIniettori, ToleranceAndCorrection) {
  EXPECT_TRUE(InTolleranza(5, 2000, 2100));   // deviation 100, allowance 100
  EXPECT_FALSE(InTolleranza(5, 1999, 2100));
  struct Caso {
    int32_t guadagno, media, rif, massima;
    bool retta;
    int32_t offset, atteso;
  };
  const Caso casi[] = {
      {50, 2300, 2100, 1000, false, 0, 100}, {50, 2300, 2100, 80, false, 0, 80}, {50, 1900, 2100, 80, false, 0, -80},
      {50, 2103, 2100, 1000, false, 0, 2},   {50, 2105, 2100, 1000, false, 0, 2}, {50, 1940, 2100, 80, true, 40, -40},
      {50, 1940, 2100, 80, false, 40, -80},  {100, 1800, 2100, 300, true, 200, -200},
      {100, 1800, 2100, 300, false, 200, -300},
  };
  for (const Caso& c : casi)
    EXPECT_EQ(Correzione(c.guadagno, c.media, c.rif, c.massima, c.retta, c.offset), c.atteso) << c.media;
}

BloccoEcu blocco(size_t n) {
  BloccoEcu b;
  b.Valori.assign(n, 0);
  return b;
}

TEST(CalcoliIniettori, LimitCheckLooksAtTheFirstEnabledCylinderOnly) {
  BloccoEcu b1 = blocco(60), b3 = blocco(60);
  b3.Valori[1] = 2;
  b3.Valori[36] = 3000;
  b3.Valori[16] = 0;  // cylinder 1 off
  b3.Valori[15] = 1;
  b1.Valori[14] = 1500;  // cylinder 2 measured
  b1.Valori[30] = 1000;  // and corrected
  int32_t d = 600;
  EXPECT_FALSE(CalcolaTempoInjCilindro(d, b1, b3, 128));
  EXPECT_EQ(d, 600);
  d = 100;  // 2500 + 100 < 3000: 500 / 128 = 3.9 steps -> 4
  EXPECT_TRUE(CalcolaTempoInjCilindro(d, b1, b3, 128));
  EXPECT_EQ(d, 512);
  d = -200;
  b1.Valori[14] = 1692;  // t = 2692, 308 / 64 = 4.8 -> 5
  EXPECT_TRUE(CalcolaTempoInjCilindro(d, b1, b3, 64));
  EXPECT_EQ(d, 320);
  b3.Valori[15] = 0;  // nobody enabled
  d = -200;
  EXPECT_FALSE(CalcolaTempoInjCilindro(d, b1, b3, 64));
}

TEST(CalcoliIniettori, CycleCountsOfAPass) {
  // Cycles in tolerance 3, an out-of-tolerance cycle between starts again.
  ContaIniettori c;
  EXPECT_EQ(ValutaCicloIniettori(c, true, 3, 10), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloIniettori(c, false, 3, 10), EsitoCiclo::Correggi);
  EXPECT_EQ(DopoCorrezioneIniettori(c, false, 3), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloIniettori(c, true, 3, 10), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloIniettori(c, true, 3, 10), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloIniettori(c, true, 3, 10), EsitoCiclo::FinePassata);
  // 0 cycles: the first cycle ends the pass, after its correction.
  c = {};
  EXPECT_EQ(ValutaCicloIniettori(c, false, 0, 10), EsitoCiclo::Correggi);
  EXPECT_EQ(DopoCorrezioneIniettori(c, false, 0), EsitoCiclo::FinePassata);
  // Allowance 0: a second cycle out of tolerance fails, even after one in.
  c = {};
  EXPECT_EQ(ValutaCicloIniettori(c, true, 5, 0), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloIniettori(c, false, 5, 0), EsitoCiclo::Fallito);
  // The limit ends the pass after its correction.
  c = {};
  EXPECT_EQ(ValutaCicloIniettori(c, false, 5, 10), EsitoCiclo::Correggi);
  EXPECT_EQ(DopoCorrezioneIniettori(c, true, 5), EsitoCiclo::FinePassata);
}

TEST(CalcoliMinimo, ToleranceNarrowsToOnePerCentThenEnds) {
  ParametriMinimo p;
  p.tolleranzaPerc = 3;
  p.cicliInTolleranza = 2;
  p.maxNonInTolleranza = 1;
  p.maxSottoTolleranza = 1;
  StatoMinimo s = AvviaMinimo(p);
  // 2000 against 2000 is always in tolerance.
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::Prossimo);
  EXPECT_EQ(s.tolleranza, 2);
  EXPECT_EQ(s.precedente, 3);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::Prossimo);
  EXPECT_EQ(s.tolleranza, 1);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::FinePassata);
  EXPECT_EQ(s.tolleranza, 1);
}

TEST(CalcoliMinimo, AllowancesBeforeAndAfterNarrowing) {
  ParametriMinimo p;
  p.tolleranzaPerc = 1;
  p.cicliInTolleranza = 3;
  p.maxNonInTolleranza = 2;
  p.maxSottoTolleranza = 0;
  // Never narrowed: in-tolerance cycles between do not reset the count.
  StatoMinimo s = AvviaMinimo(p);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2200, 2000), EsitoCiclo::Correggi);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2200, 2000), EsitoCiclo::Correggi);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2200, 2000), EsitoCiclo::Fallito);
  // Narrowed once: past the allowance the calibration ends with what it has.
  p.tolleranzaPerc = 5;
  p.cicliInTolleranza = 1;
  s = AvviaMinimo(p);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::Prossimo);
  EXPECT_EQ(s.precedente, 5);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2500, 2000), EsitoCiclo::FinePassata);
  // Earlier edition: never narrows, ends after the run in tolerance.
  p.edizionePrecedente = true;
  p.cicliInTolleranza = 2;
  s = AvviaMinimo(p);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::Prossimo);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2000), EsitoCiclo::FinePassata);
  EXPECT_EQ(s.tolleranza, 5);
  // The bound itself is in tolerance.
  p.edizionePrecedente = false;
  p.tolleranzaPerc = 5;
  s = AvviaMinimo(p);
  EXPECT_EQ(ValutaCicloMinimo(s, p, 2000, 2100), EsitoCiclo::Prossimo);
}

TEST(CalcoliRetta, FileNamesAndFirstTuningScale) {
  EXPECT_EQ(NomeFileRetta("/b/lng/01 LPG-MAPPA.xqn", "xqn"), "/b/lng/01 LPG-RETTA.xqn");
  EXPECT_EQ(NomeFileRetta("/b/lng/07 LPG_ZR100 TURBO.xqn", "xqn"), "/b/lng/07 LPG_ZR100 TURBO.xvx");
  EXPECT_EQ(NomeFileRetta("x", "xqn"), "xvx");
  EXPECT_EQ(CorrezioneScalata(1000, 0x23, 110), 1100);
  EXPECT_EQ(CorrezioneScalata(1000, 0x25, 110), 1000);
  EXPECT_EQ(CorrezioneScalata(5, 0, 110), 6);  // 5.5 -> 6
  EXPECT_EQ(CorrezioneScalata(15, 0, 110), 16);  // 16.5 -> 16
}

std::vector<int32_t> rettaPiatta(int32_t rapporto) {
  std::vector<int32_t> v(176, 0);
  maps::DatiRetta p{{0, 19, 38, 57, 76, 95, 114, 133, 156, 0}, {}, 128, 0};
  p.Rapporto.fill(rapporto);
  maps::ModRetta::CalcolaVettoreRetta(v, p);
  return v;
}

TEST(CalcoliRetta, PointsScaledByTheCorrectionOverTheReferenceOffset) {
  IngressoRetta in;
  in.vettore = rettaPiatta(140);  // 12 above 128 at every point
  in.correzione = 1000;
  in.offsetIniettore = 300;
  in.tBenzMin = 2560;  // entry 20
  in.offsetRiferimento = 500;
  const RisultatoRetta r = CalcolaRisultatoRetta(in);
  ASSERT_TRUE(r.valido);
  EXPECT_EQ(r.blocco15Valore0, 300);
  // f = 2: every point 24 above 128.
  for (size_t i = 0; i <= 8; ++i) EXPECT_EQ(r.punti.Rapporto[i], 152) << i;
  // The scaled line gives 2560 x 152 / 128 - 2560 = 480 at idle: the offset
  // 700 loses it.
  EXPECT_EQ(r.blocco15Valore73, 220);
  EXPECT_EQ(r.vettore[20], 152);
  EXPECT_EQ(r.vettore[166 + 8], 156);

  // The offset equal to the correction: block 15 value 73 starts at 0 and
  // the line's own share is clamped at 0.
  in.offsetIniettore = 1000;
  EXPECT_EQ(CalcolaRisultatoRetta(in).blocco15Valore73, 0);
  // A point at 128 stays at 128 whatever f; correction above 5120 uses 5120.
  in.vettore = rettaPiatta(128);
  in.correzione = 9000;
  in.offsetIniettore = 0;
  const RisultatoRetta piatta = CalcolaRisultatoRetta(in);
  for (size_t i = 0; i <= 8; ++i) EXPECT_EQ(piatta.punti.Rapporto[i], 128);
  EXPECT_EQ(piatta.blocco15Valore73, 5120);
}

TEST(CalcoliRetta, UndefinedInputsAreRefusedBeforeAnything) {
  IngressoRetta in;
  in.vettore = rettaPiatta(140);
  in.correzione = 1000;
  in.tBenzMin = 2560;
  in.offsetRiferimento = 0;
  EXPECT_EQ(CalcolaRisultatoRetta(in).motivo, kMotivoRiferimentoNullo);
  in.offsetRiferimento = 500;
  in.tBenzMin = 0;
  EXPECT_EQ(CalcolaRisultatoRetta(in).motivo, kMotivoTempoFuoriRetta);
  in.tBenzMin = 22464;  // entry 176
  EXPECT_EQ(CalcolaRisultatoRetta(in).motivo, kMotivoTempoFuoriRetta);
  in.tBenzMin = 21000;  // entry 164: alfa, not a ratio
  EXPECT_EQ(CalcolaRisultatoRetta(in).motivo, kMotivoTempoFuoriRetta);
  in.tBenzMin = 20800;  // entry 162
  EXPECT_TRUE(CalcolaRisultatoRetta(in).valido);
}

TEST(CalcoliMappa, IdleRatioWithTheFirstTuningScaleAndClamps) {
  EXPECT_EQ(RapportoMinimo(0, 2000, 0x05, 110), 128);
  EXPECT_EQ(RapportoMinimo(0, 2000, 0x03, 110), 141);
  EXPECT_EQ(RapportoMinimo(1000, 2000, 0x05, 110), 192);
  EXPECT_EQ(RapportoMinimo(10000, 2000, 0x05, 110), 255);
  EXPECT_EQ(RapportoMinimo(-5000, 2000, 0x05, 110), 0);
  EXPECT_EQ(RapportoMinimo(1, 256, 0x05, 110), 128);  // 128.5 -> 128
  EXPECT_FALSE(RapportoMinimo(100, 0, 0x05, 110).has_value());
}

TEST(CalcoliMappa, WorkingPointTruncatesAndMustLieInTheMap) {
  const PuntoLavoro p = MediaPuntoLavoro(24, 9, 2104, 4253, 50, 100);
  EXPECT_EQ(p.colonna, 4);
  EXPECT_EQ(p.riga, 1);
  EXPECT_EQ(p.pressione, 470);
  EXPECT_EQ(p.giri, 950);
  EXPECT_TRUE(PuntoInMappa(p));
  for (const auto& [c, r, dentro] : std::vector<std::tuple<int, int, bool>>{
           {0, 0, true}, {23, 22, true}, {24, 0, false}, {0, 23, false}, {-1, 0, false}, {0, -1, false}})
    EXPECT_EQ(PuntoInMappa(PuntoLavoro{c, r, 0, 0}), dentro) << c << "," << r;
}

TEST(CalcoliMappa, ShapeFlattenAndShiftKeepTheWorkingCellAtTheIdleRatio) {
  MatriceTaratura m{};
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; ++c) m[r][c] = static_cast<int32_t>(100 + r * 10 + c);
  config::SpianaInterpolazionedellaMappa(m);
  ModBlck::Mappa mappa{};
  const PuntoLavoro p{3, 5, 0, 0};
  SpostaMappa(m, p, 200, mappa);
  EXPECT_EQ(m[5][3], 200);
  // Pairs equal after flattening, row 22 alone.
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; c += 2) EXPECT_EQ(m[r][c], m[r][c + 1]);
  for (size_t r = 0; r + 1 < 22; r += 2)
    for (size_t c = 0; c < 24; ++c) EXPECT_EQ(m[r][c], m[r + 1][c]);
  EXPECT_NE(m[21][0], m[22][0]);
  // Beyond 0..255: the working map keeps the value, the ECU's map is clamped.
  EXPECT_GT(m[22][23], 255);
  EXPECT_EQ(mappa[22][23], 255);
  EXPECT_LT(m[0][0], 200);
  SpostaMappa(m, p, 0, mappa);
  EXPECT_LT(m[0][0], 0);
  EXPECT_EQ(mappa[0][0], 0);
  EXPECT_EQ(mappa[5][3], 0);

  std::vector<ModMain::Coefficienti> tab(3);
  tab[0].id = 4;
  tab[1].id = 7;
  tab[2].id = 7;
  EXPECT_EQ(CoefficientiPerId(tab, 7), &tab[1]);
  EXPECT_EQ(CoefficientiPerId(tab, 9), nullptr);
}

TEST(CalcoliUgelli, NozzleReadoutInMillisecondsOrAsARatio) {
  const std::string separatore = ModMain::SeparatoreDecimale;
  const auto variante = ModMain::VarianteCorrente;
  ModMain::SeparatoreDecimale = ",";
  ModMain::VarianteCorrente = ModMain::Variante::Principale;
  struct Caso {
    int32_t valore6, riferimento, tipo;
    const char* atteso;
  };
  const Caso casi[] = {
      {1250, 0, 0, "1,2 (ms)   "},   // a line result: tenths of ms, halves to even
      {1350, 0, 0, "1,4 (ms)   "},
      {-450, 0, 0, "-0,4 (ms)   "},
      {0, 0, 1, "---"},             // a map result without its reference
      {0, 1000, 1, "128"},          // no offset: ratio 1
      {500, 1000, 2, "192"},
      {-1000, 1000, 1, "0"},        // clamped into a byte
      {5000, 1000, 1, "255"},
  };
  for (const Caso& c : casi)
    EXPECT_EQ(TestoUgelli(c.valore6, c.riferimento, c.tipo), c.atteso) << c.valore6 << " " << c.riferimento;
  // The earlier edition always shows milliseconds.
  ModMain::VarianteCorrente = ModMain::Variante::EdizionePrecedente;
  EXPECT_EQ(TestoUgelli(1250, 1000, 1), "1,2 (ms)   ");
  ModMain::VarianteCorrente = variante;
  ModMain::SeparatoreDecimale = separatore;
}

TEST(CalcoliMultiAir, ThresholdsAreTheFirstItemAboveTheMeasure) {
  const std::vector<std::string> righe = {"[Vacuum Compensazione]", "300|500|800", "[Rpm Compensazione]",
                                          "800|1000|x|1200"};
  const auto vac = VociLista(righe, "[Vacuum Compensazione]", 1000);
  ASSERT_EQ(vac.size(), 3u);
  EXPECT_EQ(SogliaPressioneMultiAir(vac, 420), 500);
  EXPECT_EQ(SogliaPressioneMultiAir(vac, 500), 800);
  EXPECT_FALSE(SogliaPressioneMultiAir(vac, 900).has_value());
  const auto rpm = VociLista(righe, "[Rpm Compensazione]", 0);
  EXPECT_EQ(rpm.size(), 3u);
  EXPECT_EQ(SogliaGiriMultiAir(rpm, 950), 1000);
  EXPECT_FALSE(SogliaGiriMultiAir(rpm, 1200).has_value());
  EXPECT_TRUE(VociLista(righe, "[Missing]", 0).empty());
  EXPECT_EQ(SogliaPressioneMultiAir(VociLista({"[V]", "0,35"}, "[V]", 1), 300), 350);
  // Items block 15 cannot hold in its two bytes are passed over.
  EXPECT_EQ(SogliaGiriMultiAir({70000, 1e12, 3000}, 950), 3000);
  EXPECT_FALSE(SogliaPressioneMultiAir({66, 100}, 950).has_value());
}

std::vector<int32_t> bloccoNove(std::initializer_list<std::pair<int32_t, int32_t>> coppie) {
  std::vector<int32_t> v(32, 0);
  size_t n = 0;
  for (auto [p, c] : coppie) {
    v[2 * n] = p;
    v[2 * n + 1] = c;
    ++n;
  }
  for (; n < 15; ++n) {
    v[2 * n] = v[2 * n - 2] + 200;
    v[2 * n + 1] = -5;
  }
  return v;
}

TEST(CalcoliCentraggio, AxisMovesSoTheIdlePressureFallsBeforeTheReference) {
  auto v = bloccoNove({{500, 9}, {700, 7}, {900, 3}, {1100, 0}});
  ASSERT_TRUE(CentraAsse(v, 1000));
  EXPECT_EQ(v[0], 500);
  EXPECT_EQ(v[6], 1100);
  EXPECT_EQ(v[31], 3);
  EXPECT_EQ(v[30], 1);
  v = bloccoNove({{500, 9}, {700, 7}, {900, 3}, {1100, 0}});
  ASSERT_TRUE(CentraAsse(v, 1200));
  EXPECT_EQ(v[0], 700);
  EXPECT_EQ(v[4], 1100);
  EXPECT_EQ(v[5], 3);  // corrections keep their places
  // Points pushed below 0 become 0.
  v = bloccoNove({{500, 9}, {700, 7}, {900, 3}, {1100, 0}});
  ASSERT_TRUE(CentraAsse(v, 100));
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[4], 0);
  EXPECT_EQ(v[6], 200);
  // No zero correction: the reference is point 6.
  v = bloccoNove({{500, 9}});
  ASSERT_TRUE(CentraAsse(v, 1000));
  EXPECT_EQ(v[31], 6);
  EXPECT_EQ(v[10], 900);  // point 5 at 1000 - 100
  // Reference pair 0: the spacing to point 1 puts point 0 half a spacing
  // above the idle pressure.
  v = bloccoNove({{500, 0}, {700, 7}});
  ASSERT_TRUE(CentraAsse(v, 1000));
  EXPECT_EQ(v[31], 0);
  EXPECT_EQ(v[0], 1100);
  EXPECT_EQ(v[2], 1300);
  // A block too short to hold the table is left alone.
  std::vector<int32_t> corto(10, 7);
  EXPECT_FALSE(CentraAsse(corto, 1000));
  EXPECT_EQ(corto, std::vector<int32_t>(10, 7));
}

}  // namespace
