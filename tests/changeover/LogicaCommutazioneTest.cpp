// The changeover rules without widgets, by tables: the rpm period both ways,
// the cylinder-change record, the INI readers, the delay display and frame,
// the temperature shift, the anticipated sequence, the switch lamps and the
// injector pop-up's layout.
#include <gtest/gtest.h>

#include "ecu/ModBlck.h"
#include "pages/changeover/LogicaCommutazione.h"

using namespace changeover;

// The written period is F divided by the rpm less 2, truncated: with F 15000000, 2000 rpm gives
// 15000000 / 1998 = 7507. Items 0, 1 and 2 leave no positive divisor and give 65535. Item 3 with 8
// cylinders and 1 coil would give 1875000, too large for a 16-bit word, so it too ends at 65535.
TEST(LogicaCommutazione, RpmShownAndPeriodWrittenAgree) {
  struct Caso {
    int cil, bob, rpm, periodo;
  };
  // F = bob x 15000000 / cil.
  for (const Caso& c : {Caso{4, 4, 2000, 7507}, Caso{4, 2, 1500, 5006}, Caso{4, 4, 0, 65535}, Caso{4, 4, 1, 65535},
                        Caso{4, 4, 2, 65535}, Caso{8, 1, 3, 65535}, Caso{4, 4, 3000, 5003}}) {
    SCOPED_TRACE(c.rpm);
    const float F = ModBlck::CalcolaFattoreRpm(c.cil, c.bob);
    EXPECT_EQ(PeriodoPerRpm(F, c.rpm), c.periodo);
  }
  const float F = ModBlck::CalcolaFattoreRpm(4, 4);
  // Reading back takes off 2 again: 15000000 / 7507 is 1998, shown as 1996. An item of 2000
  // therefore never returns as 2000, and the page has to pick a near item rather than an equal
  // one.
  EXPECT_EQ(RpmMostrato(F, 7507), 1996);
  // 65535 stands for changeover rpm off and shows 0; a period of 0 must also show 0 instead of
  // dividing by it.
  EXPECT_EQ(RpmMostrato(F, 65535), 0);
  EXPECT_EQ(RpmMostrato(F, 0), 0);
  // 9 cylinders: the factor is 1, any period above 1 shows 0.
  EXPECT_EQ(RpmMostrato(ModBlck::CalcolaFattoreRpm(9, 4), 50), 0);
  // A factor of 1 divided by 1498 truncates to 0; the result is not raised to 65535.
  EXPECT_EQ(PeriodoPerRpm(1.0, 1500), 0);
  // The source change takes no reduction by 2.
  EXPECT_EQ(PeriodoSenzaRiduzione(7500000, 1500), 5000);
  EXPECT_EQ(PeriodoSenzaRiduzione(15000000, 0), 65535);
}

// A change of cylinder count rebuilds the whole record from the old one: both counts, the
// per-cylinder entries and the rpm period change, and an entry such as index 40 passes through
// untouched.
TEST(LogicaCommutazione, CylinderChangeRecord) {
  std::vector<int32_t> v(51, 0);
  v[0] = 4;
  v[1] = 4;
  // Cylinder k lives at 16 - k and 24 - k, so both groups run downwards: the first cylinder is at
  // 16 and 24, the eighth at 9 and 17. All eight start non-zero so that a missed entry shows.
  for (int k = 0; k < 8; ++k) {
    v[static_cast<size_t>(16 - k)] = 1;
    v[static_cast<size_t>(24 - k)] = 3 + k;
  }
  v[3] = 7507;
  v[40] = 77;
  // The rpm is taken with the old counts, before the change, because the period alone means
  // nothing once the factor differs. Here it is 1996.
  const int32_t b = RpmMostrato(ModBlck::CalcolaFattoreRpm(4, 4), v[3]);
  const auto r = ValoriCambioCilindri(v, 6, b);
  EXPECT_EQ(r[0], 6);
  EXPECT_EQ(r[1], 6);
  // The first group is 1 for the six cylinders in use and 0 for the other two; the second group is
  // cleared for all eight, whatever it held.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(r[static_cast<size_t>(16 - k)], k < 6 ? 1 : 0) << k;
    EXPECT_EQ(r[static_cast<size_t>(24 - k)], 0) << k;
  }
  // The period uses 1996 as it stands, giving 7515. Reading that back takes off 2, hence the 1994
  // below.
  EXPECT_EQ(r[3], 15000000 / 1996);
  EXPECT_EQ(r[40], 77);
  EXPECT_EQ(RpmMostrato(ModBlck::CalcolaFattoreRpm(6, 6), r[3]), 1994);
  // An rpm of 0 keeps the changeover rpm off, even when the count stays at 4.
  EXPECT_EQ(ValoriCambioCilindri(v, 4, 0)[3], 65535);
}

// Surrounding blanks are accepted, but the whole text must be a plain decimal: a second separator,
// a lone minus or an exponent gives no value rather than a partial one.
TEST(LogicaCommutazione, ItemValuesReadEitherSeparator) {
  struct Caso {
    const char* testo;
    std::optional<double> v;
  };
  for (const Caso& c : {Caso{"1.25", 1.25}, Caso{"1,25", 1.25}, Caso{" 40 ", 40.0}, Caso{"-3", -3.0},
                        Caso{"abc", std::nullopt}, Caso{"", std::nullopt}, Caso{"1.2.3", std::nullopt},
                        Caso{"-", std::nullopt}, Caso{"1e5", std::nullopt}}) {
    SCOPED_TRACE(c.testo);
    EXPECT_EQ(ValoreVoce(c.testo), c.v);
  }
  // Halves round to the even neighbour, so 2.5 goes down to 2 and 3.5 up to 4.
  EXPECT_EQ(InteroVoce("2.5"), 2);
  EXPECT_EQ(InteroVoce("3.5"), 4);
}

// A repeated section replaces the earlier list instead of extending it, and the carriage return is
// stripped from both header and items. The last header has no line after it: it adds one error and
// no entry, so a lookup has to allow for a missing key.
TEST(LogicaCommutazione, OptionListsLaterSectionWinsAndMissingLineCounts) {
  const std::vector<std::string> righe = {"[Rpm di commutazione]", "0|800|1000", "[Num Bobine]", "1|2",
                                          "[Rpm di commutazione]\r", "0|1500\r", "[cmbRiscaldatoreOut]"};
  const auto l = LeggiListeOpzioni(righe);
  EXPECT_EQ(l.voci.at("[Rpm di commutazione]"), (std::vector<std::string>{"0", "1500"}));
  EXPECT_EQ(l.voci.at("[Num Bobine]").size(), 2u);
  EXPECT_EQ(l.errori, 1);
  EXPECT_EQ(l.voci.count("[cmbRiscaldatoreOut]"), 0u);
}

TEST(LogicaCommutazione, SensitivityItems) {
  const auto d = LeggiSensibilita({});
  ASSERT_EQ(d.valori.size(), 35u);
  ASSERT_EQ(d.testi.size(), 35u);
  // The texts run from 0 to 17 in steps of 0.5. They are display values only; the raw value at the
  // same index is what stands behind them, such as 20 behind 1.5.
  for (size_t k = 0; k < 35; ++k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", 0.5 * static_cast<double>(k));
    EXPECT_EQ(d.testi[k], buf) << k;
  }
  EXPECT_EQ(d.valori[3], 20);
  EXPECT_EQ(d.testi[3], "1.5");
  // The separator changes the text alone.
  EXPECT_EQ(LeggiSensibilita({}, ",").testi[3], "1,5");

  struct Caso {
    std::vector<std::string> righe;
    float passo, arrot;
    std::vector<int32_t> valori;
  };
  // The first line is divided by 1000 and the second by 10: 100 and 10 become 0.1 and 1.0. A zero
  // or unreadable number leaves the default, 0.074 or 0.5, each on its own. Unreadable items are
  // dropped from the list, and a later section wins.
  const std::vector<Caso> casi = {
      {{"[Sensibilita RPM]", "100", "10", "0|10|x|30"}, 0.1f, 1.0f, {0, 10, 30}},
      {{"[Sensibilita RPM]", "0", "0", "5"}, 0.074f, 0.5f, {5}},
      {{"[Sensibilita RPM]", "abc", "2,5", "1|2"}, 0.074f, 0.25f, {1, 2}},
      {{"[Sensibilita RPM]", "50", "5", "1", "[Sensibilita RPM]", "20", "5", "9"}, 0.02f, 0.5f, {9}},
  };
  for (const Caso& c : casi) {
    const auto s = LeggiSensibilita(c.righe);
    EXPECT_FLOAT_EQ(s.passo, c.passo);
    EXPECT_FLOAT_EQ(s.arrotondamento, c.arrot);
    EXPECT_EQ(s.valori, c.valori);
  }
  // A section on the last lines keeps what it cannot read.
  EXPECT_EQ(LeggiSensibilita({"[Sensibilita RPM]"}).valori.size(), 35u);
}

// One delay is shown only when all eight points agree. The item picked is the largest not above
// it: 3000 ms falls between 2 and 5 and selects 2, at index 1. One differing point gives no
// selection, -1.
TEST(LogicaCommutazione, DelayDisplay) {
  const std::vector<std::string> voci = {"0", "2", "5", "10"};
  struct Caso {
    std::vector<int32_t> ms;
    int indice;
  };
  for (const Caso& c : {Caso{std::vector<int32_t>(8, 5000), 2}, Caso{std::vector<int32_t>(8, 3000), 1},
                        Caso{{5000, 5000, 5000, 5000, 5000, 5000, 5000, 4000}, -1},
                        Caso{std::vector<int32_t>(8, 2500), 1}}) {
    const auto comune = RitardoComune(c.ms);
    EXPECT_EQ(comune ? IndiceRitardoComune(voci, *comune) : -1, c.indice);
  }
  EXPECT_EQ(SecondiRitardo(2500), 2);
  EXPECT_EQ(SecondiRitardo(3500), 4);
  // 3 lies below the first item, so nothing is selected.
  EXPECT_EQ(IndiceRitardoComune({"5", "10"}, 3), -1);
  // Equal values are not enough: fewer than eight points have no common delay.
  EXPECT_FALSE(RitardoComune({1000, 1000}));
  // Row 0 holds temperatures, limited to -20..120, and row 1 delays, limited to 0..180.
  EXPECT_EQ(LimitaCella(1, 225), 180);
  EXPECT_EQ(LimitaCella(0, -30), -20);
  EXPECT_EQ(LimitaCella(0, 130), 120);
  EXPECT_EQ(LimitaCella(1, -1), 0);
}

TEST(LogicaCommutazione, DelayFrameByteForByte) {
  // Block 6 as the definition file lays it out: signed words of degrees,
  // unsigned words of hundredths of a second.
  BloccoEcu b;
  // Each point is a pair, temperature then delay, so even indices are temperatures and odd ones
  // delays.
  for (int k = 0; k < 8; ++k) {
    b.TipiVariabili.push_back("SW");
    b.Moltiplicatori.push_back(1);
    b.TipiVariabili.push_back("UW");
    b.Moltiplicatori.push_back(100);
  }
  b.Posizioni.assign(16, 0);
  b.Valori.assign(16, 0);
  const std::vector<int32_t> temp = {-20, 0, 20, 40, 60, 80, 100, 120};
  const std::vector<int32_t> sec = {180, 5, 5, 5, 5, 5, 5, 0};
  const std::string t = TramaRitardi(b, temp, sec);
  // 4 leading bytes, 16 words of 2 bytes and 1 check byte make 37.
  ASSERT_EQ(t.size(), 37u);
  std::vector<uint8_t> atteso = {0x41, 0x02, 0x23, 0x3D};
  auto parola = [&](int v) {
    atteso.push_back(static_cast<uint8_t>(v & 0xFF));
    atteso.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  for (int k = 0; k < 8; ++k) {
    // The mask turns a negative temperature into its 16-bit two's complement: -20 becomes FFEC.
    parola(temp[static_cast<size_t>(k)] & 0xFFFF);
    parola(sec[static_cast<size_t>(k)] * 10);
  }
  // The check byte is the XOR of everything before it, leading bytes included, so it has to be
  // computed before it is appended.
  uint8_t x = 0;
  for (uint8_t c : atteso) x ^= c;
  atteso.push_back(x);
  // Low byte first, as the write layout sends every word: -20 is EC FF,
  // 180 s is 1800 hundredths, 08 07.
  EXPECT_EQ(t, std::string(atteso.begin(), atteso.end()));
  EXPECT_EQ(static_cast<uint8_t>(t[4]), 0xEC);
  EXPECT_EQ(static_cast<uint8_t>(t[6]), 0x08);
  EXPECT_EQ(static_cast<uint8_t>(t[7]), 0x07);
  // Fewer than sixteen values: no frame.
  b.Valori.resize(15);
  EXPECT_EQ(TramaRitardi(b, temp, sec), "");
}

// The third temperature, index 4, takes the new value and the others move by the same difference:
// 10 to 25 adds 15 to each. Delays stay, and the last point may pass 120, as 125 does here. A
// vector too short to hold the points is left alone.
TEST(LogicaCommutazione, TemperatureShiftKeepsDistances) {
  std::vector<int32_t> v = {-10, 1000, 0, 2000, 10, 3000, 30, 4000, 50, 0, 70, 0, 90, 0, 110, 0};
  SpostaTemperature(v, 25);
  EXPECT_EQ(v, (std::vector<int32_t>{5, 1000, 15, 2000, 25, 3000, 45, 4000, 65, 0, 85, 0, 105, 0, 125, 0}));
  std::vector<int32_t> corto = {1, 2};
  SpostaTemperature(corto, 9);
  EXPECT_EQ(corto, (std::vector<int32_t>{1, 2}));
}

TEST(LogicaCommutazione, AnticipatedRule) {
  // Builds a block 15 image with the sequence from index 6 and the state at index 77.
  auto b15 = [](std::vector<int32_t> seq, int32_t stato) {
    std::vector<int32_t> v(90, 0);
    for (size_t k = 0; k < seq.size(); ++k) v[6 + k] = seq[k];
    v[77] = stato;
    return v;
  };
  struct Caso {
    int32_t n;
    std::vector<int32_t> seq;
    int32_t stato;
    bool anticipato;
  };
  // A sequence counts as anticipated when it departs from 0, 1, 2... within the first n entries,
  // unless the state is 1 or 2. With n = 2 the trailing 7s are ignored, and with n = 0 nothing is
  // compared.
  for (const Caso& c : {Caso{4, {0, 1, 2, 3}, 0, false}, Caso{4, {0, 1, 2, 3}, 5, false},
                        Caso{4, {1, 2, 3, 0}, 0, true}, Caso{4, {1, 2, 3, 0}, 3, true},
                        Caso{4, {1, 2, 3, 0}, 1, false}, Caso{4, {1, 2, 3, 0}, 2, false},
                        Caso{0, {5, 5}, 0, false}, Caso{2, {0, 1, 7, 7}, 0, false}}) {
    EXPECT_EQ(SequenzaAnticipata(c.n, b15(c.seq, c.stato)), c.anticipato) << c.n << " " << c.stato;
  }
}

TEST(LogicaCommutazione, SwitchLamps) {
  constexpr uint32_t V = 65280, R = 255, A = 33023;
  struct Caso {
    int32_t parola;
    bool chiave;
    int fase;
    std::vector<uint32_t> colori;
  };
  // Bits 0x0100 and 0x0200 drive lamp 0 by phase: the first lights it in phases 1 and 3, the
  // second in phase 2 but not 1. With the key off the last two lamps go dark while the others keep
  // their colour. The two top bits light nothing.
  const std::vector<Caso> casi = {
      {0x3FFF, true, 0, {V, V, V, V, R, R, A}},
      {0x3FFF, false, 0, {V, V, V, V, R, 0, 0}},
      {0x0200, true, 2, {V, 0, 0, 0, 0, 0, 0}},
      {0x0200, true, 1, {0, 0, 0, 0, 0, 0, 0}},
      {0x0100, true, 1, {V, 0, 0, 0, 0, 0, 0}},
      {0x0100, true, 3, {V, 0, 0, 0, 0, 0, 0}},
      {0x0100, true, 2, {0, 0, 0, 0, 0, 0, 0}},
      {static_cast<int32_t>(0xC000), true, 3, {0, 0, 0, 0, 0, 0, 0}},
      {0x1000 | 0x0800, true, 1, {0, 0, 0, 0, 0, R, 0}},
  };
  // Each row needs one colour for each of the kLampade lamps, since the index is not checked.
  for (const Caso& c : casi)
    for (int l = 0; l < kLampade; ++l)
      EXPECT_EQ(ColoreLampada(l, c.parola, c.chiave, c.fase), c.colori[static_cast<size_t>(l)])
          << std::hex << c.parola << " lamp " << l << " phase " << c.fase;
}

TEST(LogicaCommutazione, InjectorPopUpLayout) {
  // Each injector adds 675 to a base of 1830, so 4 give 4530; a count of 0 takes the fixed height
  // 6000 instead.
  EXPECT_EQ(AltezzaPopUpIniettori(4), 4530);
  EXPECT_EQ(AltezzaPopUpIniettori(8), 1830 + 675 * 8);
  EXPECT_EQ(AltezzaPopUpIniettori(0), 6000);
  EXPECT_FALSE(BandieraIniettori(4));
  EXPECT_FALSE(BandieraIniettori(5));
  struct Caso {
    int n, da, a;
  };
  // From six injectors on, the flag covers the second half of the rows, counted from 0: 3 to 5 of
  // six, 4 to 6 of seven, where the first half takes the odd row.
  for (const Caso& c : {Caso{6, 3, 5}, Caso{7, 4, 6}, Caso{8, 4, 7}}) {
    const auto b = BandieraIniettori(c.n);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->alto, AltoRigaIniettore(c.da) - 60);
    EXPECT_EQ(b->altezza, AltoRigaIniettore(c.a) - AltoRigaIniettore(c.da - 1) + 60);
  }
  // The colour at one position depends on the second argument too: index 3 differs between 6 and 8
  // with the first argument unchanged.
  EXPECT_EQ(ColoriNumeriIniettori(5, 6)[3], 0xFF0000u);
  EXPECT_EQ(ColoriNumeriIniettori(5, 8)[3], 0x00FFFFu);
  EXPECT_EQ(ColoriNumeriIniettori(4, 6)[5], 0x0000FFu);
}
