// The adaptive map's lists and limits from the configuration INI, the mode
// table, the gauges, cursors and lamps, and the sound-cue decision on a
// clock the test drives.
#include <gtest/gtest.h>

#include "adaptive/ModMappette.h"
#include "core/ModMain.h"

namespace {

namespace MM = adaptive::ModMappette;

TEST(Liste, MinAndMaxOfAList) {
  struct Caso {
    const char* lista;
    int mn, mx;
  };
  // A list with no usable number leaves 268435455 as minimum and its negative as maximum, so
  // minimum above maximum marks an empty result. In "0,5|1.5|" the halves round to 0 and 2, and
  // the blank last item is skipped.
  const Caso casi[] = {
      {"5|10|abc|20", 5, 20},
      {"-50|0|50", -50, 50},
      {"names|only", 268435455, -268435455},
      {"", 268435455, -268435455},
      {"0,5|1.5|", 0, 2},  // both decimal marks; halves to even
      {"99999999999999|3", 3, 3},  // beyond 32 bits: not a number here
      {" 7 | -2 ", -2, 7},
  };
  for (const auto& c : casi) {
    // Both start at 1 so that a value left over from the caller would show: "5|10|abc|20" must
    // give 5, not 1.
    int32_t mn = 1, mx = 1;
    MM::TrovailMinMax(c.lista, mn, mx);
    EXPECT_EQ(mn, c.mn) << c.lista;
    EXPECT_EQ(mx, c.mx) << c.lista;
  }
}

TEST(Liste, ItemMatchingAValue) {
  using V = std::vector<std::optional<double>>;
  // Item 0 is text and stands for the special value 65535, so searching for 65535 gives 0 and not
  // the numeric match at index 3.
  const V ore{std::nullopt, 1, 2, 65535};
  EXPECT_EQ(MM::IndiceVoce(ore, 1, 65535, true, 65535), 0);
  EXPECT_EQ(MM::IndiceVoce(ore, 1, 65535, true, 2), 2);
  EXPECT_EQ(MM::IndiceVoce(V{0, 1}, 1, 65535, true, 0), -1) << "with item 0 special, the search starts at item 1";
  EXPECT_EQ(MM::IndiceVoce(V{1, 65535}, 1, 65535, true, 65535), 0);
  // Items are multiplied by the factor before comparing: 0.5 x 1000 = 500 matches item 0. A value
  // between items, such as 700, gives -1 and not the nearest one.
  const V ritardo{0.5, 1, 1.5, 2};
  EXPECT_EQ(MM::IndiceVoce(ritardo, 1000, 0, false, 500), 0);
  EXPECT_EQ(MM::IndiceVoce(ritardo, 1000, 0, false, 1500), 2);
  EXPECT_EQ(MM::IndiceVoce(ritardo, 1000, 0, false, 700), -1);
  // An empty list has no item 0 to return, even when the special value is sought.
  EXPECT_EQ(MM::IndiceVoce(V{}, 1, 65535, true, 65535), -1);
  // 2.5 x 1 rounds to the even 2.
  EXPECT_EQ(MM::IndiceVoce(V{2.5}, 1, 0, false, 2), 0);
}

TEST(Liste, ValuesToWriteAreCheckedNumbers) {
  struct Caso {
    const char* testo;
    double fattore;
    int mn, mx;
    std::optional<int32_t> atteso;
  };
  // The text is scaled, then rounded with halves to even: "0,5" x 1000 gives 500 and "2.5" gives
  // 2. Out-of-range numbers are refused, not clamped, and "1e3" is refused although 1000 would
  // fit.
  const Caso casi[] = {
      {"12", 1, 0, 255, 12},       {"abc", 1, 0, 255, std::nullopt}, {"300", 1, 0, 255, std::nullopt},
      {"", 1, 0, 255, std::nullopt}, {"0,5", 1000, 0, 65535, 500},   {"0.5", 1000, 0, 65535, 500},
      {"-1", 1, 0, 255, std::nullopt}, {"1e3", 1, 0, 65535, std::nullopt}, {"2.5", 1, 0, 255, 2},
  };
  for (const auto& c : casi) EXPECT_EQ(MM::ValoreDaScrivere(c.testo, c.fattore, c.mn, c.mx), c.atteso) << c.testo;
  EXPECT_EQ(MM::LimiteSalto("12"), 12);
  EXPECT_FALSE(MM::LimiteSalto("300"));
  EXPECT_FALSE(MM::LimiteSalto("x"));
}

TEST(Liste, ReadersOfTheConfigurationIni) {
  // A marker line is followed by its list on the next line, with items parted by bars.
  const std::vector<std::string> righe = {
      "[CmbMaxValCorr]", "10|15|20", "[CmbMiDiff]", "2|3", "[CmbTarget]", "-300|0|300", "[CmbPeriodAcqMAP]",
      "1|2|50",          "[CmbOreAdat]", "1|2", "[CmbClosedLoopDelay]", "0.5|1", "[CmbTempAdat]"};
  const auto l = MM::LeggiListeMappa(righe);
  EXPECT_EQ(l.MaxValCorr.value_or("?"), "10|15|20");
  EXPECT_EQ(l.MiDiff.value_or("?"), "2|3");
  EXPECT_EQ(l.OreAdat.value_or("?"), "1|2");
  EXPECT_EQ(l.ClosedLoopDelay.value_or("?"), "0.5|1");
  EXPECT_EQ(l.TempAdat.value_or("?"), "") << "a marker on the last line is an empty list";
  EXPECT_EQ(l.TargetMin, -128) << "limits kept to what the byte holds";
  EXPECT_EQ(l.TargetMax, 127);
  EXPECT_EQ(l.TempoStabilitaMin, 1);
  EXPECT_EQ(l.TempoStabilitaMax, 50);

  // Text without numbers and an empty line both count as lists without limits, so each pair of
  // limits keeps its defaults.
  const auto vuote = MM::LeggiListeMappa({"[CmbTarget]", "none|here", "[CmbPeriodAcqMAP]", "", "x"});
  EXPECT_EQ(vuote.TargetMin, -100) << "a list without numbers keeps the load defaults";
  EXPECT_EQ(vuote.TargetMax, 100);
  EXPECT_EQ(vuote.TempoStabilitaMin, 0);
  EXPECT_EQ(vuote.TempoStabilitaMax, 5);
  // An absent marker gives no list at all, unlike a marker on the last line, which gives an empty
  // one.
  EXPECT_FALSE(vuote.MaxValCorr);

  // The last occurrence wins; a marker must be the whole line.
  const auto doppie = MM::LeggiListeMappa({"[CmbTarget]", "-50|50", " [CmbTarget]", "1|2", "[CmbTarget]", "-5|5"});
  // The later list replaces the earlier one and is not merged with it: -50|50 leaves no trace in
  // the limits.
  EXPECT_EQ(doppie.TargetMin, -5);
  EXPECT_EQ(doppie.TargetMax, 5);
}

TEST(Modo, ImageBitsToTheModeListAndBack) {
  struct Caso {
    int v2, v5, voce;
    bool attivo;
  };
  // Bit 0x20 comes from the first value, 0x04 and 0x10 from the second. 0x10 is valid only with
  // both others set; any other use gives -1, and Attivo is then false even with 0x20 set. 0xDF and
  // 0xEB are every bit except these three.
  const Caso casi[] = {
      {0x20, 0x00, 0, true},  {0x00, 0x04, 1, false}, {0x20, 0x04, 2, true},  {0x20, 0x14, 3, true},
      {0x00, 0x00, 4, false}, {0x00, 0x14, -1, false}, {0x00, 0x10, -1, false}, {0x20, 0x10, -1, false},
      {0xDF, 0xEB, 4, false},  // other bits do not count
  };
  for (const auto& c : casi) {
    const auto m = MM::ModoDaImmagine(c.v2, c.v5);
    EXPECT_EQ(m.Voce, c.voce) << c.v2 << " " << c.v5;
    EXPECT_EQ(m.Attivo, c.attivo) << c.v2 << " " << c.v5;
    if (c.voce >= 0) {
      // The item written back gives the same item.
      const auto b = MM::BitDaVoce(c.voce);
      EXPECT_EQ(MM::ModoDaImmagine(b.T ? 0x20 : 0, (b.A ? 0x04 : 0) | (b.M ? 0x10 : 0)).Voce, c.voce);
    }
  }
  // Item 4 clears all three bits, and so does an index outside the list. The bits alone therefore
  // don't tell a bad index from a real choice of item 4.
  for (int i : {4, 5, -1, 99}) {
    const auto b = MM::BitDaVoce(i);
    EXPECT_EQ(b.T + b.A + b.M, 0);
  }
}

TEST(Indicatori, TargetAndStabilityGauges) {
  // A 2000-twip gradient at 1000, a 200-twip pointer, half range 20.
  MM::Barretta b;
  ASSERT_TRUE(MM::ImpostaBarretta(1000, 2000, 200, 0, 3, 20, b));
  EXPECT_EQ(b.PuntaLeft + 100, 2000) << "target 0: the pointer's middle on the gradient's middle";
  // The band covers the tolerance on both sides of the target: 2 x 3 out of a full range of 40,
  // times 2000, is 300.
  EXPECT_EQ(b.GrataWidth, 300);
  EXPECT_EQ(b.GrataLeft, 2000 - 150);
  ASSERT_TRUE(MM::ImpostaBarretta(1000, 2000, 200, 50, 3, 20, b));
  EXPECT_EQ(b.PuntaLeft, 3000 - 100) << "beyond +MaxV: the right end";
  ASSERT_TRUE(MM::ImpostaBarretta(1000, 2000, 200, -50, 3, 20, b));
  EXPECT_EQ(b.PuntaLeft, 1000 - 100);
  ASSERT_TRUE(MM::ImpostaBarretta(1000, 2000, 200, 0, 40, 20, b));
  EXPECT_EQ(b.GrataWidth, 2000) << "a tolerance over MaxV: as wide as the gradient";
  // With a half range of 0 there is no scale to place the pointer on, so the call reports false.
  EXPECT_FALSE(MM::ImpostaBarretta(1000, 2000, 200, 0, 3, 0, b));

  int32_t left = 0;
  ASSERT_TRUE(MM::ImpostaLepreELumaca(1000, 2000, 200, 50, 1, 50, left));
  EXPECT_EQ(left, 1000 - 100) << "the longest time at the slow (left) end";
  ASSERT_TRUE(MM::ImpostaLepreELumaca(1000, 2000, 200, 1, 1, 50, left));
  EXPECT_EQ(left, 3000 - 100);
  ASSERT_TRUE(MM::ImpostaLepreELumaca(1000, 2000, 200, 300, 1, 50, left));
  EXPECT_EQ(left, 1000 - 100);
  // Equal shortest and longest times leave no span to divide the gradient by.
  EXPECT_FALSE(MM::ImpostaLepreELumaca(1000, 2000, 200, 3, 5, 5, left));
}

TEST(Indicatori, CursorsAndLamps) {
  // The header row and column shift the position by one: row 14 sits 15 heights down, column 15
  // sits 16 widths across.
  const auto p = MM::PosizioneCursoreGriglia(100, 200, 500, 250, 14, 15);
  EXPECT_EQ(p.X, 100 + 500 * 16 - 30);
  EXPECT_EQ(p.Y, 200 + 250 * 15 - 30);
  EXPECT_EQ(MM::ColoreCursoreSeguente(MM::kCursoreChiaro), MM::kCursoreScuro);
  EXPECT_EQ(MM::ColoreCursoreSeguente(MM::kCursoreScuro), MM::kCursoreChiaro);
  // An unknown colour goes to the light one, so blinking can start from any state.
  EXPECT_EQ(MM::ColoreCursoreSeguente(0), MM::kCursoreChiaro);

  const auto m = MM::CursoreMappaSmall(30, 40);
  EXPECT_EQ(m.Riga, 22);
  EXPECT_EQ(m.Colonna, 23);
  EXPECT_EQ(m.RigaSmall, 11);
  EXPECT_EQ(m.ColonnaSmall, 11);
  EXPECT_EQ(MM::CursoreMappaSmall(5, 7).RigaSmall, 2);
  // Halves are cut, not rounded: 7 gives 3, just as 23 gives 11 above.
  EXPECT_EQ(MM::CursoreMappaSmall(5, 7).ColonnaSmall, 3);

  // A 3100 x 2000 plot of 20 ms petrol by 31 ms gas, a 100 x 100 cursor.
  const std::array<float, 2> scala{31, 20};
  auto c = MM::CursoreRettaSmall(3100, 2000, scala, 100, 100, 50000, 10000, false);
  EXPECT_EQ(c.X, 3100 - 50) << "petrol time past the span: centre on the right edge";
  EXPECT_EQ(c.Y, 2000 - 50) << "not on gas: gas time 0, centre on the bottom edge";
  // The scale holds the gas span first, then petrol. Here 10000 of 20000 us is half of 3100, and
  // 15500 of 31000 us is half of 2000, counted up from the bottom.
  c = MM::CursoreRettaSmall(3100, 2000, scala, 100, 100, 10000, 15500, true);
  EXPECT_EQ(c.X, 1550 - 50);
  EXPECT_EQ(c.Y, 1000 - 50);

  std::array<int32_t, 9> punti{0, 19, 38, 57, 76, 95, 114, 133, 156}, rapporti;
  rapporti.fill(128);
  const auto r = MM::PuntiRettaSmall(3100, 2000, scala, punti, rapporti, 0, 0);
  EXPECT_EQ(r[0].X, 0);
  EXPECT_EQ(r[0].Y, 2000);
  // 156 steps of 0.128 ms at ratio 1: 19.968 ms on both axes.
  EXPECT_EQ(r[8].X, 3095);
  // 19.968 / 31 x 2000 is about 1288. The same time lies at 3095 across because the petrol axis
  // spans only 20 ms.
  EXPECT_EQ(r[8].Y, 2000 - 1288);

  struct Caso {
    int f;
    gui::BgrColor stabilita;
    bool quarta;
  };
  // Bit 0 clear gives red whatever the rest; bit 0 set with bit 1 or 2 clear gives yellow; all
  // three set give green. Bit 3 only lights the fourth lamp, so 0x07 is green without it.
  const Caso casi[] = {{0x0F, 65280, true}, {0x0E, 255, true},    {0x0D, 65535, true},
                       {0x0B, 65535, true}, {0x07, 65280, false}, {0x00, 255, false}};
  for (const auto& k : casi) {
    const auto l = MM::LampadeFlag(k.f);
    EXPECT_EQ(l.Stabilita, k.stabilita) << k.f;
    EXPECT_EQ(l.Flag[3], k.quarta ? 0xFFFFFFu : 0u) << k.f;
    for (int b = 0; b < 3; ++b) EXPECT_EQ(l.Flag[b], (k.f >> b) & 1 ? 0xFFFFFFu : 0u) << k.f;
  }
}

// ---- Sound cue ----

class SuonoTest : public ::testing::Test {
 protected:
  // The starting state calls for the sampling cue: key on, the three low flags set, running on gas
  // in a cell with no sample yet. Each test changes only what it needs.
  SuonoTest() {
    in.Chiave = true;
    in.FlagMappa = 0x07;
    in.Carburante = 3;  // on gas
    in.Cella = 20;
    in.Gas = std::string(240, '\0');
    in.Benz = std::string(240, '\0');
  }
  MM::Suono Tick(bool audio = true) {
    // The clock is in microseconds; one more than half a second puts every tick just past the
    // gate.
    ora += 500001;
    return MM::DecidiSuono(s, ora, audio, in);
  }
  MM::StatoSuono s;
  MM::IngressiSuono in;
  double ora = 1000;
};

TEST_F(SuonoTest, SamplingRepeatsThenOkOnceWhenTheCellGetsItsSample) {
  s.UltimiCampioniAudio = in.Gas;  // switched on now
  EXPECT_EQ(Tick(), MM::Suono::Campionamento);
  EXPECT_EQ(Tick(), MM::Suono::Campionamento);
  // The memory keeps the cell and its sample as text, and the next tick compares against them.
  EXPECT_EQ(s.UltimaCellaAudio, "20");
  EXPECT_EQ(s.UltimoCampioneAudio, "0");
  in.Gas[20] = 9;
  EXPECT_EQ(Tick(), MM::Suono::Ok);
  EXPECT_EQ(s.UltimoCampioneAudio, "9");
  in.Gas[21] = 4;  // another change in the same cell: nothing more
  // Cell 20 still holds 9, so it neither waits for a sample nor has just received one.
  EXPECT_EQ(Tick(), MM::Suono::Nessuno);
}

TEST_F(SuonoTest, HalfSecondGateAudioOffAndKeyOff) {
  EXPECT_EQ(Tick(), MM::Suono::Campionamento);
  // 0.3 s later: nothing at all, not even the memory.
  const auto prima = s.ProssimoSuono;
  in.Gas[20] = 1;
  // The time is passed directly and the fixture's clock stays put, so the next Tick still lands
  // beyond the gate.
  EXPECT_EQ(MM::DecidiSuono(s, ora + 300000, true, in), MM::Suono::Nessuno);
  EXPECT_EQ(s.ProssimoSuono, prima);
  EXPECT_EQ(s.UltimoCampioneAudio, "0");
  // Audio off: no sound and no memory change, though the gate moves on.
  EXPECT_EQ(Tick(false), MM::Suono::Nessuno);
  EXPECT_EQ(s.UltimoCampioneAudio, "0");
  // The remembered table must also stay old while audio is off, not just the cell's sample.
  EXPECT_NE(s.UltimiCampioniAudio, in.Gas);
  in.Chiave = false;
  EXPECT_EQ(Tick(), MM::Suono::Nessuno);
  EXPECT_EQ(s.UltimoCampioneAudio, "0");
}

TEST_F(SuonoTest, PetrolLockedAndFlagsDownKeepTheMemory) {
  in.Carburante = 0;
  in.Valore5 = 0x08;
  EXPECT_EQ(Tick(), MM::Suono::Nessuno);
  EXPECT_EQ(s.UltimaCellaAudio, "0");
  // "0" and "-1" are the untouched starting memory, showing that the locked tick stored nothing.
  EXPECT_EQ(s.UltimoCampioneAudio, "-1");
  in.Valore5 = 0;
  in.FlagMappa = 0x03;
  EXPECT_EQ(Tick(), MM::Suono::Nessuno);
  EXPECT_EQ(s.UltimoCampioneAudio, "-1");
  // On petrol without the lock the petrol table counts.
  in.FlagMappa = 0x07;
  in.Gas[20] = 5;
  // The gas table has a sample in cell 20 but the petrol table has none, so the cell still counts
  // as waiting.
  EXPECT_EQ(Tick(), MM::Suono::Campionamento);
}

TEST_F(SuonoTest, NoOkWhenTheEngineMovedToAnotherCell) {
  s.UltimiCampioniAudio = in.Gas;
  EXPECT_EQ(Tick(), MM::Suono::Campionamento);
  in.Cella = 21;
  in.FlagMappa = 0;  // no sampling check in the new cell
  in.Gas[21] = 3;
  // Cell 21 has a sample, but the remembered zero belongs to cell 20, so no wait ended here.
  EXPECT_EQ(Tick(), MM::Suono::Nessuno);
  // A short or empty table never plays the sample-done sound.
  in.Cella = 20;
  in.FlagMappa = 0x07;
  in.Gas = "";
  EXPECT_EQ(Tick(), MM::Suono::Campionamento);
  // 21 entries are just enough to hold index 20, whose value 1 now ends the wait.
  in.Gas = std::string(21, '\x01');
  EXPECT_EQ(Tick(), MM::Suono::Ok);
}

}  // namespace
