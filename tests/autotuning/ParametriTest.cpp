// The calibration parameter file: keys matched exactly, the fuel's value,
// rounding of the integer parameters, "." or "," as decimal mark, and a file
// with a value the run cannot use refused whole, naming the key.
#include <gtest/gtest.h>

#include <fstream>

#include "support/CaseNames.h"
#include "SupportoTaratura.h"
#include "core/FileCodificati.h"

using namespace ModTaratura;

namespace {

// One reader case: the lines handed in, whether the car runs on CNG, and the three parameters
// expected afterwards. An expected -1 means the lines must leave that parameter alone, because
// SetUp puts -1 there first.
struct CasoValore {
  const char* nome;
  std::vector<std::string> righe;
  bool metano;
  int32_t rpmMinimi;
  double attesaMinimo;
  int32_t numCampioni;
};
std::string CaseName(const CasoValore& c) { return c.nome; }
// googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type. With it a failure prints the case name instead of a dump of the struct's bytes.
void PrintTo(const CasoValore& c, std::ostream* os) { *os << CaseName(c); }


class ParametriValori : public ::testing::TestWithParam<CasoValore> {
protected:
  // The parameters are globals that outlive a test, so the three compared ones go back to -1.
  // Otherwise an 800 stored by one case could satisfy the next. The edition is set too, because it
  // decides which keys the reader knows.
  void SetUp() override {
    RpmMinimi = -1;
    AttesaMinimoMs = -1;
    NumCampioniMinimo = -1;
    ModMain::VarianteCorrente = ModMain::Variante::Principale;
  }
};

TEST_P(ParametriValori, StoresWhatTheLineSays) {
  const CasoValore& c = GetParam();
  const EsitoParametri e = LeggiParametriDaRighe(c.righe, c.metano);
  EXPECT_TRUE(e.ok) << e.chiave;
  EXPECT_EQ(RpmMinimi, c.rpmMinimi);
  EXPECT_DOUBLE_EQ(AttesaMinimoMs, c.attesaMinimo);
  EXPECT_EQ(NumCampioniMinimo, c.numCampioni);
  // No case names these two keys, so 50 and 100 are the reader's own defaults, stored on a read
  // even when the lines do not mention them.
  EXPECT_EQ(MediaPressSohOffset, 50);
  EXPECT_EQ(MediaRpmSohOffset, 100);
}

// A line is key=LPG value=CNG value: from "Rpm minimi=800=900" the flag false takes 800 and true
// takes 900. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while a
// floating-point parameter keeps 2.5. Key matching is exact, so a lower-case letter or a blank
// before "=" makes the line an unknown one, which is skipped without an error.
INSTANTIATE_TEST_SUITE_P(
    Reader, ParametriValori,
    ::testing::Values(
        CasoValore{"lpg_value", {"Rpm minimi=800=900"}, false, 800, -1, -1},
        CasoValore{"cng_value", {"Rpm minimi=800=900"}, true, 900, -1, -1},
        CasoValore{"no_cng_value_read_for_lpg", {"Rpm minimi=800"}, false, 800, -1, -1},
        CasoValore{"lower_case_key_ignored", {"rpm minimi=800=900"}, false, -1, -1, -1},
        CasoValore{"blank_before_equals_ignored", {"Rpm minimi =800=900"}, false, -1, -1, -1},
        CasoValore{"last_line_wins", {"Rpm minimi=800", "Rpm minimi=850"}, false, 850, -1, -1},
        CasoValore{"integer_halves_to_even_down", {"Num Campioni minimo=2.5"}, false, -1, -1, 2},
        CasoValore{"integer_halves_to_even_up", {"Num Campioni minimo=3.5"}, false, -1, -1, 4},
        CasoValore{"double_kept_unrounded", {"Attesa minimo ms=2.5"}, false, -1, 2.5, -1},
        CasoValore{"comma_as_decimal_mark", {"Attesa minimo ms=3,5", "Num Campioni minimo=2,5"}, false, -1, 3.5,
                   2},
        CasoValore{"third_value_dropped", {"Rpm minimi=800=900=1000"}, true, 900, -1, -1},
        CasoValore{"unknown_and_empty_lines_ignored", {"", "Soglia Rilascio %=abc", "x", "Rpm minimi=700"}, false,
                   700, -1, -1}),
    casenames::ByCaseName());

// One refused file: the lines, the fuel flag, and the key and line number the reader must report.
// Line numbers count from 1.
struct CasoRifiuto {
  const char* nome;
  std::vector<std::string> righe;
  bool metano;
  const char* chiave;
  int riga;
};
std::string CaseName(const CasoRifiuto& c) { return c.nome; }
void PrintTo(const CasoRifiuto& c, std::ostream* os) { *os << CaseName(c); }


class ParametriRifiutati : public ::testing::TestWithParam<CasoRifiuto> {};

TEST_P(ParametriRifiutati, RefusesTheFileNamingTheKeyAndKeepsEveryValue) {
  const CasoRifiuto& c = GetParam();
  RpmMinimi = 123;
  AttivaTuttiICil = 9;
  const EsitoParametri e = LeggiParametriDaRighe(c.righe, c.metano);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.chiave, c.chiave);
  EXPECT_EQ(e.riga, c.riga);
  EXPECT_EQ(RpmMinimi, 123) << "a half-read file changes nothing";
  EXPECT_EQ(AttivaTuttiICil, 9);
}

// The values sit just past what their parameter can hold: 256 and -1 for a byte, 3000000000
// against a 32-bit limit of 2147483647, and 1e999 beyond the range of a double. "absent_cng_value"
// holds the same line that is accepted for LPG above; it fails only because CNG needs the second
// value.
INSTANTIATE_TEST_SUITE_P(
    Reader, ParametriRifiutati,
    ::testing::Values(
        CasoRifiuto{"text", {"Rpm minimi=800", "Attesa minimo ms=soon"}, false, "Attesa minimo ms", 2},
        CasoRifiuto{"empty_value", {"Rpm minimi="}, false, "Rpm minimi", 1},
        CasoRifiuto{"absent_cng_value", {"Rpm minimi=800"}, true, "Rpm minimi", 1},
        CasoRifiuto{"no_equals_at_all", {"Rpm minimi"}, false, "Rpm minimi", 1},
        CasoRifiuto{"byte_above_255", {"Attiva tutti i Cil=256"}, false, "Attiva tutti i Cil", 1},
        CasoRifiuto{"byte_negative", {"Attiva tutti i Cil=-1"}, false, "Attiva tutti i Cil", 1},
        CasoRifiuto{"long_beyond_32_bits", {"Rpm Massimo=3000000000"}, false, "Rpm Massimo", 1},
        CasoRifiuto{"negative_count", {"Num Campioni massimo=-3"}, false, "Num Campioni massimo", 1},
        CasoRifiuto{"not_finite", {"Prima attesa ms=1e999"}, false, "Prima attesa ms", 1}),
    casenames::ByCaseName());

// A file that is not there counts as a good read, not a refusal. The offsets start at 1 and 2 so
// that 50 and 100 can only come from the reader, while 777 shows that other parameters keep what
// they had.
TEST(ParametriFile, MissingFileKeepsEverythingButTheReaderDefaults) {
  RpmMinimi = 777;
  MediaPressSohOffset = 1;
  MediaRpmSohOffset = 2;
  EXPECT_TRUE(CaricaParametriTaratura("/nonexistent/QUILTun.Txt", false).ok);
  EXPECT_EQ(RpmMinimi, 777);
  EXPECT_EQ(MediaPressSohOffset, 50);
  EXPECT_EQ(MediaRpmSohOffset, 100);
}

TEST(ParametriFile, EncodedFileReadsLikeThePlainOne) {
  QTemporaryDir d;
  const std::string p = d.path().toStdString() + "/QUILTun.Txt";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the reader opens it. The keyword goes first and the lines are encoded one by
  // one, with the line ends left plain.
  std::ofstream(p, std::ios::binary) << ModCript::CriptaRiga(ModCript::kParolaChiave) << "\r\n"
                                     << ModCript::CriptaRiga("Rpm minimi=640=660") << "\r\n";
  RpmMinimi = 0;
  EXPECT_TRUE(CaricaParametriTaratura(p, true).ok);
  EXPECT_EQ(RpmMinimi, 660);
}

TEST(ParametriFile, ShippedFilesReadWholeForBothFuels) {
  // The data folder is looked up under the source directory from the environment, or under the
  // working directory when the variable is unset.
  const char* src = std::getenv("KVR_SOURCE_DIR");
  for (const char* nome : {"QUILTun.Txt", "VtryTun.Txt", "QUILTunFast.Txt"}) {
    const std::string p = std::string(src ? src : ".") + "/data/lng/" + nome;
    for (bool metano : {false, true}) {
      const EsitoParametri e = CaricaParametriTaratura(p, metano);
      EXPECT_TRUE(e.ok) << nome << ": " << e.chiave;
    }
  }
}

// In this edition the three keys count as unknown, so their values are not even parsed: "bad"
// causes no refusal, 9 does not replace the 5, and the offset stays at its default of 50 instead
// of 70.
TEST(ParametriFile, EarlierEditionSkipsItsThreeUnknownKeys) {
  ModMain::VarianteCorrente = ModMain::Variante::EdizionePrecedente;
  MaxCicliSottoTolleranza = 5;
  const EsitoParametri e = LeggiParametriDaRighe(
      {"Max cicli sotto tollorenza non in tolleranza=9", "MediaPress_Soh_Offset=70", "MediaRpm_Soh_Offset=bad"}, false);
  // The edition is a global, so it is put back before the checks and later tests do not inherit
  // it.
  ModMain::VarianteCorrente = ModMain::Variante::Principale;
  EXPECT_TRUE(e.ok);
  EXPECT_EQ(MaxCicliSottoTolleranza, 5);
  EXPECT_EQ(MediaPressSohOffset, 50);
}

}  // namespace
