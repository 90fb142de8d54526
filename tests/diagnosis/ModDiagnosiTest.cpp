// The diagnosis sections of the configuration INI, the verdict rules of the
// procedures and the reading of a test answer frame.
#include <gtest/gtest.h>

#include "SoglieDiProva.h"
#include "diagnosis/ModDiagnosi.h"

using namespace diagnosis;

namespace {

// One element per INI line, without line endings, in the form LeggiDatiDiagnosi takes.
std::vector<std::string> ini(std::initializer_list<const char*> righe) {
  return std::vector<std::string>(righe.begin(), righe.end());
}

}  // namespace

TEST(DiagnosiIni, ShippedLayoutReadsEverySection) {
  std::vector<std::string> r = {"[Altro]", "1", "[Immagini Diagnosi]"};
  // The pattern uses every picture index from 0 to 6: row 0 is 0|2|4 and row 13 is 1|3|5. The
  // trailing carriage return must not spoil the last number of a line.
  for (int j = 0; j < 14; ++j) r.push_back(std::to_string(j % 2) + "|" + std::to_string(2 + j % 2) + "|" + std::to_string(4 + j % 3) + "\r");
  // The threshold lines have no names, so their order decides: gas pressure, temperature, then the
  // two manifold ranges, each as minimum|maximum. The row under [Dopo] has the shape of a table
  // row but comes after the END line, so the table must stop at three.
  for (const char* s : {"[Diagnosi soglie]", "8|25", "40|110", "20|70", "20|150", "[Diagnosi pressione START]", "16|80|160",
                        "17|80|180", "32|150|280", "[Diagnosi pressione END]", "[Dopo]", "99|1|2"})
    r.push_back(s);
  const DatiDiagnosi d = LeggiDatiDiagnosi(r);
  EXPECT_EQ(d.Immagini[0], (std::array<int32_t, 3>{0, 2, 4}));
  EXPECT_EQ(d.Immagini[13], (std::array<int32_t, 3>{1, 3, 5}));
  EXPECT_EQ(d.SogliaPressioneGasMin, 8);
  EXPECT_EQ(d.SogliaPressioneGasMax, 25);
  EXPECT_EQ(d.SogliaTemperaturaMax, 110);
  EXPECT_EQ(d.SogliaPressioneMapMin, 20);
  EXPECT_EQ(d.SogliaPressioneMapAltMax, 150);
  ASSERT_EQ(d.TabellaPressione.size(), 3u);
  EXPECT_EQ(d.TabellaPressione[2].Id, 32);
  EXPECT_EQ(d.TabellaPressione[2].Max, 280);
}

TEST(DiagnosiIni, UnsoundInputIsReadAsFarAsItIsSound) {
  // Spaces around a number are accepted, and -1 is a valid entry meaning no picture. In the table,
  // one|2|3 and 4|5 are dropped, while 7|8|9|10 is kept with its first three numbers.
  const DatiDiagnosi d = LeggiDatiDiagnosi(ini({"[Immagini Diagnosi]", "1|x|7", " 2 | -1 |6", "", "[Diagnosi soglie]",
                                               "abc|30", "5", "[Diagnosi pressione START]", "1|2|3", "one|2|3",
                                               "4|5", "7|8|9|10"}));
  EXPECT_EQ(d.Immagini[0], (std::array<int32_t, 3>{1, -1, -1})) << "no number, index past 6";
  EXPECT_EQ(d.Immagini[1], (std::array<int32_t, 3>{2, -1, 6}));
  EXPECT_EQ(d.Immagini[2], (std::array<int32_t, 3>{-1, -1, -1}));
  EXPECT_EQ(d.SogliaPressioneGasMax, 30) << "a section inside the picture lines is still a section";
  // A table without its END line ends at the last line; rows that are not
  // three numbers are left out.
  ASSERT_EQ(d.TabellaPressione.size(), 2u);
  EXPECT_EQ(d.TabellaPressione[0].Id, 1);
  EXPECT_EQ(d.TabellaPressione[1].Id, 7);

  // Each half of a threshold line is read separately: abc|30 leaves the minimum at 0 and still
  // takes 30, and a lone 5 sets only the minimum. 99999999999 doesn't fit in 32 bits and becomes
  // 0, while the -4 beside it is kept.
  const DatiDiagnosi s = LeggiDatiDiagnosi(ini({"[Diagnosi soglie]", "abc|30", "5", "99999999999|-4"}));
  EXPECT_EQ(s.SogliaPressioneGasMin, 0);
  EXPECT_EQ(s.SogliaPressioneGasMax, 30);
  EXPECT_EQ(s.SogliaTemperaturaMin, 5);
  EXPECT_EQ(s.SogliaTemperaturaMax, 0);
  EXPECT_EQ(s.SogliaPressioneMapMin, 0) << "out of range is no number";
  EXPECT_EQ(s.SogliaPressioneMapMax, -4);
  EXPECT_EQ(s.SogliaPressioneMapAltMin, 0) << "missing line";
  const DatiDiagnosi vuoto = LeggiDatiDiagnosi(ini({"[Diagnosi soglie]"}));
  EXPECT_EQ(vuoto.SogliaPressioneGasMax, 0);
}

TEST(DiagnosiVerdetti, BoundsAndMeans) {
  EXPECT_EQ(Media(505, 101), 5);
  // 252 / 101 is about 2.495 and rounds down to 2. Exact halves go to the even neighbour, for
  // negative sums too, and a count of zero gives 0 instead of a division by zero.
  EXPECT_EQ(Media(2 * 101 + 50, 101), 2);
  EXPECT_EQ(Media(252, 100), 3) << "2.52";
  EXPECT_EQ(Media(250, 100), 2) << "2.5 goes to the even 2";
  EXPECT_EQ(Media(350, 100), 4) << "3.5 goes to the even 4";
  EXPECT_EQ(Media(-250, 100), -2);
  EXPECT_EQ(Media(7, 0), 0);

  DatiDiagnosi d = diagtest::SoglieDiProva();
  struct Caso {
    int32_t media;
    bool gas, temperatura;
    int32_t map;
  };
  // The gas limits are excluded, so 8 and 25 fail and 9 passes, while the temperature limits 40
  // and 110 are included. For the manifold the lower range is tried first and includes its
  // maximum: 70 gives 0, 71 to 150 give 1, and 151 gives -1 for no range.
  for (const Caso& c : {Caso{8, false, false, -1}, Caso{9, true, false, -1}, Caso{25, false, false, 0},
                        Caso{40, false, true, 0}, Caso{65, false, true, 0}, Caso{70, false, true, 0},
                        Caso{71, false, true, 1}, Caso{110, false, true, 1}, Caso{150, false, false, 1},
                        Caso{151, false, false, -1}}) {
    SCOPED_TRACE(c.media);
    EXPECT_EQ(PressioneGasBuona(c.media, d), c.gas);
    EXPECT_EQ(TemperaturaBuona(c.media, d), c.temperatura);
    EXPECT_EQ(IntervalloMap(c.media, d), c.map);
  }
  // With every threshold at 0 the gas band is empty, because its limits are excluded, whereas the
  // bands that include their limits still accept exactly 0.
  const DatiDiagnosi zero;
  EXPECT_FALSE(PressioneGasBuona(0, zero));
  EXPECT_TRUE(TemperaturaBuona(0, zero));
  EXPECT_FALSE(TemperaturaBuona(1, zero));
  EXPECT_EQ(IntervalloMap(0, zero), 0);

  // The lookup returns a position in the table, not an id, and the first match wins: the second
  // row with id 16 is never reached. The band excludes both limits, so 80 and 160 fail and 81
  // passes.
  d.TabellaPressione = {{16, 80, 160}, {17, 80, 180}, {16, 1, 2}};
  EXPECT_EQ(RigaPressionePerId(d, 16), 0);
  EXPECT_EQ(RigaPressionePerId(d, 17), 1);
  EXPECT_EQ(RigaPressionePerId(d, 5), -1);
  EXPECT_FALSE(PressioneTestBuona(80, d.TabellaPressione[0]));
  EXPECT_TRUE(PressioneTestBuona(81, d.TabellaPressione[0]));
  EXPECT_FALSE(PressioneTestBuona(160, d.TabellaPressione[0]));

  EXPECT_FLOAT_EQ(PressioneGas(1024), 33600.0f);
  // Positions count from 1, with loads 1 to 14 and columns 1 to 7 allowed, so a position of 0 is
  // refused just like one past the end.
  EXPECT_TRUE(CellaMinimoValida(1, 1));
  EXPECT_TRUE(CellaMinimoValida(14, 7));
  EXPECT_FALSE(CellaMinimoValida(15, 3)) << "load row 14";
  EXPECT_FALSE(CellaMinimoValida(3, 8)) << "rpm column 7";
  EXPECT_FALSE(CellaMinimoValida(0, 3));
}

TEST(DiagnosiRisposta, StatusDataAndShortFrames) {
  auto trama = [](uint8_t stato, std::string dati, bool xorFinale = true) {
    // The length byte counts itself, the 0x5C, the status, the data and the check byte, hence data
    // size + 4. The check byte is a fixed zero here, since these cases are about lengths and
    // status only.
    std::string t = {'\x42', '\x01', static_cast<char>(dati.size() + 4), '\x5C', static_cast<char>(stato)};
    t += dati;
    if (xorFinale) t += '\x00';
    return t;
  };
  RispostaTest r = LeggiRispostaTest(trama(0, std::string("\x00\x02\x00\x00\x00\x00\x00\x07", 8)), 8);
  EXPECT_TRUE(r.Completa);
  EXPECT_EQ(r.Dati.size(), 8u) << "the check byte is no data";
  // Dato counts from 1, so Dato(2) is the second data byte. Asking past the end gives 0 instead of
  // failing.
  EXPECT_EQ(r.Dato(2), 2);
  EXPECT_EQ(r.Dato(8), 7);
  EXPECT_EQ(r.Dato(9), 0);

  r = LeggiRispostaTest(trama(0xFD, ""), 8);
  EXPECT_TRUE(r.Completa) << "an error status needs no data";
  EXPECT_EQ(r.Stato, 0xFD);

  // The second argument is the number of data bytes the caller needs when the status is 0: four
  // are too few for 8, two are enough for 2, and one is too few for 2.
  EXPECT_FALSE(LeggiRispostaTest(trama(0, std::string(4, '\0')), 8).Completa);
  EXPECT_TRUE(LeggiRispostaTest(trama(0, std::string(2, '\0')), 2).Completa);
  EXPECT_FALSE(LeggiRispostaTest(trama(0, std::string(1, '\0')), 2).Completa);
  // A frame cut short: the length byte promises more than is there.
  std::string corta = trama(0, std::string(8, '\1'));
  // Nine bytes are the five up to the status plus four of the eight data bytes. The check byte was
  // cut off too, so all four count as data, but the frame is not complete.
  corta.resize(9);
  r = LeggiRispostaTest(corta, 8);
  EXPECT_FALSE(r.Completa);
  EXPECT_EQ(r.Dati.size(), 4u);
  EXPECT_FALSE(LeggiRispostaTest(std::string("\x42\x01\x04", 3), 1).Completa);
  EXPECT_FALSE(LeggiRispostaTest("", 1).Completa);
}
