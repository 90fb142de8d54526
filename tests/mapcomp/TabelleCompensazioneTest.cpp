// The compensation tables behind the page: cell texts, the frames built from
// the cells, the pressure table from the INI with its refusals, the linear
// fills, the steps, value entries and neighbour rules, the thresholds.
#include <gtest/gtest.h>

#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "maps/compensation/TabelleCompensazione.h"
#include "support/TestStage.h"

namespace {

using namespace maps::compensa;

// Calls the functions of maps::compensa directly, without a window. tab picks a table by selector
// and dereferences the result unchecked, so an unknown selector has to go to TabellaDaSelettore
// itself. The longest path runs from cell texts to a block image, from there to a write frame, and
// back through the block decoder. It needs the block definitions loaded first, while the text
// checks depend on the global decimal separator held by the fixture.
const Tabella& tab(int32_t s) { return *TabellaDaSelettore(s); }

class Compensazione : public ::testing::Test {
 protected:
  // The separator is global: without the restore in TearDown, later tests in the same process
  // would inherit the comma.
  void SetUp() override {
    prima = ModMain::SeparatoreDecimale;
    ModMain::SeparatoreDecimale.assign(1, ',');
  }
  void TearDown() override { ModMain::SeparatoreDecimale = prima; }
  std::string prima;
};

TEST_F(Compensazione, CellTextsBothWays) {
  EXPECT_EQ(TestoAsse(Unita::Temperatura, -40), "-40");
  // Pressures and times are held in thousandths of the unit shown, so 1210 reads 1,21 and the
  // trailing zero is dropped.
  EXPECT_EQ(TestoAsse(Unita::Pressione, 1210), "1,21");
  EXPECT_EQ(TestoAsse(Unita::Pressione, 1205), "1,2");   // 1.205 -> 1.20, halves to even
  EXPECT_EQ(TestoAsse(Unita::Tempo, 2500), "2,5");
  EXPECT_EQ(ValoreAsse(Unita::Pressione, "1,21"), 1210);
  EXPECT_EQ(ValoreAsse(Unita::Tempo, "0.1"), 100);
  EXPECT_EQ(ValoreAsse(Unita::Temperatura, "12,5"), 12);  // nearest, halves to even
  EXPECT_EQ(ValoreCorrezione("-7"), -7);
  // Text that is no number counts as 0 and raises no error.
  EXPECT_EQ(ValoreCorrezione("abc"), 0);
  EXPECT_EQ(TabellaDaGriglia("GrdSmag")->blocco, 13u);
  EXPECT_EQ(TabellaDaSelettore(9), nullptr);
}

TEST_F(Compensazione, FramesOfEachBlock) {
  ModBlck::CaricaDefinizioniBlocchi(kvrtest::CartellaStage() + "/bin/SetObd.ini");
  struct Caso {
    int32_t selettore;
    uint8_t comando;
    size_t lunghezza;
  };
  // The length byte counts itself, the command, the payload and the checksum: 35 leaves 32 payload
  // bytes and 67 leaves 64, which is one or two bytes for each of 32 values.
  const Caso casi[] = {{1, 0x3A, 35}, {2, 0x39, 35}, {3, 0x3B, 67}, {4, 0x5E, 67}, {5, 0x77, 67}};
  for (const Caso& c : casi) {
    const Tabella& t = tab(c.selettore);
    BloccoEcu img = ModBlck::BlocchiEcu[t.blocco];
    img.Valori.assign(32, 0);
    // 17 is a marker in slot 31: block 9 must keep it, block 13 replaces it with the return value
    // 9, and the others write 1.
    img.Valori[31] = 17;
    CelleTabella celle;
    for (size_t k = 0; k < kPunti; ++k) {
      celle.asse[k] = t.unita == Unita::Temperatura ? std::to_string(-20 + 10 * static_cast<int>(k))
                                                     : TestoAsse(t.unita, 100 * static_cast<int32_t>(k + 1));
      // Starting at -7 puts negative numbers through the coding; the first correction lands in
      // slot 1, next to its axis value in slot 0.
      celle.correzione[k] = std::to_string(static_cast<int>(k) - 7);
    }
    celle.abilitata = true;
    if (t.blocco == 13) celle.ritorno = 9;
    const BloccoEcu copia = CopiaDaCelle(t, img, celle);
    EXPECT_EQ(copia.Valori[30], 1);
    const int32_t ultimo = t.blocco == 13 ? 9 : t.blocco == 9 ? 17 : 1;
    EXPECT_EQ(copia.Valori[31], ultimo) << c.selettore;
    const std::string f = TramaScrittura(t, copia);
    ASSERT_EQ(f.size(), c.lunghezza + 2) << c.selettore;
    EXPECT_EQ(static_cast<uint8_t>(f[0]), 0x41);
    EXPECT_EQ(static_cast<uint8_t>(f[1]), 0x02);
    EXPECT_EQ(static_cast<uint8_t>(f[2]), c.lunghezza);
    EXPECT_EQ(static_cast<uint8_t>(f[3]), c.comando);
    uint8_t x = 0;
    for (size_t i = 0; i + 1 < f.size(); ++i) x ^= static_cast<uint8_t>(f[i]);
    EXPECT_EQ(static_cast<uint8_t>(f.back()), x);
    // Signed values survive the coding: decode the payload back.
    BloccoEcu letto = ModBlck::BlocchiEcu[t.blocco];
    // Turns the write into a read reply: other header, same length and command, one extra zero
    // byte, then the payload without the old checksum.
    std::string risposta = std::string("\x42\x01", 2) + f.substr(2, 2) + '\0' + f.substr(4, f.size() - 5);
    risposta += static_cast<char>(ModBlck::CalcolaXor(risposta));
    ModBlck::DecodificaBlocco(risposta, letto);
    ASSERT_GE(letto.Valori.size(), 32u);
    EXPECT_EQ(letto.Valori[1], -7) << c.selettore;
    EXPECT_EQ(letto.Valori[0], copia.Valori[0]) << c.selettore;
  }
  // A block whose definition is short gives no frame at all.
  BloccoEcu corto = ModBlck::BlocchiEcu[8];
  corto.TipiVariabili.resize(10);
  EXPECT_TRUE(TramaScrittura(tab(1), corto).empty());
  // An enable value of 2 shows on; the next frame writes 1.
  CelleTabella celle;
  celle.abilitata = true;
  BloccoEcu img = ModBlck::BlocchiEcu[7];
  img.Valori.assign(32, 2);
  EXPECT_EQ(CopiaDaCelle(tab(2), img, celle).Valori[30], 1);
  // Block 13 without a return speed selected keeps its value as read.
  img = ModBlck::BlocchiEcu[13];
  img.Valori.assign(32, 0);
  img.Valori[31] = 40;
  EXPECT_EQ(CopiaDaCelle(tab(4), img, CelleTabella{}).Valori[31], 40);
}

// The foreign section comes first, so the reader has to find its own sections by name.
std::vector<std::string> ini(const std::string& scala, const std::string& pressioni, const std::string& guadagni) {
  return {"[Altro]", "1|2", "[Moltiplicatore Scala Pressioni]", scala, "[Moltiplicatore Correzione]", pressioni,
          guadagni};
}

TEST_F(Compensazione, PressureTableAndItsRefusals) {
  const std::string scala = "500|600|700|800|850|900|950|970|990|1000|1000|1000|1050|1100|1200";
  // The scale is in thousandths of the nominal pressure: entry 3 is 0.8 x 1210 = 968, shown as
  // 0,97, and lies 242 below nominal. The gain 1000 belongs to 1500, the first listed pressure
  // above 1210.
  auto t = GeneraTabellaPressione(ini(scala, "800|1500|2500", "1200|1000|900"), 1210);
  ASSERT_TRUE(t.valida) << t.errore;
  EXPECT_EQ(t.asse[11], "1,21");
  EXPECT_EQ(t.asse[3], "0,97");
  EXPECT_EQ(t.correzione[3], -2);  // 1000 / 100 x -242 / 1000
  EXPECT_EQ(t.correzione[11], 0);

  struct Caso {
    std::vector<std::string> righe;
    const char* nel;
  };
  // Each row breaks one thing, and nel is a fragment the error text must contain. With 800|1000 no
  // listed pressure reaches the nominal 1210.
  const Caso rifiuti[] = {
      {{"[Moltiplicatore Correzione]", "800", "100"}, "Scala Pressioni"},
      {ini("500|600", "800", "100"), "15"},
      {ini(scala + "|x", "800", "100"), "Scala Pressioni"},
      {{"[Moltiplicatore Scala Pressioni]", scala}, "Correzione"},
      {ini(scala, "800|1500|2500", "1000|900"), "gains"},
      {ini(scala, "800|1000", "1000|900"), "no pressure"},
      {ini(scala, "800|1500", "1000|zz"), "Correzione"},
  };
  for (const Caso& c : rifiuti) {
    const auto r = GeneraTabellaPressione(c.righe, 1210);
    EXPECT_FALSE(r.valida);
    EXPECT_NE(r.errore.find(c.nel), std::string::npos) << r.errore;
  }
}

TEST_F(Compensazione, NominalPressureRoundTrip) {
  EXPECT_EQ(PressioneNominale(1.2), 1210);
  const std::vector<double> voci = {0.8, 1.0, 1.15, 1.2, 1.5};
  // The nominal value differs from the list entry, so 1,21 has to find 1.2 at index 3; a pressure
  // not in the list gives -1.
  EXPECT_EQ(IndicePressione(voci, "1,21"), 3);
  EXPECT_EQ(IndicePressione(voci, "1,16"), 2);
  EXPECT_EQ(IndicePressione(voci, "9"), -1);
}

TEST_F(Compensazione, LinearFills) {
  const auto p = RiempiPercentuali(0, -10);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], -1);
  EXPECT_EQ(p[14], -10);
  const auto t = RiempiTempi(1.0, 8.0);
  EXPECT_DOUBLE_EQ(t[1], 1.5);
  EXPECT_DOUBLE_EQ(t[13], 7.5);
  // 4.5 over fourteen steps is about 0.321, so 0.821 and 4.679 come out with one decimal.
  const auto u = RiempiTempi(0.5, 5.0);
  EXPECT_DOUBLE_EQ(u[1], 0.8);
  EXPECT_DOUBLE_EQ(u[13], 4.7);
}

TEST_F(Compensazione, StepsEntriesAndNeighbourRules) {
  // Keys: corrections clamp at +-100, Shift steps by 10.
  EXPECT_EQ(PassoCella(tab(3), 1, 95, true, 1), 100);
  EXPECT_EQ(PassoCella(tab(3), 1, -100, false, 0), -100);
  EXPECT_EQ(PassoCella(tab(3), 1, 12, true, 0), 13);
  EXPECT_EQ(PassoCella(tab(3), 1, 12, true, 3), 13);  // Ctrl+Shift: the small step
  EXPECT_EQ(PassoCella(tab(1), 0, 127, true, 0), 127);
  EXPECT_EQ(PassoCella(tab(4), 0, 100, false, 1), 0);
  EXPECT_EQ(PassoCella(tab(3), 0, 3990, true, 1), 4000);

  // Enter: add, percent, absolute, clamped per row.
  EXPECT_DOUBLE_EQ(ValoreDaDialogo(tab(1), 1, 90, 1, 20), 100);
  EXPECT_DOUBLE_EQ(ValoreDaDialogo(tab(2), 1, 0, 3, -120), -100);
  // Table 3 takes dialog corrections in thousandths, so 120 becomes 120000 and is held at 100000,
  // whereas the keys step the same row in whole units.
  EXPECT_DOUBLE_EQ(ValoreDaDialogo(tab(3), 1, 0, 3, 120), 100000);
  EXPECT_DOUBLE_EQ(ValoreDaDialogo(tab(3), 0, 2000, 2, -100), 0);
  EXPECT_DOUBLE_EQ(ValoreDaDialogo(tab(3), 0, 2000, 3, 5), 4000);
  EXPECT_DOUBLE_EQ(ValoreDaDialogo(tab(1), 0, 10, 0, 5), 10);

  struct Caso {
    int32_t selettore;
    bool tasti;
    int colonna;
    int32_t v;
    std::optional<int32_t> sx, dx;
    int32_t atteso;
  };
  // The margin depends on the table: 1 for table 1, 10 for table 3, 100 for table 4. So 5000 with
  // a right neighbour of 3500 becomes 3490. An empty optional means there is no neighbour to
  // respect on that side.
  const Caso casi[] = {
      {3, false, 5, 5000, 3000, 3500, 3490},  // held below the right neighbour
      {3, false, 15, 4000, 3000, {}, 4000},   // last column: only the lower rule
      {3, false, 2, 0, 10, 3500, 20},         // lifted above the left one
      {1, false, 6, 40, 30, 40, 39},
      {4, false, 1, 9000, {}, 5000, 9000},    // Enter on column 1 may pass column 2
      {4, true, 1, 9000, {}, 5000, 4900},     // the keys stop below it
      {4, true, 15, 100, 5000, {}, 100},      // the last column never held
      {4, false, 15, 100, 5000, {}, 100},
      {1, true, 7, 25, 24, 25, 25},           // closer than two margins: the lower rule decides
  };
  for (const Caso& c : casi)
    EXPECT_EQ(ApplicaVicini(tab(c.selettore), c.tasti, c.colonna, c.v, c.sx, c.dx), c.atteso)
        << c.selettore << " " << c.colonna;

  EXPECT_EQ(TestoCella(tab(3), 0, 3490, true), "3,49");
  EXPECT_EQ(TestoCella(tab(4), 0, 4900, false), "4,9");
  // The last flag says whether the value came from the keys: 12500 from the dialog is 12,5, but 13
  // from the keys is already whole.
  EXPECT_EQ(TestoCella(tab(3), 1, 12500, false), "12,5");
  EXPECT_EQ(TestoCella(tab(3), 1, 13, true), "13");
}

TEST(CompensazioneSoglie, MultiAirThresholds) {
  EXPECT_EQ(SogliaPressione(0.25), 248);
  EXPECT_EQ(SogliaRpm(1000), 992);
  EXPECT_EQ(SogliaRpm(1), 0);
}

}  // namespace
