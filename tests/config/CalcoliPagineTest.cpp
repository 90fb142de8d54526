// The management, lambda and sensors pages' computations: switch bytes from
// list items and back, strategy choices, lamps and the injection-timing
// status; counts and volts of the lambda levels and cells; the level
// calibration, its lamps and the sliders' order.
#include <gtest/gtest.h>

#include "pages/config/CalcoliGestione.h"
#include "pages/config/CalcoliLambda.h"
#include "pages/config/CalcoliSensori.h"

namespace {

using config::ScalaByte;

// Rounding is always down: 3050 / 100 = 30.5 gives 30, 10 / 0.256 = 39.06 gives 39, and 1.5 /
// 0.032 = 46.9 gives 46. A quotient outside 0..255 gives no byte instead of wrapping: 25600 / 100
// and 8.192 / 0.032 are both 256, and -50 / 50 is -1.
TEST(GestioneByte, ItemsToBytesTruncatedAndRefusedOutsideAByte) {
  EXPECT_EQ(config::ByteDaVoce(ScalaByte::Giri100, 3050), 30);
  EXPECT_EQ(config::ByteDaVoce(ScalaByte::TempoBenzina, 10), 39);
  EXPECT_EQ(config::ByteDaVoce(ScalaByte::Tempo32, 1.5), 46);
  EXPECT_EQ(config::ByteDaVoce(ScalaByte::Giri50, 1025), 20);
  EXPECT_FALSE(config::ByteDaVoce(ScalaByte::Giri100, 25600));
  EXPECT_FALSE(config::ByteDaVoce(ScalaByte::Giri50, -50));
  EXPECT_FALSE(config::ByteDaVoce(ScalaByte::Tempo32, 8.192));
}

TEST(GestioneByte, DisplayMatchingAndTextsOfUnmatchedBytes) {
  // rpm-from compares the exact quotient, rpm-to the truncated one.
  EXPECT_FALSE(config::VoceCorrisponde(ScalaByte::Giri100, 3050, 30, false));
  // With truncation on, 3050 / 100 = 30.5 becomes 30 and matches; the exact comparison above
  // rejects the same pair.
  EXPECT_TRUE(config::VoceCorrisponde(ScalaByte::Giri100, 3050, 30, true));
  EXPECT_EQ(config::TestoByte(ScalaByte::Giri100, 37, ","), "3700");
  // 39 * 0.256 = 9.984 shows as 10 and 31 * 0.256 = 7.936 as 7,9, so the texts carry one decimal
  // with trailing zeros dropped. The last argument is the decimal separator.
  EXPECT_EQ(config::TestoByte(ScalaByte::TempoBenzina, 39, ","), "10");
  EXPECT_EQ(config::TestoByte(ScalaByte::TempoBenzina, 31, ","), "7,9");
  EXPECT_EQ(config::TestoByte(ScalaByte::TempoBenzina, 200, "."), "51.2");
  EXPECT_EQ(config::TestoByte(ScalaByte::Tempo32, 40, ","), "1,28");
}

// The choice sits in the top two bits of byte 15 (1 is 0x40, 2 is 0x80, 0 clears both), and the
// low six bits must survive. A change to 1 or 2 also fills bytes 8, 0 and 9, in that order, from
// the three presets of that choice.
TEST(GestioneStrategia, HighRpmChoiceWritesPresetsOnlyOnAChange) {
  config::Preset p;
  ModBlck::Configurazione16 w{};
  w[15] = 0x15;
  w[1] = 7;
  w[10] = 9;
  config::ScegliStrategiaAlta(w, 1, p);
  EXPECT_EQ(w[15], 0x55);
  EXPECT_EQ(w[8], 50);
  EXPECT_EQ(w[0], 90);
  EXPECT_EQ(w[9], 39);
  config::ScegliStrategiaAlta(w, 2, p);
  EXPECT_EQ(w[15], 0x95);
  EXPECT_EQ(w[8], 20);
  EXPECT_EQ(w[0], 50);
  EXPECT_EQ(w[9], 31);
  // A marker value that a preset would overwrite, so the next call shows whether one was written.
  w[8] = 1;
  config::ScegliStrategiaAlta(w, 2, p);  // the strategy in force: no preset
  EXPECT_EQ(w[8], 1);
  // Going back to choice 0 only clears the bits; byte 8 keeps its 1, and bytes 1 and 10 still hold
  // what they had at the start.
  config::ScegliStrategiaAlta(w, 0, p);
  EXPECT_EQ(w[15], 0x15);
  EXPECT_EQ(w[8], 1);
  EXPECT_EQ(w[1], 7);
  EXPECT_EQ(w[10], 9);
  // The low choice lives in bits 0x30 and replaces what was there: 0x15 loses 0x10 and gains 0x20.
  // The bits of the high choice stay, as 0x54 becoming 0x64 and then 0x44 shows.
  config::ScegliStrategiaBassa(w, 2);
  EXPECT_EQ(w[15], 0x25);
  w[15] = 0x54;
  config::ScegliStrategiaBassa(w, 2);
  EXPECT_EQ(w[15], 0x64);
  config::ScegliStrategiaBassa(w, 0);
  EXPECT_EQ(w[15], 0x44);
}

// Values are taken by position after their heading. "x" is no number and 300 does not fit a byte,
// so positions two and three keep the defaults 90 and 39. A repeated heading starts again at
// position one: 4 and 5 replace 1 and 2, while the 3 read earlier stays.
TEST(GestioneStrategia, PresetsFromTheIniKeepDefaultsForBadLines) {
  const config::Preset p = config::SettaDeffoInit(
      {"[maxpowdef]", "60", "x", "300", "[contridef]", "1", "2", "3", "[contridef]", "4", "5"});
  EXPECT_EQ(p.MaxPowDef, (std::array<int32_t, 3>{60, 90, 39}));
  EXPECT_EQ(p.ContriDef, (std::array<int32_t, 3>{4, 5, 3}));
}

TEST(GestioneStrategia, DisplaysByStrategyBits) {
  // Both high bits set match none of the three choices: the tick index is -1, no button is down,
  // and the dead-time field has no value at all rather than false.
  const config::VistaStrategiaAlta c0 = config::StrategiaAlta(0xC0);
  EXPECT_EQ(c0.spunta, -1);
  EXPECT_FALSE(c0.premuto[0] || c0.premuto[1] || c0.premuto[2]);
  EXPECT_FALSE(c0.combo0 || c0.combo1 || c0.contributo);
  EXPECT_FALSE(c0.tempoMorto.has_value());
  const config::VistaStrategiaAlta c8 = config::StrategiaAlta(0x80);
  EXPECT_TRUE(c8.combo1 && c8.contributo && *c8.tempoMorto && c8.copia1Sopra);
  EXPECT_FALSE(c8.combo0);
  struct Caso {
    uint8_t b;
    int spunta;
    bool minimo, a, numero;
  };
  // Either low bit shows the minimum rpm; 0x10 adds the upper rpm and 0x20 the injection count.
  // With both set, all three fields show although no choice is ticked.
  for (const Caso& k : {Caso{0x00, 0, false, false, false}, Caso{0x10, 1, true, true, false},
                        Caso{0x20, 2, true, false, true}, Caso{0x30, -1, true, true, true}}) {
    const config::VistaStrategiaBassa v = config::StrategiaBassa(k.b);
    EXPECT_EQ(v.spunta, k.spunta);
    EXPECT_EQ(v.giriMinimo, k.minimo);
    EXPECT_EQ(v.giriA, k.a);
    EXPECT_EQ(v.numeroIniettate, k.numero);
  }
  // Shown and lit are separate answers: lamp 1 is shown and lit, lamp 3 is shown but dark.
  const auto spie = config::SpieStrategia(0x40, 0x20, 0, 1);
  EXPECT_FALSE(spie[0].mostrata);
  EXPECT_TRUE(spie[1].mostrata && spie[1].accesa);
  EXPECT_FALSE(spie[2].mostrata);
  EXPECT_TRUE(spie[3].mostrata);
  EXPECT_FALSE(spie[3].accesa);
}

TEST(GestioneAnticipo, StatusLabelFromModeAndSequence) {
  struct Caso {
    int32_t cilindri;
    std::vector<int32_t> seq;
    int32_t modo;
    int offset;
    bool anticipato;
  };
  // Modes 0, 1 and 2 map to label offsets 7, 5 and 6. Only mode 0 looks at the sequence: anything
  // but 0, 1, 2... for every cylinder counts as advanced, so the short {0, 1} for four cylinders
  // does, while an empty one for zero cylinders does not.
  for (const Caso& k : {Caso{4, {0, 1, 2, 3}, 0, 7, false}, Caso{4, {1, 0, 2, 3}, 0, 7, true},
                        Caso{4, {1, 0, 2, 3}, 1, 5, false}, Caso{4, {0, 1, 2, 3}, 2, 6, false},
                        Caso{0, {}, 0, 7, false}, Caso{4, {0, 1}, 0, 7, true}}) {
    const config::StatoAnticipo s = config::CalcolaStatoAnticipo(k.cilindri, k.seq, k.modo);
    EXPECT_EQ(s.offsetModo, k.offset);
    EXPECT_EQ(s.anticipato, k.anticipato);
  }
  // The second argument counts steps after the leading zero, so 3 yields four entries.
  EXPECT_EQ(config::ListaPassi(50, 3), "0|50|100|150");
}

TEST(LambdaLivelli, CountsAndVoltsEachWay) {
  // 255 counts span 5 V, so one volt is 51 counts: 50 counts are 0.98 V and 26 are 0.51 V.
  // Voltages above the range stop at 255.
  EXPECT_EQ(config::TestoConteggio(50, ","), "0,98");
  EXPECT_EQ(config::TestoConteggio(51, ","), "1");
  EXPECT_EQ(config::TestoConteggio(26, ","), "0,51");
  EXPECT_EQ(config::ConteggioDaVolt(1), 51);
  EXPECT_EQ(config::ConteggioDaVolt(0.5), 26);
  EXPECT_EQ(config::ConteggioDaVolt(9), 255);
  // Thresholds land one below the plain 255 / 5000 scale: 1000 would be 51 and gives 50, 200 would
  // be 10.2 and gives 9. The result is held within 0..255, so 0 does not turn negative.
  EXPECT_EQ(config::ConteggioDaSoglia(1000), 50);
  EXPECT_EQ(config::ConteggioDaSoglia(200), 9);
  EXPECT_EQ(config::ConteggioDaSoglia(0), 0);
  EXPECT_EQ(config::ConteggioDaSoglia(10000), 255);
  // Case 2 takes the middle of the two levels, (50 + 9) / 2 = 29.5, rounded to 30; cases 5 and 0
  // ignore them and start at 127.
  EXPECT_EQ(config::CellaDaModello(2, 50, 9), 30);
  EXPECT_EQ(config::CellaDaModello(5, 50, 9), 127);
  EXPECT_EQ(config::CellaDaModello(0, 50, 9), 127);
}

TEST(LambdaLivelli, TypedLevelsHeldByTheModelsLimit) {
  // The second argument picks the ceiling: 1 V for 1, 1.6 V for 4, 5 V for 5. Either separator is
  // accepted on input and the text comes back with the requested one. Negative input becomes 0,
  // while empty or non-numeric text gives no value.
  EXPECT_EQ(config::VerificaLivello("1,5", 1, ","), QString("1"));
  EXPECT_EQ(config::VerificaLivello("1.5", 2, ","), QString("1,5"));
  EXPECT_EQ(config::VerificaLivello("9", 5, ","), QString("5"));
  EXPECT_EQ(config::VerificaLivello("-1", 3, ","), QString("0"));
  EXPECT_EQ(config::VerificaLivello("2", 4, ","), QString("1,6"));
  EXPECT_FALSE(config::VerificaLivello("", 3, ","));
  EXPECT_FALSE(config::VerificaLivello("a", 3, ","));
  EXPECT_EQ(config::NormalizzaSeparatore("0.5", ","), "0,5");
  EXPECT_EQ(config::NormalizzaSeparatore("0,5", "."), "0.5");
}

TEST(LambdaTabella, CellsInBothDisplaysAndTheirSteps) {
  // The signed display is centred on byte 127, so 127 reads 0 and -127 is byte 0. The other
  // display is in volts.
  EXPECT_EQ(config::TestoCella(127, true, ","), "0");
  EXPECT_EQ(config::TestoCella(25, false, ","), "0,49");
  EXPECT_EQ(config::ValoreCella("-127", true, ","), 0);
  // Volts are rounded, not truncated: 0,8 lies just under 41 counts and still becomes 41.
  EXPECT_EQ(config::ValoreCella("1,6", false, ","), 82);
  EXPECT_EQ(config::ValoreCella("0,8", false, ","), 41);
  EXPECT_EQ(config::ValoreCella("4,99", false, ","), 255);
  // In the signed display steps stop at 128 and -127, the two ends of a byte around 127. The
  // coarse step from -120 would pass the lower end and is held there.
  EXPECT_EQ(config::PassoCella("127", true, false, true, 0, ","), "128");
  EXPECT_EQ(config::PassoCella("128", true, true, true, 0, ","), "128");
  EXPECT_EQ(config::PassoCella("-120", false, true, true, 0, ","), "-127");
  // The volt step is 0.01, bounded by the selected probe: selection 1 cannot go above 1 V and
  // selection 4 cannot go below 0.8 V.
  EXPECT_EQ(config::PassoCella("1", true, false, false, 2, ","), "1,01");
  EXPECT_EQ(config::PassoCella("1", true, false, false, 1, ","), "1");
  EXPECT_EQ(config::PassoCella("0,8", false, false, false, 4, ","), "0,8");
  // Applied values are clamped as well, but the signed ceiling here is 127, not the 128 that
  // single steps can reach. In volts, selection 4 raises the result to its 0.8 floor.
  EXPECT_EQ(config::ApplicaValoreCella("0", 200, 1, true, 5, ","), "127");
  EXPECT_EQ(config::ApplicaValoreCella("1", 0.1, 3, false, 4, ","), "0,8");
  EXPECT_EQ(config::ApplicaValoreCella("1", 7, 3, false, 2, ","), "4,99");
}

TEST(LambdaTabella, AxesMarkerAndDelay) {
  // The last two arguments are the neighbouring axis points, absent at either end. A step may not
  // pass them, so 300 stays at 300, and without a lower neighbour 5 falls no further than 0. The
  // coarse rpm step is 1000.
  EXPECT_EQ(config::PassoAsse(5990, true, false, false, 5000, std::nullopt), 6000);
  EXPECT_EQ(config::PassoAsse(5, false, false, true, std::nullopt, 100), 0);
  EXPECT_EQ(config::PassoAsse(300, true, true, true, 200, 300), 300);
  EXPECT_EQ(config::PassoAsse(1000, true, true, false, 500, 5000), 2000);
  const std::vector<double> giri{1000, 2000, 3000};
  // The marker is one-based and stays on the axis: 500 lies before the first point and gives 1,
  // 2500 lies between points two and three and gives 2, and 9000 gives the last.
  EXPECT_EQ(config::IndiceMarcatoreEmulazione(giri, 500), 1);
  EXPECT_EQ(config::IndiceMarcatoreEmulazione(giri, 2500), 2);
  EXPECT_EQ(config::IndiceMarcatoreEmulazione(giri, 9000), 3);
  // The list is in seconds and the delay in milliseconds. The result is the zero-based first entry
  // that reaches it: 0.4 s picks 0.5; 2.5 s exceeds them all and gives -1.
  EXPECT_EQ(config::IndiceRitardo({0, 0.5, 2}, 400), 1);
  EXPECT_EQ(config::IndiceRitardo({0, 0.5, 2}, 2500), -1);
}

TEST(SensoriLivello, CalibrationQuartersAndHalves) {
  const config::SoglieLivello v{5, 100, 150, 160, 900, 7};
  // Only elements 1 to 4 are thresholds; the outer 5 and 7 pass through. With true, element 1 is
  // the fixed end and the reading the other: (901 - 100) / 4 is about 200, giving 300, 500, 700.
  // With false, element 4 is fixed and the steps run up to it from the reading.
  EXPECT_EQ(config::Calibra(v, 901, true), (config::SoglieLivello{5, 100, 300, 500, 700, 7}));
  EXPECT_EQ(config::Calibra(v, 100, false), (config::SoglieLivello{5, 300, 500, 700, 900, 7}));
  // A reading equal to the fixed end leaves no span to divide, so the old thresholds are kept.
  EXPECT_EQ(config::Calibra(v, 100, true), v);
  EXPECT_EQ(config::Calibra(v, 900, false), v);
  // Halves round to the even number: a quarter of 10 gives 102.5, which becomes 102, and a quarter
  // of 14 gives 103.5, which becomes 104.
  EXPECT_EQ(config::Calibra({0, 100, 0, 0, 0, 0}, 110, true)[2], 102);
  EXPECT_EQ(config::Calibra({0, 100, 0, 0, 0, 0}, 114, true)[2], 104);
}

TEST(SensoriLivello, LampsReserveAndSliderOrderInBothOrientations) {
  const std::array<int32_t, 4> s{200, 400, 600, 800};
  // Normally a lamp needs a reading strictly above its threshold, and they light from the last one
  // back: 600 passes 200 and 400 but not 600, so two are lit. Reserve comes on at the lowest
  // threshold itself.
  config::SpieLivello n = config::CalcolaSpieLivello(s, 600, false);
  EXPECT_EQ(n.verde, (std::array<bool, 4>{false, false, true, true}));
  EXPECT_FALSE(n.riserva);
  n = config::CalcolaSpieLivello(s, 200, false);
  EXPECT_EQ(n.verde, (std::array<bool, 4>{false, false, false, false}));
  EXPECT_TRUE(n.riserva);
  // Reversed, a lamp lights when the reading is below its threshold: 300 is under 400, 600 and
  // 800. Reserve then belongs to the high end, at 800.
  config::SpieLivello r = config::CalcolaSpieLivello(s, 300, true);
  EXPECT_EQ(r.verde, (std::array<bool, 4>{false, true, true, true}));
  EXPECT_FALSE(r.riserva);
  EXPECT_TRUE(config::CalcolaSpieLivello(s, 800, true).riserva);
  // Normal: sliders show 31..28 top down; slider 2 dragged above slider 1.
  config::SpostamentoSoglia m = config::SpostaSoglia({800, 600, 700, 200}, 2, false);
  // Sliders count from zero: slider 2 at 700 would pass its upper neighbour, so it is held at 600,
  // and its index is 31 - 2 = 29.
  EXPECT_EQ(m.valore, 600);
  EXPECT_EQ(m.indice, 29);
  EXPECT_EQ(config::SpostaSoglia({800, 600, 400, 200}, 3, false).indice, 28);
  // Reversed, the values grow downwards and the index is 28 plus the slider number, here 30. The
  // slider is held by the neighbour on each side: 100 rises to 400, and 900 drops to 800.
  m = config::SpostaSoglia({200, 400, 100, 800}, 2, true);
  EXPECT_EQ(m.valore, 400);
  EXPECT_EQ(m.indice, 30);
  EXPECT_EQ(config::SpostaSoglia({200, 400, 900, 800}, 2, true).valore, 800);
  // Thresholds divide by 1023, so full scale is exactly 5 V; the live reading below divides by
  // 1024 and tops out at 4.995.
  EXPECT_EQ(config::TestoSoglia(1023, "."), "5 (v)");
  EXPECT_EQ(config::TestoSoglia(512, "."), "2.5 (v)");
  EXPECT_EQ(config::TestoLettura(1023, "."), "4.995");
}

}  // namespace
